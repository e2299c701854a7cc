/*
 * Lists the busiest processes and offers a button that opens Activity Monitor. Each setSnapshot()
 * rebuilds the rows, the note and the problem label, while the button sits outside that content as
 * the panel's accessory and stays. The button's handler and the rebuild share m_problem: the
 * handler writes the outcome into it, and the rebuild copies its text into a replacement label.
 */
#include "views/health/ProcessesPanel.h"

#include "design/DesignAccessibility.h"
#include "design/QuietButton.h"
#include "design/ThemedLabel.h"
#include "health/VitalsFormat.h"
#include "views/common/ClearLayout.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/SegmentedMeter.h"
#include "views/health/instruments/UnavailableReading.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// A process keeping more than one core busy fills its meter and turns it the caution colour.
constexpr double kOneCore = 100;

} // namespace

ProcessesPanel::ProcessesPanel(const HealthLinks &links, QWidget *parent, const HealthPanelStyle &style)
    : InstrumentPanel(QStringLiteral("Most active now"), QStringLiteral("health-processes"), parent)
    , m_links(links)
    , m_style(style)
{
    auto *activityMonitor = new QuietButton(
        QStringLiteral("Open Activity Monitor"), QStringLiteral("health-open-activity-monitor"),
        [this] {
            // The handler reads m_problem when pressed, not when the button is made, so it reaches
            // the label of the latest rebuild. A successful opening clears any earlier message and
            // hides the label.
            const LinkOutcome outcome = m_links.openActivityMonitor();
            m_problem->setText(outcome.problem.value_or(QString()));
            m_problem->setVisible(!outcome.opened());
        },
        this);
    // A text control measured at exactly its text's advance can wrap its last word; one more
    // point keeps the command on its line.
    activityMonitor->setMinimumWidth(activityMonitor->sizeHint().width() + 1);
    setAccessory(activityMonitor);
    // Must run in the constructor, since it creates the problem label that the button's handler
    // uses without a null check.
    setSnapshot(std::nullopt);
}

QString ProcessesPanel::cpuText(double cpuPercent)
{
    // Rounds to a whole number, so 87.6 reads "88%"; the doubled percent sign prints one.
    return QString::asprintf("%.0f%%", cpuPercent);
}

QString ProcessesPanel::measuredNote(const ProcessSnapshot &snapshot)
{
    // Each arg() call fills the lowest marker left, so the measured count must come first: 212 and
    // 480 give "212 of 480 processes".
    return QStringLiteral("CPU is shown per core, like Activity Monitor. Tessary can measure %1 of %2 processes; "
                          "system processes need administrator rights to inspect.")
        .arg(snapshot.measuredCount)
        .arg(snapshot.totalCount);
}

void ProcessesPanel::setSnapshot(const std::optional<ProcessSnapshot> &snapshot)
{
    QVBoxLayout *content = contentLayout();
    // The opener's message outlives a new snapshot: its text is carried over.
    const QString problem = m_problem ? m_problem->text() : QString();
    clearLayout(content);
    if (!snapshot || snapshot->top.isEmpty()) {
        content->addWidget(new UnavailableReading(QStringLiteral("Measuring processes…"),
                                                  QStringLiteral("The first comparison takes a few seconds."),
                                                  std::nullopt, this));
    } else {
        // Takes the first entries in the snapshot's own order without sorting them; mid() simply
        // returns fewer when the list is shorter.
        for (const ProcessActivity &process : snapshot->top.mid(0, m_style.visibleProcesses))
            content->addWidget(processRow(process));
        content->addWidget(
            new ThemedLabel(measuredNote(*snapshot), m_style.noteFont, m_style.noteColor, ThemedLabel::Wrap::On, this));
    }
    m_problem =
        new ThemedLabel(problem, m_style.noteFont, Theme::Color::tone(Tone::Caution), ThemedLabel::Wrap::On, this);
    m_problem->setObjectName(QStringLiteral("health-activity-monitor-problem"));
    // A carried message keeps its label visible, and an empty one leaves no gap below the note.
    m_problem->setVisible(!problem.isEmpty());
    content->addWidget(m_problem);
}

// Builds one row of name, meter, processor share and memory. Only the meter has a stretch factor,
// so it takes the width that the other columns leave.
QWidget *ProcessesPanel::processRow(const ProcessActivity &process)
{
    auto *row = new QWidget(this);
    // Named by process id, since several processes can share one name.
    row->setObjectName(QStringLiteral("health-process-%1").arg(process.pid));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_style.processSpacing);

    // A long name wraps within its column rather than being cut at its edge.
    auto *name = new ThemedLabel(process.name, m_style.bodyFont, m_style.textColor, ThemedLabel::Wrap::On, row);
    name->setMinimumWidth(m_style.processNameMinimumWidth);
    name->setMaximumWidth(m_style.processNameMaximumWidth);
    layout->addWidget(name, 0, Qt::AlignVCenter);

    // The comparison is strict: exactly 100 keeps the accent colour. The meter gets a fraction of
    // one core, so 50 becomes 0.5 and 250 becomes 2.5, passed on without clamping.
    const bool busy = process.cpuPercent > kOneCore;
    layout->addWidget(new SegmentedMeter({{QStringLiteral("cpu"), process.cpuPercent / kOneCore,
                                           busy ? Instrument::caution : Theme::Color::accent}},
                                         m_style.processMeterHeight, row),
                      1, Qt::AlignVCenter);

    auto *cpu = new ThemedLabel(cpuText(process.cpuPercent), m_style.readingFont, m_style.textColor,
                                ThemedLabel::Wrap::Off, row);
    // A fixed width with right alignment lines the figures up from row to row, although each row
    // has its own layout.
    cpu->setFixedWidth(m_style.cpuColumnWidth);
    cpu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(cpu, 0, Qt::AlignVCenter);

    const QString memoryText = VitalsFormat::bytes(process.memoryBytes);
    auto *memory = new ThemedLabel(memoryText, m_style.readingFont, m_style.secondaryText, ThemedLabel::Wrap::Off, row);
    memory->setFixedWidth(m_style.memoryColumnWidth);
    memory->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(memory, 0, Qt::AlignVCenter);

    // Widgets have no settable value for assistive technology; the description carries it.
    row->setAccessibleName(process.name);
    // Spells the figures out for speech: 45.2 gives "45 percent CPU, " followed by the same memory
    // text the row shows.
    row->setAccessibleDescription(QString::asprintf("%.0f percent CPU, ", process.cpuPercent) + memoryText
                                  + QStringLiteral(" memory"));
    markSummarised(row, QAccessible::StaticText);
    return row;
}

} // namespace corbelan
