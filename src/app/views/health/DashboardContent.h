#pragma once

#include "compat/engine/MacModel.h"
#include "foundation/Tone.h"
#include "health/SensorInventory.h"
#include "health/SlowVitals.h"
#include "health/VitalsSample.h"
#include "system/HardwareProfile.h"
#include "views/health/instruments/ReadingRow.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// What the vitals dashboard shows, worked out from the health model's published state without
// drawing anything. Pure; main thread.
namespace DashboardContent {

// One gauge of the dial cluster.
struct Dial
{
    // Also the tail of the gauge's identifier.
    QString id;
    QString title;
    // None draws the dial without a needle.
    std::optional<double> fraction;
    QString value;
    QString unit;
    QString caption;
    Tone tone = Tone::Info;
    QString spoken;
    // Oldest first.
    QList<double> history;
    // None lets the history line scale itself.
    std::optional<double> ceiling;
    double floor = 0;

    bool operator==(const Dial &) const = default;
};

// The header's subtitle: the computer the readings are of, its macOS version, and how often the
// readings update. The readings are always of the computer Tessary runs on, whatever Mac is
// assessed: `thisMac` is its own reading, named `name`; neither when it was not read.
[[nodiscard]] QString subtitle(const std::optional<HardwareProfile> &thisMac, const std::optional<QString> &name);
// A Mac's name in the form the other screens give it, the catalog's: the catalog's name for its
// model identifier in display form; for a model the catalog does not list, the model name read,
// else the identifier.
[[nodiscard]] QString readName(const HardwareProfile &profile, const QList<MacModel> &catalog);

// The CPU and memory dials, the temperature or thermal dial, then the fan or graphics dial when
// there is one. `activeProcessors` names the cores while the sample has no per-core loads.
[[nodiscard]] QList<Dial> clusterDials(const std::optional<VitalsSample> &latest, const QList<VitalsSample> &history,
                                       const SensorInventory &inventory, qint64 activeProcessors);
// Readings of kind cpu in the sample; 0 without one.
[[nodiscard]] qsizetype cpuSensorCount(const std::optional<VitalsSample> &latest);

inline constexpr qreal kBreakpoint = 760;
inline constexpr qreal kContentWidthLimit = 1040;

// How the dashboard arranges itself at a width.
struct Layout
{
    bool compact = false;
    qreal dialSize = 132;
    // How many dials each row of the cluster holds.
    QList<qsizetype> dialRows;
    int panelColumns = 2;

    bool operator==(const Layout &) const = default;
};

[[nodiscard]] Layout layout(qreal width, qsizetype dialCount);

// The storage panel's startup-disk row and its used-space meter.
[[nodiscard]] ReadingRow::Content startupDiskRow(const StorageReading &disk);
struct DiskMeter
{
    double fraction = 0;
    // Drawn in the caution colour rather than the accent colour.
    bool caution = false;

    bool operator==(const DiskMeter &) const = default;
};
[[nodiscard]] DiskMeter diskMeter(const StorageReading &disk);

// The four activity rows: label, latest rate, history of the rate with absent rates skipped.
struct Activity
{
    QString label;
    std::optional<double> value;
    QList<double> history;

    bool operator==(const Activity &) const = default;
};
[[nodiscard]] QList<Activity> activities(const std::optional<VitalsSample> &latest, const QList<VitalsSample> &history);

inline constexpr qsizetype kMaximumSleepBlockers = 6;
// The blockers listed: at most six, in the list's order.
[[nodiscard]] QList<SleepBlocker> listedBlockers(const QList<SleepBlocker> &blockers);
// "Keeps display on" or "Prevents sleep", with its tone.
[[nodiscard]] QString blockerStatus(SleepBlocker::Kind kind);

// The battery panel's chip and rows; each row only when its field is present.
struct Chip
{
    QString title;
    Tone tone = Tone::Positive;

    bool operator==(const Chip &) const = default;
};
[[nodiscard]] Chip batteryChip(const BatteryReading &battery);
[[nodiscard]] QList<ReadingRow::Content> batteryRows(const BatteryReading &battery);

} // namespace DashboardContent

} // namespace corbelan
