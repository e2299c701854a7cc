/*
 * Fills three dashboard panels from readings handed in by the caller. StoragePanel and SleepPanel
 * empty their whole content layout and build it again on each call; BatteryPanel does so only with
 * an inner layout of rows, so its button and problem line last as long as the panel.
 * DashboardContent supplies the rows, the meter's fraction and the chip, and the code here turns
 * them into widgets. The panels hold the style by reference, and BatteryPanel the links as well,
 * so those objects must outlive them.
 */
#include "views/health/SlowReadingPanels.h"

#include "design/DesignAccessibility.h"
#include "design/QuietButton.h"
#include "design/StatusChip.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "health/VitalsFormat.h"
#include "views/common/ClearLayout.h"
#include "views/health/DashboardContent.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/ReadingRow.h"
#include "views/health/instruments/SegmentedMeter.h"
#include "views/health/instruments/Sparkline.h"
#include "views/health/instruments/UnavailableReading.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

constexpr int kDiskGroupSpacing = 6;
constexpr int kLabelColumn = 92;
constexpr int kValueColumn = 86;
constexpr int kActivityLineHeight = 18;
constexpr int kBlockerLineSpacing = 1;

// Lays out the label, the history line and the rate. The two outer columns have fixed widths and
// the line takes the rest, so lines and figures stay aligned from one row to the next.
QWidget *activityRow(const DashboardContent::Activity &activity, const HealthPanelStyle &style, QWidget *parent)
{
    auto *row = new QWidget(parent);
    // A label such as "Disk read" gives the object name "health-activity-disk-read".
    row->setObjectName(QStringLiteral("health-activity-") + activity.label.toLower().replace(u' ', u'-'));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::m);
    auto *label = new ThemedLabel(activity.label, style.bodyFont, style.secondaryText, ThemedLabel::Wrap::Off, row);
    label->setFixedWidth(kLabelColumn);
    layout->addWidget(label);
    auto *line = new Sparkline(Sparkline::Content{activity.history, std::nullopt, 0, Tone::Info, std::nullopt}, row);
    line->setFixedHeight(kActivityLineHeight);
    layout->addWidget(line, 1);
    // Formatted once, so the figure on screen and the one in the accessible description below
    // can't differ.
    const QString rate = VitalsFormat::rate(activity.value);
    auto *value = new ThemedLabel(rate, Instrument::reading(), style.textColor, ThemedLabel::Wrap::Off, row);
    value->setFixedWidth(kValueColumn);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value);
    // One element for assistive technology: the label and the rate.
    row->setAccessibleName(activity.label);
    row->setAccessibleDescription(rate);
    markSummarised(row, QAccessible::StaticText);
    return row;
}

QWidget *blockerRow(const SleepBlocker &blocker, const HealthPanelStyle &style, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("health-blocker-") + blocker.id());
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kBlockerLineSpacing);
    auto *line = new QHBoxLayout;
    line->setSpacing(Theme::Space::s);
    line->addWidget(
        new ThemedLabel(blocker.process, Theme::Font::bodyMedium(), style.textColor, ThemedLabel::Wrap::Off, row));
    line->addStretch(1);
    // A blocker of the display kind gets the quiet text colour; any other kind gets the caution
    // colour.
    const bool display = blocker.kind == SleepBlocker::Kind::Display;
    line->addWidget(new ThemedLabel(DashboardContent::blockerStatus(blocker.kind), style.noteFont,
                                    display ? style.secondaryText : Theme::Color::tone(Tone::Caution),
                                    ThemedLabel::Wrap::Off, row));
    column->addLayout(line);
    // An empty reason adds no label, which would otherwise leave a blank line and its spacing in
    // the row.
    if (!blocker.reason.isEmpty())
        column->addWidget(
            new ThemedLabel(blocker.reason, style.noteFont, style.secondaryText, ThemedLabel::Wrap::On, row));
    // One element for assistive technology: who, what it blocks and why.
    row->setAccessibleName(blocker.process + QStringLiteral(", ") + DashboardContent::blockerStatus(blocker.kind));
    row->setAccessibleDescription(blocker.reason);
    markSummarised(row, QAccessible::StaticText);
    return row;
}

} // namespace

StoragePanel::StoragePanel(QWidget *parent, const HealthPanelStyle &style)
    : InstrumentPanel(QStringLiteral("Storage & Network"), QStringLiteral("health-storage"), parent)
    , m_style(style)
{
    setReadings(std::nullopt, std::nullopt, {});
}

