#include "views/overview/OverviewPage.h"

#include "compat/advice/HardwareFormatting.h"
#include "compat/advice/MacNaming.h"
#include "design/Backdrop.h"
#include "design/DisclosureButton.h"
#include "design/KeyValueRow.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/ScrollAnchors.h"
#include "design/ShortText.h"
#include "design/SurfacePanel.h"
#include "design/SymbolIcon.h"
#include "design/ThemePalette.h"
#include "design/ThemedLabel.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
#include "models/Preferences.h"
#include "models/PreflightModel.h"
#include "models/SavedMacsModel.h"
#include "views/common/ClearLayout.h"
#include "views/common/KeptWidgets.h"
#include "views/common/MacGlyph.h"
#include "views/common/PaneLayout.h"
#include "views/common/PaneScrollArea.h"
#include "views/common/ScreenBinding.h"
#include "views/common/TabOrder.h"
#include "views/overview/HealthSummaryRow.h"
#include "views/overview/MacOSOptionsList.h"
#include "views/overview/NextAction.h"
#include "views/overview/OverviewStyles.h"
#include "views/overview/VerdictPanel.h"

#include <QHBoxLayout>

#include <QVBoxLayout>
#include <algorithm>

namespace corbelan {

// What the page shows of the models; the health row and the connected-USB card follow their
// models by themselves.
struct OverviewPage::Shown
{
    std::optional<HardwareProfile> profile;
    bool manual = false;
    std::optional<CompatibilityAssessment> assessment;
    QList<Release> releases;
    std::optional<double> target;
    qsizetype savedMacs = 0;
    // A connected drive holds the installer for the plan.
    bool usbReady = false;
    PatcherPackageState patcher;
    MacOSUpdateCheckState updates;

    bool operator==(const Shown &) const = default;
};

OverviewPage::OverviewPage(AppModel &model, Preferences &preferences, QWidget *parent, USBCardFactory makeUSBCard)
    : QWidget(parent)
    , m_model(model)
    , m_compatibilityExpanded(preferences.showTechnicalDetails())
    , m_kept(std::make_unique<KeptWidgets>(this))
    , m_scroll(new PaneScrollArea(this))
    , m_makeUSBCard(std::move(makeUSBCard))
{
    setObjectName(QStringLiteral("overview"));

    auto *canvas = new Backdrop;
    auto *canvasLayout = new QVBoxLayout(canvas);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget;
    m_stack = stacked(m_column, Theme::Space::xl);
    canvasLayout->addWidget(new PaneColumn(m_column, PaneColumn::Top::Standard, canvas));
    canvasLayout->addStretch(1);
    m_scroll->replaceContent(canvas, false);
    // The scroll bar takes the theme's colours too.
    followThemePalette(m_scroll, Theme::Color::canvas);
    m_scrollReset = new ScrollResetAnchor(m_column, scrollContext());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll);

    m_binding = new ScreenBinding(this);
    m_binding->follow(model, &AppModel::macChanged)
        .follow(model, &AppModel::assessmentStateChanged)
        .follow(model, &AppModel::planChanged)
        .follow(model.library(), &SavedMacsModel::libraryChanged);
    // The matching installer USB, the patcher line and the update checks.
    const PreflightModel &preflight = model.preflight();
    m_binding->follow(preflight, &PreflightModel::readingsChanged)
        .follow(preflight, &PreflightModel::connectedUSBChanged)
        .follow(preflight, &PreflightModel::patcherDownloadChanged)
        .follow(preflight, &PreflightModel::resourceCheckStateChanged);
    m_binding->draw<Shown>([this] { return snapshot(); }, [this](const Shown &shown) { rebuild(shown); });
    m_binding->redraw();
}

OverviewPage::~OverviewPage() = default;

QScrollArea *OverviewPage::scrollArea() const
{
    return m_scroll;
}

void OverviewPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The patcher's state feeds the verdict; a hand-entered Mac is not this one, so this Mac is
    // not read for it. Once the controller holds a reading, showing the page again asks nothing.
    if (!m_model.manual() && !m_model.preflight().hasPatcherReading())
        m_model.preflight().refresh();
}

