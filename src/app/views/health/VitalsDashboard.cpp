#include "views/health/VitalsDashboard.h"

#include "compat/engine/CompatibilityAssessment.h"
#include "design/Appearance.h"
#include "design/Callout.h"
#include "design/DesignAccessibility.h"
#include "design/StatusChip.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "health/HealthLevel.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
#include "models/ScenarioAssessment.h"
#include "views/common/ClearLayout.h"
#include "views/common/PaneLayout.h"
#include "views/common/ScreenBinding.h"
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
#include "views/health/WarningCallout.h"
#include "views/health/instruments/DialGauge.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/InstrumentPanel.h"
#include "views/health/instruments/Sparkline.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace corbelan {

namespace {

constexpr int kHistoryLineHeight = 26;
constexpr int kHistoryLineExtra = 16;
constexpr int kHeaderSpacing = 3;
// The sampler's first reading comes within a tick; after two ticks the page stops waiting for it.
constexpr std::chrono::milliseconds kFirstReadingWait{3000};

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

DialGauge::Content gaugeContent(const DashboardContent::Dial &dial, qreal size)
{
    return {dial.title,
            dial.fraction,
            dial.value,
            dial.unit,
            dial.caption,
            dial.tone,
            QStringLiteral("health-dial-") + dial.id,
            dial.spoken,
            size};
}

Sparkline::Content lineContent(const DashboardContent::Dial &dial)
{
    return {dial.history, dial.ceiling, dial.floor, dial.tone, std::nullopt};
}

QString chipTitle(const HealthModel &health)
{
    return health.fixtureName()    ? QStringLiteral("Sample data")
           : health.isMonitoring() ? QStringLiteral("Live")
                                   : QStringLiteral("Paused");
}

// What the binding of this Mac draws: the header's subtitle, and what the This Mac panel's facts
// are read from. The facts themselves are read only when these change, since reading them asks
// the system whether it runs in a virtual machine.
struct ThisMacInputs
{
    QString subtitle;
    // Whether the computer read is a portable Mac, for the footnote's battery line.
    std::optional<bool> portable;
    std::optional<HardwareProfile> profile;
    std::optional<CompatibilityAssessment> assessment;
    std::optional<qint64> graphicsAccelerators;

    bool operator==(const ThisMacInputs &) const = default;
};

// Whether `count` dials of the wide size stand in one row in a tab `width` wide. Just above the
// breakpoint four of them do not, beside the column's margins and the card's padding: the cluster
// then keeps its two rows rather than running past the tab.
bool wideRowFits(qsizetype count, int width)
{
    const DialGaugeStyle &style = DialGaugeStyle::standard();
    const qreal size = DashboardContent::layout(DashboardContent::kBreakpoint, count).dialSize;
    const qreal dial = std::ceil(std::max(size + style.lineWidth, size + style.captionExtraWidth));
    const qreal row = qreal(count) * dial + qreal(std::max<qsizetype>(0, count - 1)) * Theme::Space::l;
    const qreal room =
        std::min<qreal>(width, DashboardContent::kContentWidthLimit) - 2 * Theme::Space::xl - 2 * Theme::Space::m;
    return row <= room;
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
    content->setObjectName(QStringLiteral("health-vitals-column"));
    content->setMaximumWidth(int(DashboardContent::kContentWidthLimit));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Theme::Space::xl, Theme::Space::l, Theme::Space::xl, Theme::Space::xxl);
    column->setSpacing(Theme::Space::l);

    buildHeader(column, content);
    m_readings = new QWidget(content);
    m_readings->setObjectName(QStringLiteral("health-readings"));
    auto *readings = columnLayout(Theme::Space::l);
    m_readings->setLayout(readings);
    column->addWidget(m_readings);
    buildPanels(readings, m_readings);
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

    bindModels();
    m_thisMac->redraw();
    arrange(width());
    // A source that never answers must not leave the page empty: the readings show as they are.
    QTimer::singleShot(kFirstReadingWait, this, [this] {
        m_firstReadingOverdue = true;
        m_live->redraw();
    });
}

void VitalsDashboard::buildHeader(QVBoxLayout *column, QWidget *content)
{
    m_headerRow = new QHBoxLayout;
    m_headerRow->setSpacing(Theme::Space::m);
    auto *texts = columnLayout(kHeaderSpacing);
    auto *title = new ThemedLabel(QStringLiteral("Vitals"), Theme::Font::paneTitle(), Theme::Color::text,
                                  ThemedLabel::Wrap::Off, content);
    title->setObjectName(QStringLiteral("health-vitals-title"));
    markSummarised(title, QAccessible::Heading);
    texts->addWidget(title);
    m_subtitle = new ThemedLabel(QString(), Theme::Font::supporting(), Theme::Color::secondaryText,
                                 ThemedLabel::Wrap::On, content);
    m_subtitle->setObjectName(QStringLiteral("health-vitals-subtitle"));
    texts->addWidget(m_subtitle);
    m_headerRow->addLayout(texts, 1);
    m_headerRow->addSpacing(Theme::Space::s);
    column->addLayout(m_headerRow);

    m_callouts = columnLayout(Theme::Space::l);
    column->addLayout(m_callouts);
    m_thisMacAbove = columnLayout(0);
    column->addLayout(m_thisMacAbove);
}