void StoragePanel::setReadings(const std::optional<SlowVitals> &slow, const std::optional<VitalsSample> &latest,
                               const QList<VitalsSample> &history)
{
    QVBoxLayout *content = contentLayout();
    clearLayout(content);
    // Both must be there: the slow readings may be missing, or present without a startup disk. In
    // either case the panel goes straight to the activity rows.
    if (slow && slow->startupDisk) {
        // An inner layout, so the gap between the row and its meter is set here and not by the
        // panel's own spacing.
        auto *group = new QVBoxLayout;
        group->setSpacing(kDiskGroupSpacing);
        group->addWidget(new ReadingRow(DashboardContent::startupDiskRow(*slow->startupDisk), this));
        const DashboardContent::DiskMeter meter = DashboardContent::diskMeter(*slow->startupDisk);
        auto *used = new SegmentedMeter(
            {{QStringLiteral("used"), meter.fraction, meter.caution ? Instrument::caution : Theme::Color::accent}},
            std::nullopt, this);
        used->setObjectName(QStringLiteral("health-disk-meter"));
        group->addWidget(used);
        content->addLayout(group);
    }
    for (const DashboardContent::Activity &activity : DashboardContent::activities(latest, history))
        content->addWidget(activityRow(activity, m_style, this));
}

SleepPanel::SleepPanel(QWidget *parent, const HealthPanelStyle &style)
    : InstrumentPanel(QStringLiteral("Sleep"), QStringLiteral("health-sleep"), parent)
    , m_style(style)
{
    // An explicit empty list, not nullopt: the panel starts with the sentence for no blockers
    // instead of the unavailable notice.
    setBlockers(QList<SleepBlocker>{});
}

void SleepPanel::setBlockers(const std::optional<QList<SleepBlocker>> &readBlockers)
{
    QVBoxLayout *content = contentLayout();
    clearLayout(content);
    // Tested before the dereference below. No value means the list could not be read, while an
    // empty list means it was read and held nothing, and each has its own message.
    if (!readBlockers) {
        content->addWidget(new UnavailableReading(
            QStringLiteral("Sleep blockers aren’t available"),
            QStringLiteral("The list of apps that keep this Mac awake could not be read, so Tessary can’t tell "
                           "whether anything is."),
            QStringLiteral("health-sleep-unavailable"), this));
        return;
    }
    const QList<SleepBlocker> &blockers = *readBlockers;
    if (blockers.isEmpty()) {
        content->addWidget(new ThemedLabel(QStringLiteral("Nothing is keeping this Mac awake right now."),
                                           m_style.bodyFont, m_style.secondaryText, ThemedLabel::Wrap::On, this));
        return;
    }
    for (const SleepBlocker &blocker : DashboardContent::listedBlockers(blockers))
        content->addWidget(blockerRow(blocker, m_style, this));
    content->addWidget(new ThemedLabel(
        QStringLiteral("Apps ask macOS to stay awake while they play media, download or run long tasks. If your Mac "
                       "won’t sleep, quit the app listed here."),
        m_style.noteFont, m_style.secondaryText, ThemedLabel::Wrap::On, this));
}

BatteryPanel::BatteryPanel(const HealthLinks &links, QWidget *parent, const HealthPanelStyle &style)
    : InstrumentPanel(QStringLiteral("Battery"), QStringLiteral("health-battery"), parent)
    , m_links(links)
    , m_style(style)
{
    QVBoxLayout *content = contentLayout();
    // The rows get a layout of their own so that setBattery() can clear them without touching the
    // button and the problem line added below.
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    // Copies the panel's spacing, so rows in the nested layout are set apart like content added
    // directly.
    m_rows->setSpacing(content->spacing());
    content->addLayout(m_rows);
    // Made before the button because the button's callback captures this pointer, but added to the
    // layout after it, so the message appears underneath.
    auto *problem =
        new ThemedLabel(QString(), m_style.noteFont, Theme::Color::tone(Tone::Caution), ThemedLabel::Wrap::On, this);
    problem->setObjectName(QStringLiteral("health-battery-problem"));
    problem->hide();
    // The button stays for the panel's life: a new reading never takes the focus from it.
    auto *button = new QuietButton(
        QStringLiteral("Open Battery Settings…"), QStringLiteral("health-open-battery"),
        [this, problem] {
            // Off macOS the settings do not exist; the panel says so rather than doing nothing.
            const QString text = m_links.openBatterySettings().problem.value_or(QString());
            problem->setText(text);
            // An attempt that reports no problem gives an empty text, which also hides the message
            // of an earlier one.
            problem->setVisible(!text.isEmpty());
        },
        this);
    content->addWidget(button, 0, Qt::AlignLeft);
    content->addWidget(problem);
}

// Replaces the chip and all the rows from one reading, so the two always agree. The constructor
// adds neither, so both first appear with the first call.
void BatteryPanel::setBattery(const BatteryReading &battery)
{
    const DashboardContent::Chip chip = DashboardContent::batteryChip(battery);
    setAccessory(new StatusChip(chip.title, chip.tone, this));
    clearLayout(m_rows);
    for (const ReadingRow::Content &row : DashboardContent::batteryRows(battery))
        m_rows->addWidget(new ReadingRow(row, this));
}

} // namespace corbelan
