#include "views/troubleshooting/TroubleshootingView.h"

#include "compat/plan/UpgradePlan.h"
#include "design/Callout.h"
#include "design/DesignAccessibility.h"
#include "design/Divider.h"
#include "design/LinkButton.h"
#include "design/PaneColumn.h"
#include "design/SymbolIcon.h"
#include "design/ThemedLabel.h"
#include "models/AppModel.h"
#include "models/PlannerModel.h"
#include "views/common/PaneHeader.h"
#include "views/common/PaneScrollArea.h"
#include "views/troubleshooting/TopicDetail.h"
#include "views/troubleshooting/TopicRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace corbelan {

namespace {

constexpr int kListWidth = 290;
constexpr int kDetailMaximumWidth = 640;
constexpr int kIntroMaximumWidth = 480;
constexpr int kIntroSymbolSize = 32;
// How many of the plan's topics the intro offers.
constexpr int kIntroTopics = 3;

const SymbolIconStyle &introSymbolStyle()
{
    static const SymbolIconStyle style{
        .frameWidth = kIntroSymbolSize, .size = kIntroSymbolSize, .color = Theme::Color::link};
    return style;
}

QVBoxLayout *stacked(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

ThemedLabel *heading(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new ThemedLabel(text, font, Theme::Color::text, ThemedLabel::Wrap::On, parent);
    markSummarised(label, QAccessible::Heading);
    return label;
}

// `content` at its height at the top of whatever height it is given.
QWidget *topAligned(QWidget *content, const QMargins &padding = {})
{
    auto *frame = new QWidget;
    QVBoxLayout *layout = stacked(frame, 0);
    layout->setContentsMargins(padding);
    layout->addWidget(content);
    layout->addStretch(1);
    return frame;
}

// `content` at most `maximumWidth` wide at the leading side of the width it is given.
QWidget *leadingColumn(QWidget *content, int maximumWidth)
{
    auto *frame = new QWidget;
    content->setParent(frame);
    content->setMaximumWidth(maximumWidth);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content, 1);
    layout->addStretch(0);
    return frame;
}

const TroubleshootingAdvice *openAdvice(const UpgradePlan &plan, const std::optional<QString> &selectedTopic)
{
    if (!selectedTopic)
        return nullptr;
    const auto found =
        std::find_if(plan.troubleshooting.cbegin(), plan.troubleshooting.cend(),
                     [&selectedTopic](const TroubleshootingAdvice &advice) { return advice.id == *selectedTopic; });
    return found == plan.troubleshooting.cend() ? nullptr : &*found;
}

} // namespace

TroubleshootingView::TroubleshootingView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("troubleshooting"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const auto redraw = [this] { rebuild(); };
    connect(&m_model, &AppModel::plannerChanged, this, redraw);
    connect(&m_model, &AppModel::plannerErrorChanged, this, redraw);
    connect(&m_model, &AppModel::selectedTopicChanged, this, redraw);
    connect(&m_model, &AppModel::assessmentChanged, this, redraw);
    connect(&m_model, &AppModel::plannerContentChanged, this, [this] { refreshPlan(); });
    rebuild();
}

void TroubleshootingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (wantedLayout() != m_layout)
        rebuild();
}

TroubleshootingView::Layout TroubleshootingView::wantedLayout() const
{
    if (!m_model.planner())
        return Layout::Unavailable;
    return width() >= kTwoColumnWidth ? Layout::TwoColumns : Layout::OneColumn;
}

void TroubleshootingView::rebuild()
{
    const Layout layout = wantedLayout();
    const bool sameLayout = layout == m_layout;
    if (!sameLayout)
        replaceBody(layout);
    if (layout == Layout::Unavailable) {
        m_shownTopics.reset();
        m_detailScroll->replaceContent(unavailable(), sameLayout);
        return;
    }
    content(m_model.planner()->document(), sameLayout);
}

// A new plan redraws the page only when its topics changed; the rest of it is not shown here.
void TroubleshootingView::refreshPlan()
{
    const PlannerModel *planner = m_model.planner();
    if (planner && m_shownTopics == planner->document().troubleshooting)
        return;
    rebuild();
}