void VitalsDashboard::buildPanels(QVBoxLayout *column, QWidget *content)
{
    m_cluster = new ClusterCard(content);
    auto *clusterColumn = new QVBoxLayout(m_cluster);
    clusterColumn->setContentsMargins(Theme::Space::m, Theme::Space::l, Theme::Space::m, Theme::Space::l);
    clusterColumn->setSpacing(Theme::Space::l);
    column->addWidget(m_cluster);

    auto *processor = new ProcessorPanel(content);
    auto *memory = new MemoryPanel(content);
    auto *thermal = new ThermalPanel(content);
    auto *storage = new StoragePanel(content);
    auto *sleep = new SleepPanel(content);
    auto *battery = new BatteryPanel(m_links, content);
    bindToHealth(*processor, m_health);
    bindToHealth(*memory, m_health);
    bindToHealth(*thermal, m_health);
    bindToHealth(*storage, m_health);
    bindToHealth(*sleep, m_health);
    bindToHealth(*battery, m_health);
    m_panels = {processor, memory, thermal, storage, sleep, battery};
    m_grid = new QHBoxLayout;
    m_grid->setSpacing(Theme::Space::l);
    column->addLayout(m_grid);

    m_thisMacBelow = columnLayout(0);
    column->addLayout(m_thisMacBelow);

    auto *processes = new ProcessesPanel(m_links, content);
    bindToHealth(*processes, m_health);
    column->addWidget(processes);
    auto *alerts = new AlertsPanel(content);
    bindToHealth(*alerts, m_health);
    column->addWidget(alerts);
    m_footnote = new SensorsFootnote(content);
    bindToHealth(*m_footnote, m_health);
    column->addWidget(m_footnote);
}

// The live readings follow the health model; this Mac's line and panel follow the app model too.
void VitalsDashboard::bindModels()
{
    m_live = new ScreenBinding(this);
    m_live->follow(m_health, &HealthModel::vitalsStatusChanged).follow(m_health, &HealthModel::sessionsStatusChanged);
    m_live->draw<Live>([this] { return live(); }, [this](const Live &shown) { drawLive(shown); });

    m_thisMac = new ScreenBinding(this);
    m_thisMac->follow(m_model, &AppModel::macChanged)
        .follow(m_model, &AppModel::assessmentStateChanged)
        .follow(m_model.scenario(), &ScenarioAssessment::modelsChanged)
        .follow(m_health, &HealthModel::vitalsStatusChanged);
    m_thisMac->draw<ThisMacInputs>(
        [this] {
            // A Mac entered by hand is assessed, but the readings stay this computer's, named as
            // the catalog names it, as when it is assessed itself.
            const bool manual = m_model.manual();
            const std::optional<HardwareProfile> &thisMac = manual ? m_model.reading().detected() : m_model.profile();
            std::optional<QString> name;
            if (thisMac)
                name =
                    manual ? DashboardContent::readName(*thisMac, m_model.scenario().models()) : m_model.displayName();
            return ThisMacInputs{DashboardContent::subtitle(thisMac, name),
                                 ScenarioAssessment::portability(thisMac, m_model.scenario().models()),
                                 m_model.profile(), m_model.assessment(), m_health.inventory().graphicsAccelerators};
        },
        [this](const ThisMacInputs &inputs) {
            m_subtitle->setText(inputs.subtitle);
            m_footnote->setPortable(inputs.portable);
            drawThisMac();
        });
}

bool VitalsDashboard::event(QEvent *event)
{
    // The breakpoint measures the whole tab, not the viewport beside the scroll bar.
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Resize) {
        if ((width() < DashboardContent::kBreakpoint) != m_compact)
            arrange(width());
        else if (m_live)
            m_live->redraw();
    }
    return handled;
}

VitalsDashboard::Live VitalsDashboard::live() const
{
    const HealthVitalsStatus &vitals = m_health.vitalsStatus();
    QList<DashboardContent::Dial> dials =
        DashboardContent::clusterDials(vitals.latest, vitals.history, vitals.inventory, QThread::idealThreadCount());
    // Measured beside the scroll bar even before it shows, so its arrival cannot push the row out.
    const bool compact = m_compact || !wideRowFits(dials.size(), width() - verticalScrollBar()->sizeHint().width());
    // Until the sampler's first reading arrives every figure would be a placeholder, soon replaced.
    const bool waiting = vitals.monitoring && !vitals.latest && !m_firstReadingOverdue;
    return {
        chipTitle(m_health), m_health.sessionsStatus().message, vitals.warnings, std::move(dials), compact, waiting};
}

