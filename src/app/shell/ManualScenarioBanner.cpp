/*
 * Builds the strip that marks the shown Mac as hand-entered and keeps it in step with the app
 * model. The constructor lays out the fixed parts once and keeps pointers to the two that change,
 * the scenario text and the return button. Those are updated by refresh, which runs once at the
 * end of construction and again on each macChanged signal. The buttons change nothing here: they
 * call the model, which must outlive the banner because it is held by reference.
 */
#include "ManualScenarioBanner.h"

#include "design/Backdrop.h"
#include "design/Divider.h"
#include "design/NativeButton.h"
#include "design/ShortText.h"
#include "design/StatusGlyph.h"
#include "design/ThemedLabel.h"
#include "models/AppModel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

// Each part falls back on its own, so a version of 12.7 without a model gives "No model · macOS
// 12.7". Only an absent value gets the fallback wording; an empty text counts as present.
QString manualScenarioLine(const std::optional<QString> &modelIdentifier, const std::optional<QString> &osVersion)
{
    // Texts from elsewhere may be long words the line cannot break: they are shortened instead.
    const QString model =
        modelIdentifier ? shortText(*modelIdentifier, kShownIdentifierLength) : QStringLiteral("No model");
    const QString version = osVersion ? QStringLiteral("macOS ") + shortText(*osVersion, kShownIdentifierLength)
                                      : QStringLiteral("no macOS version");
    return model + QStringLiteral(" · ") + version;
}

ManualScenarioBanner::ManualScenarioBanner(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    const RootViewStyle &style = RootViewStyle::standard();
    setObjectName(QStringLiteral("manual-scenario-banner"));
    setAccessibleName(QStringLiteral("Manual scenario"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *strip = new Backdrop(this, Theme::Color::toneFill(Tone::Caution));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(style.bannerHorizontalPadding, style.bannerVerticalPadding, style.bannerHorizontalPadding,
                            style.bannerVerticalPadding);
    row->setSpacing(style.bannerSpacing);
    row->addWidget(new StatusGlyph(GlyphMark::Info, Tone::Caution, style.bannerGlyphSize, strip));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(style.bannerTextSpacing);
    auto *title = new ThemedLabel(QStringLiteral("Manual scenario — not read from this Mac"), Theme::Font::rowTitle(),
                                  Theme::Color::text, ThemedLabel::Wrap::On, strip);
    title->setObjectName(QStringLiteral("manual-scenario"));
    texts->addWidget(title);
    m_scenario = new ThemedLabel(QString(), Theme::Font::supporting(), Theme::Color::secondaryText,
                                 ThemedLabel::Wrap::On, strip);
    // Caps the wrapped text at two lines, measured with the label's font at this point, so a long
    // scenario cannot push the screen below further down.
    m_scenario->setMaximumHeight(2 * m_scenario->fontMetrics().lineSpacing());
    texts->addWidget(m_scenario);
    row->addLayout(texts, 1);
    row->addSpacing(style.inlineSpacing);
    row->addWidget(new NativeButton(
        QStringLiteral("Edit…"), NativeButton::Role::Secondary, QStringLiteral("edit-manual"),
        [this] { m_model.beginManualEntry(); }, strip));
    m_useThisMac = new NativeButton(
        QStringLiteral("Use This Mac"), NativeButton::Role::Secondary, QStringLiteral("Use detected Mac"),
        [this] { m_model.restoreDetected(); }, strip);
    row->addWidget(m_useThisMac);
    stack->addWidget(strip);
    stack->addWidget(new Divider(Qt::Horizontal, this));

    connect(&m_model, &AppModel::macChanged, this, &ManualScenarioBanner::refresh);
    // The signal reports only later changes, so the first text and button state have to be read
    // here, after both widgets exist.
    refresh();
}

void ManualScenarioBanner::refresh()
{
    const std::optional<HardwareProfile> &profile = m_model.profile();
    // With no profile at all both parts are passed as missing, and the line reads "No model · no
    // macOS version".
    m_scenario->setText(manualScenarioLine(profile ? profile->modelIdentifier : std::nullopt,
                                           profile ? profile->osVersion : std::nullopt));
    m_useThisMac->setVisible(m_model.canReturnToDetected());
}

} // namespace corbelan