OverviewPage::Shown OverviewPage::snapshot() const
{
    const MacState &mac = m_model.mac();
    const AssessmentState &state = m_model.assessmentState();
    Shown shown;
    shown.profile = mac.profile;
    shown.manual = mac.manual;
    shown.assessment = state.assessment;
    shown.releases = state.releases;
    shown.target = state.target;
    shown.savedMacs = m_model.library().savedMacs().size();
    shown.usbReady = m_model.matchingInstallerUSB().has_value();
    const PreflightModel &preflight = m_model.preflight();
    shown.patcher.patcher = preflight.patcher();
    const std::optional<PatcherDownloadOffer> offer = state.assessment && state.assessment->compatibility
                                                          ? state.assessment->compatibility->oclp.download
                                                          : std::nullopt;
    shown.patcher.savedDownload = offer && preflight.savedPackageFor(offer).has_value();
    shown.patcher.downloading = preflight.isDownloading();
    const ResourceCheckState &checks = preflight.resourceCheckState();
    shown.updates.checking = checks.checkingMacOSUpdates;
    shown.updates.lastResult = checks.resourceChecks.macOSUpdates;
    shown.updates.failure = checks.macOSUpdateFailure;
    return shown;
}

// The builders below read the model, which holds what `shown` was taken from while it is drawn.
void OverviewPage::rebuild(const Shown &shown)
{
    m_kept->beginRedraw();
    if (m_options)
        m_stack->removeWidget(m_options);
    if (m_usbCard)
        m_stack->removeWidget(m_usbCard);
    clearLayout(m_stack);
    m_hardwareDetails = nullptr;
    const std::optional<CompatibilityAssessment> &assessment = shown.assessment;
    if (!assessment || !shown.profile) {
        if (m_options)
            m_options->hide();
        if (m_usbCard)
            m_usbCard->hide();
        m_kept->endRedraw();
        return;
    }

    m_stack->addWidget(identity());
    m_stack->addWidget(journeys(shown));
    if (!m_options) {
        m_options = new MacOSOptionsList(
            assessment->options, m_model.target(), [this](double major) { m_model.setTarget(major); }, m_column);
    } else {
        m_options->setOptions(assessment->options, m_model.target());
    }
    // A Mac whose model was not read has no releases: no heading over nothing.
    if (assessment->options.isEmpty()) {
        m_options->hide();
    } else {
        m_stack->addWidget(m_options);
        m_options->show();
    }
    m_stack->addWidget(verdict(shown));
    addUSBCard();
    if (!m_model.manual()) {
        m_stack->addWidget(healthRow());
    }
    auto *details = new DisclosureButton(QStringLiteral("Hardware details"), m_compatibilityExpanded,
                                         QStringLiteral("overview-details"), m_column);
    connect(details, &DisclosureButton::toggled, this, &OverviewPage::showHardwareDetails);
    m_stack->addWidget(details, 0, Qt::AlignLeft);
    if (m_compatibilityExpanded)
        showHardwareDetails(true);
    m_scrollReset->setContext(scrollContext());
    // The layout would show the new blocks on the next turn; shown now, the focus can return.
    for (int index = 0; index < m_stack->count(); ++index) {
        if (QWidget *block = m_stack->itemAt(index)->widget())
            block->show();
    }
    orderTabStops();
    m_kept->endRedraw();
}

void OverviewPage::orderTabStops()
{
    QList<QWidget *> blocks;
    for (int index = 0; index < m_stack->count(); ++index)
        blocks << m_stack->itemAt(index)->widget();
    corbelan::orderTabStops(blocks);
}

bool OverviewPage::focusNextPrevChild(bool next)
{
    orderTabStops();
    return QWidget::focusNextPrevChild(next);
}

namespace {

HealthSummary summaryOf(const HealthModel *health)
{
    HealthSummary summary;
    if (!health)
        return summary;
    const QList<VitalsWarning> &warnings = health->vitalsStatus().warnings;
    const auto notable = std::find_if(warnings.begin(), warnings.end(),
                                      [](const VitalsWarning &warning) { return warning.level > HealthLevel::Info; });
    if (notable != warnings.end())
        summary.notableWarning = notable->title;
    summary.recording = health->isRecording();
    const SensorInventory &inventory = health->vitalsStatus().inventory;
    summary.sensorsFound = inventory != SensorInventory::unknown();
    const struct
    {
        const MetricAvailability &metric;
        const char *name;
    } sensors[] = {{inventory.temperatures, "temperatures"}, {inventory.fans, "fans"}, {inventory.battery, "battery"}};
    for (const auto &sensor : sensors)
        if (sensor.metric.state == MetricAvailability::State::Available)
            summary.sensors << QString::fromLatin1(sensor.name);
    return summary;
}

} // namespace