void VitalsDashboard::drawLive(const Live &live)
{
    m_readings->setVisible(!live.waiting);
    if (!m_shown || live.chip != m_shown->chip)
        drawChip(live.chip);
    if (!m_shown || live.message != m_shown->message || live.warnings != m_shown->warnings)
        drawCallouts(live.message, live.warnings);
    if (!m_shown || live.dials != m_shown->dials || live.compact != m_shown->compact)
        drawCluster(live.dials, live.compact);
    m_shown = live;
}

void VitalsDashboard::drawChip(const QString &chip)
{
    if (m_chip) {
        m_headerRow->removeWidget(m_chip);
        m_chip->hide();
        m_chip->deleteLater();
    }
    const bool sample = m_health.fixtureName().has_value();
    const Tone tone = sample ? Tone::Caution : m_health.isMonitoring() ? Tone::Positive : Tone::Neutral;
    m_chip = new StatusChip(chip, tone, m_subtitle->parentWidget());
    m_chip->setAccessibleName(chip);
    m_chip->setObjectName(sample ? QStringLiteral("health-sample-data") : QStringLiteral("health-live"));
    m_headerRow->addWidget(m_chip, 0, Qt::AlignTop);
}

void VitalsDashboard::drawCallouts(const std::optional<QString> &message, const QList<VitalsWarning> &warnings)
{
    m_kept.beginRedraw();
    QList<QWidget *> before;
    while (QLayoutItem *item = m_callouts->takeAt(0)) {
        if (item->widget())
            before << item->widget();
        delete item;
    }
    QWidget *owner = m_subtitle->parentWidget();
    QList<QWidget *> placed;
    if (message) {
        auto *callout = m_kept.get<Callout>(QStringLiteral("message"), owner, [&message](QWidget *parent) {
            return new Callout(Tone::Info, GlyphMark::Info, *message, std::nullopt, QStringLiteral("health-message"),
                               nullptr, parent);
        });
        callout->titleLabel()->setText(*message);
        placed << callout;
    }
    for (const VitalsWarning &warning : warnings) {
        auto *callout =
            m_kept.get<WarningCallout>(QStringLiteral("warning-") + warning.id(), owner,
                                       [&warning](QWidget *parent) { return new WarningCallout(warning, parent); });
        callout->setWarning(warning);
        placed << callout;
    }
    for (QWidget *widget : placed) {
        m_callouts->addWidget(widget);
        widget->show();
    }
    // The ones no longer asked for go at the end of the redraw; until then they are not seen.
    for (QWidget *widget : before)
        if (!placed.contains(widget))
            widget->hide();
    m_kept.endRedraw();
}

void VitalsDashboard::drawThisMac()
{
    const std::optional<PatchedMacReport::Facts> facts = m_model.patchedMacFacts();
    clearLayout(m_thisMacAbove);
    clearLayout(m_thisMacBelow);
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

void VitalsDashboard::drawCluster(const QList<DashboardContent::Dial> &dials, bool compact)
{
    const DashboardContent::Layout layout =
        DashboardContent::layout(compact ? 0 : DashboardContent::kBreakpoint, dials.size());
    const bool sameDials = m_shown && m_shown->compact == compact && m_dials.size() == dials.size()
                           && std::equal(dials.cbegin(), dials.cend(), m_shown->dials.cbegin(), m_shown->dials.cend(),
                                         [](const auto &next, const auto &drawn) { return next.id == drawn.id; });
    // The same dials in the same places take the new readings in place.
    if (sameDials) {
        for (qsizetype i = 0; i < dials.size(); ++i) {
            m_dials[i].first->setContent(gaugeContent(dials[i], layout.dialSize));
            m_dials[i].second->setContent(lineContent(dials[i]));
        }
        return;
    }
    auto *column = static_cast<QVBoxLayout *>(m_cluster->layout());
    clearLayout(column);
    m_dials.clear();
    qsizetype next = 0;
    for (const qsizetype count : layout.dialRows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(Theme::Space::l);
        row->addStretch(1);
        for (qsizetype i = 0; i < count; ++i) {
            const DashboardContent::Dial &dial = dials[next++];
            auto *view = new QWidget(m_cluster);
            auto *stack = new QVBoxLayout(view);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(Theme::Space::s);
            auto *gauge = new DialGauge(gaugeContent(dial, layout.dialSize), view);
            stack->addWidget(gauge, 0, Qt::AlignHCenter);
            auto *line = new Sparkline(lineContent(dial), view);
            line->setFixedSize(int(layout.dialSize) + kHistoryLineExtra, kHistoryLineHeight);
            stack->addWidget(line, 0, Qt::AlignHCenter);
            m_dials.append({gauge, line});
            row->addWidget(view, 0, Qt::AlignTop);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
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
        auto *column = columnLayout(Theme::Space::l);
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
    // The dial size follows the width: drawn at once, so the cluster never shows the old size.
    if (m_live)
        m_live->redraw();
}

} // namespace corbelan