void TroubleshootingView::replaceBody(Layout layout)
{
    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_listScroll = nullptr;
    if (layout == Layout::TwoColumns) {
        m_listScroll = new PaneScrollArea(body);
        m_listScroll->setFixedWidth(kListWidth);
        row->addWidget(m_listScroll);
        row->addWidget(new Divider(Qt::Vertical, body));
    }
    m_detailScroll = new PaneScrollArea(body);
    row->addWidget(m_detailScroll, 1);

    if (m_body) {
        // A control of the old body may be running the action that led here.
        this->layout()->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    this->layout()->addWidget(body);
    // Lay the new body out now: it often replaces the old one while the page is being resized or
    // shown, and must not be drawn at a stray size until the next pass of the event loop.
    this->layout()->activate();
    m_body = body;
    m_layout = layout;
}

void TroubleshootingView::content(const UpgradePlan &plan, bool sameLayout)
{
    const std::optional<QString> &selection = m_model.selectedTopic();
    const TroubleshootingAdvice *open = openAdvice(plan, selection);
    if (!open || open->id != m_detailState.adviceId) {
        m_detailState = TopicDetailState();
        m_detailState.adviceId = open ? open->id : QString();
    }
    // Opening, switching or closing a topic shows the detail from its top.
    const bool sameSelection = sameLayout && m_shownSelection == selection;
    m_shownTopics = plan.troubleshooting;
    m_shownSelection = selection;

    const QList<TroubleshootingGroup> groups = TroubleshootingGroup::groups(plan.troubleshooting);
    if (m_layout == Layout::TwoColumns) {
        m_listScroll->replaceContent(topAligned(topicList(groups), QMargins(Theme::Space::l, Theme::Space::xl,
                                                                            Theme::Space::l, Theme::Space::xl)),
                                     sameLayout);
        QWidget *shown =
            open ? new TopicDetail(*open, false, m_model, m_detailState)
                 : leadingColumn(
                     intro(plan.troubleshooting.first(std::min<qsizetype>(kIntroTopics, plan.troubleshooting.size()))),
                     kIntroMaximumWidth);
        const QMargins padding(Theme::Space::xxl, Theme::Space::xl, Theme::Space::xxl, Theme::Space::xl);
        m_detailScroll->replaceContent(leadingColumn(topAligned(shown, padding), kDetailMaximumWidth), sameSelection);
        return;
    }
    QWidget *shown =
        open ? static_cast<QWidget *>(new TopicDetail(*open, true, m_model, m_detailState)) : topicList(groups);
    m_detailScroll->replaceContent(new PaneColumn(topAligned(shown), false), sameSelection);
}

QWidget *TroubleshootingView::unavailable() const
{
    auto *stack = new QWidget;
    QVBoxLayout *layout = stacked(stack, Theme::Space::l);
    layout->addWidget(new PaneHeader(QStringLiteral("Troubleshooting"), std::nullopt, nullptr, stack));
    layout->addWidget(new Callout(Tone::Critical, GlyphMark::Cross, QStringLiteral("Troubleshooting is unavailable"),
                                  m_model.plannerError(), QStringLiteral("planner-error"), nullptr, stack));
    return new PaneColumn(topAligned(stack), false);
}

QWidget *TroubleshootingView::topicList(const QList<TroubleshootingGroup> &groups)
{
    auto *list = new QWidget;
    QVBoxLayout *layout = stacked(list, Theme::Space::l);

    auto *header = new QWidget(list);
    QVBoxLayout *headerLayout = stacked(header, Theme::Space::xs);
    ThemedLabel *title = heading(QStringLiteral("Troubleshooting"), Theme::Font::paneTitle(), header);
    title->setObjectName(QStringLiteral("pane-title"));
    headerLayout->addWidget(title);
    layout->addWidget(header);

    for (const TroubleshootingGroup &group : groups) {
        auto *block = new QWidget(list);
        QVBoxLayout *blockLayout = stacked(block, Theme::Space::xxs);
        ThemedLabel *groupTitle = heading(group.title, Theme::Font::section(), block);
        groupTitle->setContentsMargins(Theme::Space::s, Theme::Space::s, 0, Theme::Space::xxs);
        blockLayout->addWidget(groupTitle);
        for (const TroubleshootingAdvice &advice : group.topics)
            blockLayout->addWidget(topicRow(advice, block));
        layout->addWidget(block);
    }
    return list;
}

QWidget *TroubleshootingView::intro(const QList<TroubleshootingAdvice> &topics)
{
    auto *intro = new QWidget;
    intro->setObjectName(QStringLiteral("topic-intro"));
    QVBoxLayout *layout = stacked(intro, Theme::Space::l);
    layout->addWidget(new SymbolIcon(QStringLiteral("wrench.and.screwdriver"), intro, introSymbolStyle()), 0,
                      Qt::AlignLeft);
    layout->addWidget(heading(QStringLiteral("Find your next step"), Theme::Font::paneTitle(), intro));
    layout->addWidget(new ThemedLabel(QStringLiteral("Choose a topic for checks and recovery steps."),
                                      Theme::Font::body(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, intro));
    for (const TroubleshootingAdvice &advice : topics) {
        auto *row = new TopicRow(
            advice.title, advice.specificity == QLatin1String("model-note"), false, QStringLiteral("intro-topic-"),
            [this, id = advice.id] { m_model.setSelectedTopic(id); }, intro);
        layout->addWidget(row);
    }
    layout->addWidget(new LinkButton(
                          QStringLiteral("Open Preparation"), false, QStringLiteral("troubleshooting-preparation"),
                          [this] { m_model.setSection(AppSection::Preparation); }, intro),
                      0, Qt::AlignLeft);
    return intro;
}

QWidget *TroubleshootingView::topicRow(const TroubleshootingAdvice &advice, QWidget *parent)
{
    return new TopicRow(
        advice.title, advice.specificity == QLatin1String("model-note"), m_model.selectedTopic() == advice.id,
        QStringLiteral("topic-"), [this, id = advice.id] { m_model.setSelectedTopic(id); }, parent);
}

} // namespace corbelan
