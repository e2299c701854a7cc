#include "views/troubleshooting/TopicDetail.h"

#include "compat/plan/UpgradePlan.h"
#include "design/DesignAccessibility.h"
#include "design/DisclosureButton.h"
#include "design/Divider.h"
#include "design/LinkButton.h"
#include "design/ThemedLabel.h"
#include "models/AppModel.h"
#include "views/common/PaneLayout.h"
#include "views/common/SourceLinks.h"
#include "views/common/TargetTitle.h"
#include "views/troubleshooting/StartupTroubleshooting.h"
#include "views/troubleshooting/TopicDetailState.h"
#include "views/troubleshooting/TroubleshootingStyles.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace corbelan {

namespace {

const QString kUnconfirmed = QStringLiteral("unconfirmed");

// The "boot" topic shows the startup help; the "graphics" topic shows one check before "More
// checks", every other topic two.
bool is(const TroubleshootingAdvice &advice, const char *id)
{
    return advice.id == QLatin1String(id);
}

QString destination(const AppModel &model)
{
    const std::optional<CompatibilityAssessment> &assessment = model.assessment();
    const QString mac = assessment && assessment->modelId ? *assessment->modelId : kUnconfirmed;
    // Without a target the engine's own words ("No target") stand alone.
    const QString macOS = assessment ? targetTitle(*assessment) : QStringLiteral("macOS ") + kUnconfirmed;
    return QStringLiteral("Destination: ") + mac + QStringLiteral(" · ") + macOS;
}

} // namespace

TopicDetail::TopicDetail(const TroubleshootingAdvice &advice, bool compact, AppModel &model, TopicDetailState &state,
                         QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    QVBoxLayout *layout = stacked(this, Theme::Space::l);
    if (compact) {
        layout->addWidget(new LinkButton(
                              QStringLiteral("‹ All problems"), LinkButton::Kind::Command, QStringLiteral("topic-back"),
                              [this] { m_model.setSelectedTopic(std::nullopt); }, this),
                          0, Qt::AlignLeft);
    }
    ThemedLabel *title =
        textLabel(advice.title, Theme::Font::paneTitle(), Theme::Color::text, this, QStringLiteral("topic-title"));
    markSummarised(title, QAccessible::Heading);
    layout->addWidget(title);
    layout->addWidget(textLabel(destination(m_model), Theme::Font::supporting(), Theme::Color::secondaryText, this,
                                QStringLiteral("topic-destination")));
    if (is(advice, "boot")) {
        layout->addWidget(new StartupTroubleshooting(m_model.startupGuideRoute(), state, this));
    } else {
        layout->addWidget(checks(advice, state));
    }
    layout->addWidget(scope(advice, state));
    if (!advice.sources.isEmpty())
        layout->addWidget(references(advice));
    layout->addWidget(new Divider(Qt::Horizontal, this));
    layout->addWidget(links(compact));
}

QWidget *TopicDetail::instruction(const QString &text, int number, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *numberLabel = new ThemedLabel(QString::number(number), Theme::Font::rowTitle(), Theme::Color::secondaryText,
                                        ThemedLabel::Wrap::Off, row);
    numberLabel->setFixedWidth(TroubleshootingStyle::standard().numberWidth);
    numberLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    ThemedLabel *textPart = textLabel(text, Theme::Font::body(), Theme::Color::text, row);
    // Number and text share their first baseline.
    const int shift = QFontMetrics(numberLabel->font()).ascent() - QFontMetrics(textPart->font()).ascent();
    numberLabel->setContentsMargins(0, std::max(0, -shift), 0, 0);
    textPart->setContentsMargins(0, std::max(0, shift), 0, 0);

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::m);
    layout->addWidget(numberLabel, 0, Qt::AlignTop);
    layout->addWidget(textPart, 1);

    row->setAccessibleName(QStringLiteral("Step %1: %2").arg(QString::number(number), text));
    markSummarised(row, QAccessible::StaticText);
    return row;
}

