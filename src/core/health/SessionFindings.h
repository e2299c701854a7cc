#pragma once

#include "health/HealthLevel.h"
#include "health/PerformanceSession.h"
#include "health/SessionAnalyzerWording.h"
#include "health/VitalsSample.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// A process, or one of the two aggregate rows, and its part of a window's work.
struct SessionContributor
{
    QString name;
    // Part of all CPU work measured in the window, 0 to 1.
    double cpuShare = 0;
    // Percent of one core, averaged over the window's process frames.
    double averageCPUPercent = 0;
    quint64 peakMemoryBytes = 0;
    // Only the "System & other users" row.
    bool isUnattributed = false;
    bool isAggregate = false;

    bool operator==(const SessionContributor &) const = default;
};

// One stretch of a recording explained: window in seconds on the session's time axis (a mark's
// window may start before 0).
struct SessionFinding
{
    enum class Kind { Marker, Cpu, Memory, Swap, Throttling, ThermalState, Heat, Fans, Disk, RootPatches, Quiet };

    Kind kind = Kind::Quiet;
    HealthLevel level = HealthLevel::Info;
    QString title;
    QString evidence;
    double start = 0;
    double end = 0;
    QList<SessionContributor> contributors;
    QStringList nextSteps;
    std::optional<QString> why;

    bool operator==(const SessionFinding &) const = default;

    // "<kind>-<start>", start in its shortest exact decimal form: "cpu-12.0", "marker--18.0".
    [[nodiscard]] QString id() const;
};

[[nodiscard]] const EnumTable<SessionFinding::Kind> &sessionFindingKindTable();

struct SessionAnalysis
{
    QList<SessionFinding> findings;
    std::optional<double> averageCPU;
    std::optional<double> peakCPU;
    std::optional<double> peakCPUCelsius;
    std::optional<double> peakFanRPM;
    std::optional<qint64> minimumSpeedLimit;
    std::optional<MemoryPressure> worstPressure;
    QList<SessionContributor> topProcesses;

    bool operator==(const SessionAnalysis &) const = default;
};

// A closed range of seconds on a session's time axis; a point at either end lies inside.
struct TimeWindow
{
    double start = 0;
    double end = 0;

    bool operator==(const TimeWindow &) const = default;
};

} // namespace corbelan

// The analysis's building blocks. Pure functions of their arguments: no clock, file or setting.
namespace corbelan::SessionAnalyzer {

// A point counts as busy from this CPU load.
inline constexpr double busyCPU = 0.75;
// Shortest window of sustained load or heat, seconds.
inline constexpr double minimumWindow = 10;
// How long before a finding a mark still counts, and how far before a mark its finding looks,
// seconds.
inline constexpr double markerRadius = 30;
// How far after a mark its finding looks, seconds.
inline constexpr double markAfter = 10;
// Recordings shorter than this are too short to tell, seconds.
inline constexpr double minimumUsefulDuration = 30;
// Disk traffic (read and write together) counted as heavy, bytes per second.
inline constexpr double heavyDiskRate = 40'000'000;

// The processes' shares of all CPU work in the window's process frames, with the aggregate rows
// "Other apps" (5 % or more) and "System & other users" (5 % or more); names under 1 % get no
// row. Largest share first; equal shares keep named rows ahead of the aggregates. `cores` does
// not change the result: averages stay in percent of one core.
[[nodiscard]] QList<SessionContributor> contributors(const PerformanceSession &session, const TimeWindow &window,
                                                     qint64 cores);
// Whether a process frame in the window counted running processes it could not measure. Older
// recordings did not keep the count; they answer false.
[[nodiscard]] bool processesWentUnmeasured(const PerformanceSession &session, const TimeWindow &window);
// Each name's largest total memory within one frame of the window, largest first.
[[nodiscard]] QList<SessionContributor> memoryContributors(const PerformanceSession &session, const TimeWindow &window);
// What the recording shows in the 30 s before and 10 s after the user's mark (only its t is read).
[[nodiscard]] SessionFinding markerFinding(const SessionEvent &mark, const PerformanceSession &session);
// The stretch around a mark that its finding measures, in the one wording the finding, its
// explanation and the recording card share: "the 24 seconds before and 10 seconds after your
// mark", "the 10 seconds after each mark"; "the moment of your mark" when both are 0. `mark`
// names the mark.
[[nodiscard]] QString markWindow(qint64 before, qint64 after, const QString &mark);

// The points of `points` that lie in `window`, in stored order.
[[nodiscard]] QList<const SessionPoint *> pointsIn(const QList<SessionPoint> &points, const TimeWindow &window);

} // namespace corbelan::SessionAnalyzer
