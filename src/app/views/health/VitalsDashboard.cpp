#include "views/health/VitalsDashboard.h"

#include "design/Appearance.h"
#include "design/Callout.h"
#include "design/StatusChip.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "health/HealthLevel.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
#include "views/common/ClearLayout.h"
#include "views/health/AlertsPanel.h"
#include "views/health/DashboardContent.h"
#include "views/health/HealthPanelBindings.h"
#include "views/health/MemoryPanel.h"
#include "views/health/ProcessesPanel.h"
#include "views/health/ProcessorPanel.h"
#include "views/health/SensorsFootnote.h"
#include "views/health/SlowReadingPanels.h"
#include "views/health/ThermalPanel.h"
#include "views/health/ThisMacPanel.h"
#include "views/health/instruments/DialGauge.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/InstrumentPanel.h"
#include "views/health/instruments/Sparkline.h"
#include "views/health/instruments/WhyDisclosure.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QThread>
#include <QVBoxLayout>

namespace corbelan {

namespace {

constexpr int kHistoryLineHeight = 26;
constexpr int kHistoryLineExtra = 16;
constexpr int kHeaderSpacing = 3;

// The card behind the dials: the instrument panel colour with a hairline outline.
class ClusterCard final : public QWidget
{
public:
    explicit ClusterCard(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("health-cluster"));
        connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override { paintInstrumentSurface(*this); }
};

QWidget *dialView(const DashboardContent::Dial &dial, qreal size, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::s);
    layout->addWidget(new DialGauge({dial.title, dial.fraction, dial.value, dial.unit, dial.caption, dial.tone,
                                     QStringLiteral("health-dial-") + dial.id, dial.spoken, size},
                                    column),
                      0, Qt::AlignHCenter);
    auto *line = new Sparkline({dial.history, dial.ceiling, dial.floor, dial.tone, std::nullopt}, column);
    line->setFixedSize(int(size) + kHistoryLineExtra, kHistoryLineHeight);
    layout->addWidget(line, 0, Qt::AlignHCenter);
    return column;
}

std::pair<Tone, GlyphMark> warningLook(HealthLevel level)
{
    switch (level) {
    case HealthLevel::Info:
        return {Tone::Info, GlyphMark::Info};
    case HealthLevel::Investigate:
    case HealthLevel::Limited:
        return {Tone::Caution, GlyphMark::Exclamation};
    case HealthLevel::Urgent:
        return {Tone::Critical, GlyphMark::Exclamation};
    }
    return {Tone::Info, GlyphMark::Info};
}

QString whyText(Confidence confidence)
{
    const QString rest = QStringLiteral("The readings fit this explanation, but Tessary can’t rule out other causes.");
    switch (confidence) {
    case Confidence::ReportedByMacOS:
        return QStringLiteral("Reported by macOS. Tessary repeats macOS’s own assessment.");
    case Confidence::Measured:
        return QStringLiteral("Measured on this Mac. Read from this Mac’s sensors and system statistics.");
    case Confidence::Likely:
        return QStringLiteral("Likely explanation. ") + rest;
    case Confidence::Possible:
        return QStringLiteral("Possible explanation, not confirmed. ") + rest;
    }
    return {};
}

QVBoxLayout *bareColumn(int spacing)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

VitalsDashboard::VitalsDashboard(AppModel &model, HealthModel &health, HealthLinks links, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_health(health)
    , m_links(std::move(links))
{
    setObjectName(QStringLiteral("health-vitals"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *content = new QWidget;
    content->setMaximumWidth(int(DashboardContent::kContentWidthLimit));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Theme::Space::xl, Theme::Space::l, Theme::Space::xl, Theme::Space::xxl);
    column->setSpacing(Theme::Space::l);

    // Header
    m_headerRow = new QHBoxLayout;
    m_headerRow->setSpacing(Theme::Space::m);
    auto *texts = bareColumn(kHeaderSpacing);
    auto *title = new ThemedLabel(QStringLiteral("Vitals"), Theme::Font::paneTitle(), Theme::Color::text,
                                  ThemedLabel::Wrap::Off, content);
    title->setObjectName(QStringLiteral("health-vitals-title"));
    texts->addWidget(title);
    m_subtitle = new ThemedLabel(QString(), Theme::Font::supporting(), Theme::Color::secondaryText,
                                 ThemedLabel::Wrap::On, content);
    texts->addWidget(m_subtitle);
    m_headerRow->addLayout(texts, 1);
    m_headerRow->addSpacing(Theme::Space::s);
    column->addLayout(m_headerRow);

    m_callouts = bareColumn(Theme::Space::l);
    column->addLayout(m_callouts);
    m_thisMacAbove = bareColumn(0);
    column->addLayout(m_thisMacAbove);

    m_cluster = new ClusterCard(content);
    auto *clusterColumn = new QVBoxLayout(m_cluster);
    clusterColumn->setContentsMargins(Theme::Space::m, Theme::Space::l, Theme::Space::m, Theme::Space::l);
    clusterColumn->setSpacing(Theme::Space::l);
    column->addWidget(m_cluster);

    auto *processor = new ProcessorPanel(content);
    auto *memory = new MemoryPanel(content);
    auto *thermal = new ThermalPanel(content);
    m_storage = new StoragePanel(content);
    m_sleep = new SleepPanel(content);
    m_battery = new BatteryPanel(m_links, content);
    bindToHealth(*processor, m_health);
    bindToHealth(*memory, m_health);
    bindToHealth(*thermal, m_health);
    m_panels = {processor, memory, thermal, m_storage, m_sleep, m_battery};
    m_grid = new QHBoxLayout;
    m_grid->setSpacing(Theme::Space::l);
    column->addLayout(m_grid);

    m_thisMacBelow = bareColumn(0);
    column->addLayout(m_thisMacBelow);

    auto *processes = new ProcessesPanel(m_links, content);
    bindToHealth(*processes, m_health);
    column->addWidget(processes);
    auto *alerts = new AlertsPanel(content);
    bindToHealth(*alerts, m_health);
    column->addWidget(alerts);
    auto *footnote = new SensorsFootnote(content);
    bindToHealth(*footnote, m_health);
    column->addWidget(footnote);
    column->addStretch(1);

    // The column takes the whole width up to its limit and sits in the middle of wider windows.
    // Aligned instead, it would keep its preferred width while the scroll area sized it for the
    // full width, and its panels would be squeezed below their height.
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *frame = new QWidget;
    auto *centre = new QHBoxLayout(frame);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    centre->addStretch(0);
    centre->addWidget(content, 1);
    centre->addStretch(0);
    setWidget(frame);
    // The canvas behind the tab shows through, in either appearance; the scroll area would fill
    // its content with the application's window colour.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    frame->setAutoFillBackground(false);

    // The model has no signal of its own for the sampling state; it shows in every delivery.
    connect(&m_health, &HealthModel::latestChanged, this, &VitalsDashboard::refreshHeader);
    connect(&m_health, &HealthModel::recordingChanged, this, &VitalsDashboard::refreshHeader);
    connect(&m_health, &HealthModel::tabChanged, this, &VitalsDashboard::refreshHeader);
    connect(&m_health, &HealthModel::messageChanged, this, &VitalsDashboard::refreshCallouts);
    connect(&m_health, &HealthModel::warningsChanged, this, &VitalsDashboard::refreshCallouts);
    connect(&m_health, &HealthModel::latestChanged, this, [this] {
        refreshCluster();
        refreshPanels();
    });
    connect(&m_health, &HealthModel::inventoryChanged, this, &VitalsDashboard::refreshCluster);
    connect(&m_health, &HealthModel::slowChanged, this, &VitalsDashboard::refreshPanels);
    connect(&m_model, &AppModel::macChanged, this, &VitalsDashboard::refreshHeader);
    connect(&m_model, &AppModel::macChanged, this, &VitalsDashboard::refreshThisMac);

    refreshHeader();
    refreshCallouts();
    refreshThisMac();
    refreshPanels();
    arrange(width());
}

bool VitalsDashboard::event(QEvent *event)
{
    // The breakpoint measures the whole tab, not the viewport beside the scroll bar.
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Resize && (width() < DashboardContent::kBreakpoint) != m_compact)
        arrange(width());
    return handled;
}

void VitalsDashboard::refreshHeader()
{
    QStringList parts;
    if (const auto &profile = m_model.profile()) {
        parts << m_model.displayName();
        if (profile->osVersion)
            parts << QStringLiteral("macOS ") + *profile->osVersion;
    }
    parts << QStringLiteral("Updates every 1.5 seconds while this screen is open");
    m_subtitle->setText(parts.join(QStringLiteral(" · ")));

    const QString chip = m_health.fixtureName()    ? QStringLiteral("Sample data")
                         : m_health.isMonitoring() ? QStringLiteral("Live")
                                                   : QStringLiteral("Paused");
    if (m_chip && m_chip->accessibleName() == chip)
        return;
    if (m_chip) {
        m_headerRow->removeWidget(m_chip);
        m_chip->hide();
        m_chip->deleteLater();
    }
    const Tone tone = m_health.fixtureName() ? Tone::Caution : m_health.isMonitoring() ? Tone::Positive : Tone::Neutral;
    m_chip = new StatusChip(chip, tone, m_subtitle->parentWidget());
    m_chip->setAccessibleName(chip);
    m_chip->setObjectName(m_health.fixtureName() ? QStringLiteral("health-sample-data")
                                                 : QStringLiteral("health-live"));
    m_headerRow->addWidget(m_chip, 0, Qt::AlignTop);
}

void VitalsDashboard::refreshCallouts()
{
    clearLayout(m_callouts);
    QWidget *owner = m_cluster->parentWidget();
    if (const auto &message = m_health.message())
        m_callouts->addWidget(new Callout(Tone::Info, GlyphMark::Info, *message, std::nullopt,
                                          QStringLiteral("health-message"), nullptr, owner));
    for (const VitalsWarning &warning : m_health.warnings()) {
        auto *actions = new QWidget;
        auto *lines = bareColumn(Theme::Space::xs);
        actions->setLayout(lines);
        if (warning.nextStep)
            lines->addWidget(new ThemedLabel(QStringLiteral("What you can do: ") + *warning.nextStep,
                                             Theme::Font::supporting(), Theme::Color::secondaryText,
                                             ThemedLabel::Wrap::On, actions));
        lines->addWidget(new WhyDisclosure(whyText(warning.confidence), warning.level,
                                           QStringLiteral("health-why-") + warning.id(), actions));
        const auto [tone, mark] = warningLook(warning.level);
        m_callouts->addWidget(new Callout(tone, mark, warning.title, warning.detail(),
                                          QStringLiteral("health-warning-") + warning.id(), actions, owner));
    }
}

void VitalsDashboard::refreshThisMac()
{
    clearLayout(m_thisMacAbove);
    clearLayout(m_thisMacBelow);
    const std::optional<PatchedMacReport::Facts> facts = m_model.patchedMacFacts();
    if (!facts)
        return;
    const PatchedMacReport report(*facts);
    const ThisMacPanel::Placement placement = ThisMacPanel::placement(report);
    if (placement == ThisMacPanel::Placement::Hidden)
        return;
    auto *panel = new ThisMacPanel(
        report, m_links, [this] { m_model.showTroubleshooting(std::nullopt); }, m_cluster->parentWidget());
    (placement == ThisMacPanel::Placement::AboveDials ? m_thisMacAbove : m_thisMacBelow)->addWidget(panel);
}

void VitalsDashboard::refreshCluster()
{
    auto *column = static_cast<QVBoxLayout *>(m_cluster->layout());
    clearLayout(column);
    const QList<DashboardContent::Dial> dials = DashboardContent::clusterDials(
        m_health.latest(), m_health.history(), m_health.inventory(), QThread::idealThreadCount());
    const DashboardContent::Layout layout =
        DashboardContent::layout(m_compact ? 0 : DashboardContent::kBreakpoint, dials.size());
    qsizetype next = 0;
    for (const qsizetype count : layout.dialRows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(Theme::Space::l);
        row->addStretch(1);
        for (qsizetype i = 0; i < count; ++i)
            row->addWidget(dialView(dials[next++], layout.dialSize, m_cluster), 0, Qt::AlignTop);
        row->addStretch(1);
        column->addLayout(row);
    }
}

void VitalsDashboard::refreshPanels()
{
    const std::optional<SlowVitals> &slow = m_health.slow();
    m_storage->setReadings(slow, m_health.latest(), m_health.history());
    // Blockers that could not be read still get the panel, which says so.
    if (slow)
        m_sleep->setBlockers(slow->sleepBlockers);
    m_sleep->setVisible(slow.has_value());
    const bool battery = slow && slow->battery;
    if (battery)
        m_battery->setBattery(*slow->battery);
    m_battery->setVisible(battery);
}

void VitalsDashboard::arrange(int width)
{
    m_compact = width < DashboardContent::kBreakpoint;
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QLayout *inner = item->layout())
            while (QLayoutItem *panel = inner->takeAt(0))
                delete panel;
        delete item;
    }
    const auto addColumn = [this](const QList<int> &indices) {
        auto *column = bareColumn(Theme::Space::l);
        for (const int index : indices)
            column->addWidget(m_panels[index]);
        column->addStretch(1);
        m_grid->addLayout(column, 1);
    };
    if (m_compact) {
        addColumn({0, 1, 2, 3, 4, 5});
    } else {
        addColumn({0, 2});
        addColumn({1, 3, 4, 5});
    }
    refreshCluster();
}

} // namespace corbelan