// The row follows the health model's vitals and recording families with a binding of its own,
// which goes with the row.
QWidget *OverviewPage::healthRow()
{
    HealthModel *health = m_model.health();
    auto *row = new HealthSummaryRow(
        summaryOf(health),
        [this] {
            if (HealthModel *model = m_model.health())
                model->setTab(HealthTab::Vitals);
            m_model.setSection(AppSection::Health);
        },
        m_column);
    auto *binding = new ScreenBinding(row);
    if (health)
        binding->follow(*health, &HealthModel::vitalsStatusChanged)
            .follow(*health, &HealthModel::recordingStatusChanged);
    binding->draw<HealthSummary>([health] { return summaryOf(health); },
                                 [row](const HealthSummary &summary) { row->setSummary(summary); });
    binding->redraw();
    return row;
}

// Only the group comes and goes, so the disclosure keeps the keyboard focus.
void OverviewPage::showHardwareDetails(bool shown)
{
    m_compatibilityExpanded = shown;
    if (shown && !m_hardwareDetails) {
        m_hardwareDetails = hardwareDetails();
        m_stack->addWidget(m_hardwareDetails);
        orderTabStops();
    } else if (!shown && m_hardwareDetails) {
        m_stack->removeWidget(m_hardwareDetails);
        m_hardwareDetails->hide();
        m_hardwareDetails->setParent(nullptr);
        m_hardwareDetails->deleteLater();
        m_hardwareDetails = nullptr;
    }
}

