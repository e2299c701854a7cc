/*
 * Describes what a recorded session shows within a stretch of time: which readings stood out and
 * which processes used the CPU or memory. For a mark, control runs from the time window to the
 * points inside it, then to clauses about their readings, then to the ranked contributors, and
 * finally to the sentences of one finding. Readings come from the session's points and
 * contributors from its process frames, so either can be empty while the other is not. The
 * selections hold pointers into the session, which must stay alive and unchanged while they are
 * used.
 */
#include "health/SessionFindings.h"

#include "health/SessionPointValues.h"
#include "health/ThermalProfile.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corbelan {

// Built on the first call and shared afterwards; the language makes that initialization happen
// once even with several threads. id() uses these raw names, so renaming one changes the ids of
// its findings.
const EnumTable<SessionFinding::Kind> &sessionFindingKindTable()
{
    static const EnumTable<SessionFinding::Kind> table{
        {SessionFinding::Kind::Marker, "marker"},
        {SessionFinding::Kind::Cpu, "cpu"},
        {SessionFinding::Kind::Memory, "memory"},
        {SessionFinding::Kind::Swap, "swap"},
        {SessionFinding::Kind::Throttling, "throttling"},
        {SessionFinding::Kind::ThermalState, "thermalState"},
        {SessionFinding::Kind::Heat, "heat"},
        {SessionFinding::Kind::Fans, "fans"},
        {SessionFinding::Kind::Disk, "disk"},
        {SessionFinding::Kind::RootPatches, "rootPatches"},
        {SessionFinding::Kind::Quiet, "quiet"},
    };
    return table;
}

// Two findings of the same kind with the same start get the same id.
QString SessionFinding::id() const
{
    return sessionFindingKindTable().toRaw(kind) + QLatin1Char('-') + shortestDecimal(start);
}

} // namespace corbelan