QWidget *TopicDetail::checks(const TroubleshootingAdvice &advice, TopicDetailState &state)
{
    auto *block = new QWidget(this);
    QVBoxLayout *layout = stacked(block, Theme::Space::m);
    layout->addWidget(
        textLabel(QStringLiteral("Check first"), Theme::Font::eyebrow(), Theme::Color::secondaryText, block));
    const int first = is(advice, "graphics") ? 1 : 2;
    const int count = static_cast<int>(advice.actions.size());
    for (int index = 0; index < std::min(first, count); ++index)
        layout->addWidget(instruction(advice.actions.at(index), index + 1, block));
    if (count <= first)
        return block;

    auto *more =
        new DisclosureButton(QStringLiteral("More checks"), state.moreExpanded, QStringLiteral("topic-more"), block);
    layout->addWidget(more, 0, Qt::AlignLeft);
    auto *rest = new QWidget(block);
    QVBoxLayout *restLayout = stacked(rest, Theme::Space::m);
    for (int index = first; index < count; ++index)
        restLayout->addWidget(instruction(advice.actions.at(index), index + 1, rest));
    rest->setVisible(state.moreExpanded);
    layout->addWidget(rest);
    connect(more, &DisclosureButton::toggled, rest, [&state, rest](bool open) {
        state.moreExpanded = open;
        rest->setVisible(open);
    });
    return block;
}

QWidget *TopicDetail::scope(const TroubleshootingAdvice &advice, TopicDetailState &state)
{
    auto *block = new QWidget(this);
    QVBoxLayout *layout = stacked(block, Theme::Space::s);
    auto *disclosure = new DisclosureButton(QStringLiteral("Scope and technical context"), state.scopeExpanded,
                                            QStringLiteral("topic-scope"), block);
    layout->addWidget(disclosure, 0, Qt::AlignLeft);

    auto *context = new QWidget(block);
    QVBoxLayout *contextLayout = stacked(context, Theme::Space::s);
    contextLayout->addWidget(
        textLabel(advice.context, Theme::Font::body(), Theme::Color::text, context, QStringLiteral("topic-context")));
    if (advice.specificity == QLatin1String("model-note")) {
        contextLayout->addWidget(textLabel(QStringLiteral("The model note applies only to the configuration and "
                                                          "release described."),
                                           Theme::Font::supporting(), Theme::Color::text, context));
    }
    context->setVisible(state.scopeExpanded);
    layout->addWidget(context);
    connect(disclosure, &DisclosureButton::toggled, context, [&state, context](bool open) {
        state.scopeExpanded = open;
        context->setVisible(open);
    });
    return block;
}

QWidget *TopicDetail::references(const TroubleshootingAdvice &advice)
{
    auto *block = new QWidget(this);
    QVBoxLayout *layout = stacked(block, Theme::Space::xs);
    layout->addWidget(textLabel(QStringLiteral("References · need internet"), Theme::Font::eyebrow(),
                                Theme::Color::secondaryText, block));
    layout->addWidget(sourceLinks(advice.sources, block));
    return block;
}

QWidget *TopicDetail::links(bool compact)
{
    auto *block = new QWidget(this);
    QVBoxLayout *layout = stacked(block, Theme::Space::m);
    layout->addWidget(new LinkButton(
                          QStringLiteral("Back to Preparation"), LinkButton::Kind::Command,
                          QStringLiteral("topic-to-preparation"),
                          [this] { m_model.setSection(AppSection::Preparation); }, block),
                      0, Qt::AlignLeft);
    if (!compact) {
        layout->addWidget(new LinkButton(
                              QStringLiteral("Close topic"), LinkButton::Kind::Command, QStringLiteral("topic-close"),
                              [this] { m_model.setSelectedTopic(std::nullopt); }, block),
                          0, Qt::AlignLeft);
    }
    return block;
}

} // namespace corbelan