QWidget *OverviewPage::identity()
{
    const CompatibilityAssessment &assessment = *m_model.assessment();
    const HardwareProfile &profile = *m_model.profile();
    const OverviewStyle &style = OverviewStyle::standard();
    auto *block = new QWidget(m_column);
    QVBoxLayout *column = stacked(block, Theme::Space::s);

    QHBoxLayout *top = rowLayout(Theme::Space::l);
    // A conflicting identity means the identifier may not be this Mac's: the name decides alone.
    const bool conflicting = assessment.identityStatus == QLatin1String("conflicting");
    top->addWidget(
        new MacGlyph(macFamilyFrom(conflicting ? std::nullopt : profile.modelIdentifier, assessment.modelName),
                     style.macGlyphWidth, block),
        0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(style.identityNameSpacing);
    const QString displayName = m_model.displayName();
    names->addWidget(headingLabel(profile.modelIdentifier && displayName == *profile.modelIdentifier
                                      ? QStringLiteral("Unrecognized Mac")
                                      : displayName,
                                  Theme::Font::identity(), block, QStringLiteral("mac-name")));
    names->addWidget(textLabel(
        HardwareFormatting::macOS(profile.osVersion, m_model.releases()).value_or(QStringLiteral("macOS unknown")),
        Theme::Font::body(), Theme::Color::text, block, QStringLiteral("mac-summary")));
    top->addLayout(names, 1);
    top->addSpacing(style.minimumGap);
    const qsizetype savedCount = m_model.library().savedMacs().size();
    NativeButton *myMacs = fixedButton(
        savedCount > 0 ? QStringLiteral("My Macs (%1)").arg(savedCount) : QStringLiteral("My Macs"),
        NativeButton::Role::Secondary, QStringLiteral("overview-my-macs"), [this] { m_model.library().showLibrary(); },
        block);
    top->addWidget(myMacs, 0, Qt::AlignVCenter);
    column->addLayout(top);

    QHBoxLayout *modelLine = rowLayout(Theme::Space::s);
    auto *icon = new SymbolIcon(QStringLiteral("desktopcomputer"), block);
    icon->setColor(Theme::Color::link);
    icon->setFixedWidth(style.modelIconWidth);
    modelLine->addWidget(icon, 0, Qt::AlignTop);
    modelLine->addWidget(textLabel(profile.modelIdentifier ? shortText(*profile.modelIdentifier, kShownIdentifierLength)
                                                           : QStringLiteral("Model not reported"),
                                   Theme::Font::supporting(), Theme::Color::secondaryText, block,
                                   QStringLiteral("overview-model")),
                         1);
    column->addLayout(modelLine);

    if (m_model.manual() && assessment.requiresOpenCore()) {
        column->addWidget(textLabel(
            QStringLiteral("In OpenCore Legacy Patcher, select the destination model before building OpenCore."),
            Theme::Font::supporting(), Theme::Color::secondaryText, block, QStringLiteral("overview-manual-help")));
    }
    return block;
}

// The card keeps its own binding and the details the user opened, so it is made once.
void OverviewPage::addUSBCard()
{
    if (!m_makeUSBCard)
        return;
    if (!m_usbCard)
        m_usbCard = m_makeUSBCard(m_column);
    m_stack->addWidget(m_usbCard);
    m_usbCard->show();
}

QWidget *OverviewPage::journeys(const Shown &shown)
{
    auto *block = new QWidget(m_column);
    QVBoxLayout *column = stacked(block, Theme::Space::s);
    const NextAction next = NextAction::from(shown.assessment, shown.usbReady);
    column->addWidget(fixedButton(
                          next.title, NativeButton::Role::Primary, QStringLiteral("overview-plan"),
                          [this, next] { next.follow(m_model); }, block),
                      0, Qt::AlignLeft);

    QHBoxLayout *row = rowLayout(Theme::Space::m);
    row->addWidget(fixedButton(
                       QStringLiteral("Installer USB…"), NativeButton::Role::Secondary,
                       QStringLiteral("overview-create-usb"), [this] { m_model.setSection(AppSection::InstallerUSB); },
                       block),
                   0, Qt::AlignVCenter);
    auto *another = new LinkButton(
        QStringLiteral("Plan for another Mac…"), LinkButton::Kind::Command, QStringLiteral("overview-plan-another"),
        [this] { m_model.beginManualEntry(); }, block);
    another->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(another, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    return block;
}

QWidget *OverviewPage::verdict(const Shown &shown)
{
    VerdictPanel::Context context;
    context.manual = shown.manual;
    context.profile = shown.profile;
    context.releases = shown.releases;
    context.installedRelease = m_model.installedRelease();
    context.patcher = shown.patcher;
    context.updates = shown.updates;
    VerdictPanel::Actions actions;
    actions.showEvidence = [this] { m_model.setSection(AppSection::Evidence); };
    actions.showPreparation = [this] { m_model.setSection(AppSection::Preparation); };
    PreflightModel *preflight = &m_model.preflight();
    actions.updates.check = [preflight](const std::optional<QString> &version, const std::optional<QString> &build) {
        preflight->checkMacOSUpdates(version, build);
    };
    actions.updates.openSoftwareUpdate = [preflight] { preflight->openSoftwareUpdate(); };
    return new VerdictPanel(*m_model.assessment(), context, std::move(actions), m_column);
}

QWidget *OverviewPage::hardwareDetails()
{
    const HardwareProfile &profile = *m_model.profile();
    const QString notReported = QStringLiteral("Not reported");
    auto *content = new QWidget;
    QVBoxLayout *rows = stacked(content, 0);
    rows->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    rows->addWidget(new KeyValueRow(QStringLiteral("Build"), profile.osBuild.value_or(QStringLiteral("Unknown")),
                                    KeyValueRow::Text::Monospaced));
    rows->addWidget(new KeyValueRow(QStringLiteral("Processor"),
                                    HardwareFormatting::processor(profile.processor).value_or(notReported)));
    // The key names the memory; the value is its size alone.
    rows->addWidget(new KeyValueRow(QStringLiteral("Memory"),
                                    HardwareFormatting::memorySize(profile.memoryBytes).value_or(notReported)));
    rows->addWidget(new KeyValueRow(QStringLiteral("Graphics"), profile.graphics.isEmpty()
                                                                    ? notReported
                                                                    : profile.graphics.join(QStringLiteral(" · "))));
    if (profile.architecture)
        rows->addWidget(
            new KeyValueRow(QStringLiteral("Architecture"), *profile.architecture, KeyValueRow::Text::Monospaced));
    rows->addWidget(new KeyValueRow(QStringLiteral("Source"), m_model.manual()
                                                                  ? QStringLiteral("Entered manually — not verified")
                                                                  : QStringLiteral("Read from this Mac")));
    for (const QString &warning : profile.warnings)
        rows->addWidget(new KeyValueRow(QStringLiteral("Note"), warning));
    if (!m_model.manual()) {
        rows->addSpacing(Theme::Space::m);
        rows->addWidget(fixedButton(
                            QStringLiteral("Read This Mac Again"), NativeButton::Role::Secondary,
                            QStringLiteral("rescan"), [this] { m_model.scan(); }, content),
                        0, Qt::AlignLeft);
    }
    return groupedSurface(content, m_column);
}

QString OverviewPage::scrollContext() const
{
    const std::optional<double> target = m_model.target();
    return target ? QString::number(*target, 'g', 17) : QStringLiteral("unselected");
}

} // namespace corbelan