namespace corbelan::SessionAnalyzer {
namespace {

// Average CPU load, as a fraction, from which a mark lists contributors.
constexpr double kBusyMark = 0.6;
// Smallest share of the window's CPU work with which a process is named in the evidence.
constexpr double kLeadingShare = 0.25;
// Typed as qsizetype to match QList::size(), since std::min needs both arguments to have one type.
constexpr qsizetype kMarkContributors = 4;

// Both ends of the window are included. The pointers refer to elements of `session.processes`.
QList<const SessionProcessFrame *> framesIn(const PerformanceSession &session, const TimeWindow &window)
{
    QList<const SessionProcessFrame *> frames;
    for (const SessionProcessFrame &frame : session.processes) {
        if (window.start <= frame.t && frame.t <= window.end)
            frames.append(&frame);
    }
    return frames;
}

// Rounds half away from zero; values beyond the 64-bit range are held at its ends.
qint64 whole(double value)
{
    constexpr double kLimit = 9223372036854775808.0;
    // NaN would pass both range tests below and reach the integer conversion, which is undefined
    // for it.
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    // The upper test uses >= because 2^63 itself does not fit, while the lower one uses < because
    // -2^63 does.
    if (rounded >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (rounded < -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

QString seconds(qint64 count)
{
    return count == 1 ? QStringLiteral("1 second") : QString::number(count) + QStringLiteral(" seconds");
}

// Intel's hot limit for a mark: 5 °C under the rated junction limit, else 95 °C; none on Apple
// silicon.
std::optional<double> hotLimit(const ThermalProfile &profile)
{
    if (profile.architecture == ThermalProfile::Architecture::AppleSilicon)
        return std::nullopt;
    // A rated limit of 105 °C gives 100 °C.
    return profile.junctionLimitCelsius ? *profile.junctionLimitCelsius - 5 : 95.0;
}

// What the points around a mark show, one clause per reading the recording has, and whether any
// of it stands out (pressure, heat near the limit, a speed limit, busy graphics or disks).
struct MarkReadings
{
    QStringList clauses;
    std::optional<double> averageCPU;
    // Only ever raised: each reading may set it, and none clears what an earlier one found.
    bool notable = false;
    // Which of CPU, memory and temperature were read, in that order, for the sentence that calls
    // them ordinary: one never read is not vouched for.
    QStringList ordinary;
};

// Pressure and temperature use the highest value in the window, so a short peak is not averaged
// away. A high CPU average does not set `notable`; markerFinding() tests the average itself before
// it looks at that flag.
void addSystemReadings(const QList<const SessionPoint *> &points, const ThermalProfile &profile, MarkReadings &readings)
{
    readings.averageCPU = mean(valuesOf(points, [](const SessionPoint &p) { return p.cpu; }));
    if (readings.averageCPU) {
        readings.clauses.append(QStringLiteral("CPU averaged ") + percent(*readings.averageCPU));
        readings.ordinary.append(QStringLiteral("CPU"));
    }
    if (const auto pressure = largest(valuesOf(points, [](const SessionPoint &p) { return p.pressure; }))) {
        // A level with no matching pressure value is passed over: it adds no clause and is not
        // listed as ordinary.
        if (const auto level = memoryPressureFromRaw(static_cast<qint64>(*pressure))) {
            readings.clauses.append(QStringLiteral("memory pressure was ") + title(*level).toLower());
            readings.ordinary.append(QStringLiteral("memory"));
            readings.notable = readings.notable || *level != MemoryPressure::Normal;
        }
    }
    if (const auto hottest = largest(valuesOf(points, [](const SessionPoint &p) { return p.cpuCelsius; }))) {
        readings.clauses.append(QStringLiteral("the CPU reached ") + celsius(*hottest));
        readings.ordinary.append(QStringLiteral("temperature"));
        // Without a limit the temperature is still reported, but it cannot make the mark notable.
        const auto limit = hotLimit(profile);
        readings.notable = readings.notable || (limit && *hottest >= *limit);
    }
    const QList<double> limits = valuesOf(points, [](const SessionPoint &p) { return p.speedLimit; });
    if (!limits.isEmpty()) {
        const double lowest = *std::min_element(limits.cbegin(), limits.cend());
        // A limit that stayed at 100 adds no clause, since nothing was held back.
        if (lowest < 100) {
            readings.clauses.append(
                QStringLiteral("the CPU was limited to %1% speed").arg(static_cast<qint64>(lowest)));
            readings.notable = true;
        }
    }
}

void addDeviceReadings(const QList<const SessionPoint *> &points, MarkReadings &readings)
{
    const auto watts = mean(valuesOf(points, [](const SessionPoint &p) { return p.gpuWatts; }));
    const auto load = mean(valuesOf(points, [](const SessionPoint &p) { return p.gpu; }));
    // Power takes precedence over utilization, so at most one graphics clause appears: 35 W at 80%
    // load mentions only the watts, 20 W at 60% only the utilization, and 20 W at 30% neither.
    if (watts && *watts >= 30) {
        readings.clauses.append(QStringLiteral("the graphics processor drew about %1 W").arg(whole(*watts)));
        readings.notable = true;
    } else if (load && *load >= 0.5) {
        readings.clauses.append(QStringLiteral("the graphics processor averaged ") + percent(*load)
                                + QStringLiteral(" utilization"));
        readings.notable = true;
    }
    // Reads and writes are added per point before the peak is taken, so the figure is a rate
    // reached at one moment. Reads of 80 with writes of 10, followed by 10 and 70, peak at 90, not
    // at 150. A missing direction counts as zero.
    QList<double> diskSums;
    for (const SessionPoint *point : points)
        diskSums.append(point->diskRead.value_or(0) + point->diskWrite.value_or(0));
    if (const auto disk = largest(diskSums); disk && *disk >= SessionAnalyzer::heavyDiskRate) {
        // Capped before the conversion, because converting a double outside the integer's range is
        // undefined.
        const double capped = std::min(std::trunc(*disk), 9223372036854775807.0);
        readings.clauses.append(QStringLiteral("disks peaked at ") + bytes(static_cast<quint64>(capped))
                                + QStringLiteral("/s"));
        readings.notable = true;
    }
}

MarkReadings markReadings(const QList<const SessionPoint *> &points, const PerformanceSession &session)
{
    // A session that stored no profile is measured against the unknown-Intel one.
    const ThermalProfile &profile = session.context.profile ? *session.context.profile : ThermalProfile::unknownIntel();
    MarkReadings readings;
    addSystemReadings(points, profile, readings);
    addDeviceReadings(points, readings);
    return readings;
}

} // namespace

// Both ends are included and the order is kept. The result points into `points`, so never pass a
// temporary list.
QList<const SessionPoint *> pointsIn(const QList<SessionPoint> &points, const TimeWindow &window)
{
    QList<const SessionPoint *> inside;
    for (const SessionPoint &point : points) {
        if (window.start <= point.t && point.t <= window.end)
            inside.append(&point);
    }
    return inside;
}

// Adds up CPU use by process name over the frames in the window and ranks the names by their share
// of all CPU work there, including work that belongs to no listed process. Take two frames where A
// uses 60 and 20, the other measured apps 10 each and nothing is unattributed: the total is 100,
// so A gets a share of 0.8 and an average of 40, and the other apps get 0.2 and 10. Returns an
// empty list when no frame lies in the window.
QList<SessionContributor> contributors(const PerformanceSession &session, const TimeWindow &window, qint64 cores)
{
    Q_UNUSED(cores)
    const QList<const SessionProcessFrame *> frames = framesIn(session, window);
    if (frames.isEmpty())
        return {};
    QStringList names; // first-seen order keeps the result the same from run to run
    QHash<QString, double> cpu;
    QHash<QString, quint64> peak;
    double other = 0;
    double unattributed = 0;
    for (const SessionProcessFrame *frame : frames) {
        for (const ProcessActivity &process : frame->top) {
            // Has to come before the += below, which inserts the name and would make every process
            // look already seen.
            if (!cpu.contains(process.name))
                names.append(process.name);
            cpu[process.name] += process.cpuPercent;
            peak[process.name] = std::max(peak.value(process.name), process.memoryBytes);
        }
        other += frame->otherMeasuredCPUPercent.value_or(0);
        unattributed += frame->unattributedCPUPercent;
    }
    double total = unattributed + other;
    for (const QString &name : std::as_const(names))
        total += cpu.value(name);
    // Guards the divisions below; written as a negation so that a NaN total returns here as well.
    if (!(total > 0))
        return {};

    // Counts every frame in the window, including those a process is missing from: 80 in one of
    // four frames averages 20.
    const auto count = static_cast<double>(frames.size());
    QList<SessionContributor> rows;
    for (const QString &name : std::as_const(names)) {
        // Names under 1% are dropped without being added to another row, as are the aggregate rows
        // under 5%, so the shares can sum to less than 1.
        if (cpu.value(name) / total >= 0.01)
            rows.append({name, cpu.value(name) / total, cpu.value(name) / count, peak.value(name), false, false});
    }
    if (other / total >= 0.05)
        rows.append({otherAppsName(), other / total, other / count, 0, false, true});
    if (unattributed / total >= 0.05)
        rows.append({unmeasuredName(), unattributed / total, unattributed / count, 0, true, true});
    // Stable, so equal shares keep the order in which they were appended: names as first seen,
    // then the aggregates.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &left, const auto &right) { return left.cpuShare > right.cpuShare; });
    return rows;
}

// One frame reporting unmeasured processes is enough. A frame without that count is treated as
// zero, and a window without frames gives false.
bool processesWentUnmeasured(const PerformanceSession &session, const TimeWindow &window)
{
    const QList<const SessionProcessFrame *> frames = framesIn(session, window);
    return std::any_of(frames.cbegin(), frames.cend(),
                       [](const SessionProcessFrame *frame) { return frame->unmeasuredCount.value_or(0) > 0; });
}

// Memory of processes sharing a name is added within one frame, and the largest of these frame
// totals is kept. Two helpers with 300 and 200 MB in one frame give 500 MB, and a later frame with
// 400 MB leaves that unchanged. Adding across frames would count the same memory again for each
// frame.
QList<SessionContributor> memoryContributors(const PerformanceSession &session, const TimeWindow &window)
{
    QStringList names;
    QHash<QString, quint64> peak;
    for (const SessionProcessFrame *frame : framesIn(session, window)) {
        QHash<QString, quint64> totals;
        for (const ProcessActivity &process : frame->top) {
            if (!peak.contains(process.name)) {
                names.append(process.name);
                peak.insert(process.name, 0);
            }
            totals[process.name] += process.memoryBytes;
        }
        // The hash has no fixed order, but taking a maximum per name gives the same result in any
        // order.
        for (auto it = totals.cbegin(); it != totals.cend(); ++it)
            peak[it.key()] = std::max(peak.value(it.key()), it.value());
    }
    // The CPU fields stay zero here, and no name is dropped for being small.
    QList<SessionContributor> rows;
    for (const QString &name : std::as_const(names))
        rows.append({name, 0, 0, peak.value(name), false, false});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &left, const auto &right) { return left.peakMemoryBytes > right.peakMemoryBytes; });
    return rows;
}

// A side of zero is left out of the wording: 0 and 8 give "the 8 seconds after your mark", and two
// zeros give "the moment of your mark".
QString markWindow(qint64 before, qint64 after, const QString &mark)
{
    if (before > 0 && after > 0)
        return QStringLiteral("the ") + seconds(before) + QStringLiteral(" before and ") + seconds(after)
               + QStringLiteral(" after ") + mark;
    if (before > 0)
        return QStringLiteral("the ") + seconds(before) + QStringLiteral(" before ") + mark;
    if (after > 0)
        return QStringLiteral("the ") + seconds(after) + QStringLiteral(" after ") + mark;
    return QStringLiteral("the moment of ") + mark;
}

SessionFinding markerFinding(const SessionEvent &mark, const PerformanceSession &session)
{
    const TimeWindow window{mark.t - markerRadius, mark.t + markAfter};
    const QList<const SessionPoint *> points = pointsIn(session.points, window);
    const MarkReadings readings = markReadings(points, session);
    const QList<SessionContributor> rows = contributors(session, window, session.context.logicalCores);

    SessionFinding finding;
    finding.kind = SessionFinding::Kind::Marker;
    finding.level = HealthLevel::Info;
    finding.title = QStringLiteral("When you marked a slowdown");
    // The window is cut by the recording's own start and end; the sentences name what was used.
    const QString measured =
        markWindow(whole(std::clamp(mark.t, 0.0, markerRadius)),
                   whole(std::clamp(session.duration() - mark.t, 0.0, markAfter)), QStringLiteral("your mark"));
    finding.evidence =
        readings.clauses.isEmpty()
            ? QStringLiteral("Tessary didn’t record measurements around this moment.")
            : QStringLiteral("In ") + measured + QStringLiteral(", ") + list(readings.clauses) + QLatin1Char('.');
    // The full window is kept here, not the part cut to the recording, so for an early mark the
    // start can be negative. id() is built from this value.
    finding.start = window.start;
    finding.end = window.end;
    if (readings.averageCPU && *readings.averageCPU >= kBusyMark) {
        // The rows are sorted by share, so the first one that is not an aggregate is the largest
        // named process.
        const auto named = std::find_if(rows.cbegin(), rows.cend(), [](const auto &row) { return !row.isAggregate; });
        if (named != rows.cend() && named->cpuShare >= kLeadingShare)
            finding.evidence +=
                QLatin1Char(' ') + named->name
                + QStringLiteral(" was using the most CPU then — a candidate to check, not a confirmed cause.");
        // Attached even when no process was named above, so a busy mark still shows where the CPU
        // time went.
        finding.contributors = rows.first(std::min(rows.size(), kMarkContributors));
    } else if (!readings.clauses.isEmpty() && !readings.notable && !readings.ordinary.isEmpty()) {
        // The condition above ensures at least one entry, which makes read[0] valid. With memory
        // and temperature read, the sentence begins "Memory and temperature". A mark with anything
        // notable gets no such hint, since its readings were not ordinary.
        QString read = list(readings.ordinary);
        read[0] = read[0].toUpper();
        finding.nextSteps.append(read
                                 + QStringLiteral(" looked ordinary here, so the delay may come from the network, a "
                                                  "single app, or the disk."));
    }
    finding.why = QStringLiteral("Measurements from ") + measured + QLatin1Char('.');
    return finding;
}

} // namespace corbelan::SessionAnalyzer
