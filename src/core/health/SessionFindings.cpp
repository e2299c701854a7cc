#include "health/SessionFindings.h"

#include "health/SessionPointValues.h"
#include "health/ThermalProfile.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corbelan {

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

QString SessionFinding::id() const
{
    return sessionFindingKindTable().toRaw(kind) + QLatin1Char('-') + shortestDecimal(start);
}

} // namespace corbelan

namespace corbelan::SessionAnalyzer {
namespace {

// A disk peak that the mark's evidence mentions, bytes per second.
constexpr double kHeavyDiskRate = 40'000'000;
constexpr double kBusyMark = 0.6;
constexpr double kLeadingShare = 0.25;
constexpr qsizetype kMarkContributors = 4;
// How long after a mark its finding still looks, seconds.
constexpr double kMarkAfter = 10;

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
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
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
    return profile.junctionLimitCelsius ? *profile.junctionLimitCelsius - 5 : 95.0;
}

} // namespace

QList<const SessionPoint *> pointsIn(const QList<SessionPoint> &points, const TimeWindow &window)
{
    QList<const SessionPoint *> inside;
    for (const SessionPoint &point : points) {
        if (window.start <= point.t && point.t <= window.end)
            inside.append(&point);
    }
    return inside;
}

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
    if (!(total > 0))
        return {};

    const auto count = static_cast<double>(frames.size());
    QList<SessionContributor> rows;
    for (const QString &name : std::as_const(names)) {
        if (cpu.value(name) / total >= 0.01)
            rows.append({name, cpu.value(name) / total, cpu.value(name) / count, peak.value(name), false, false});
    }
    if (other / total >= 0.05)
        rows.append({otherAppsName(), other / total, other / count, 0, false, true});
    if (unattributed / total >= 0.05)
        rows.append({unmeasuredName(), unattributed / total, unattributed / count, 0, true, true});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &left, const auto &right) { return left.cpuShare > right.cpuShare; });
    return rows;
}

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
        for (auto it = totals.cbegin(); it != totals.cend(); ++it)
            peak[it.key()] = std::max(peak.value(it.key()), it.value());
    }
    QList<SessionContributor> rows;
    for (const QString &name : std::as_const(names))
        rows.append({name, 0, 0, peak.value(name), false, false});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &left, const auto &right) { return left.peakMemoryBytes > right.peakMemoryBytes; });
    return rows;
}

SessionFinding markerFinding(const SessionEvent &mark, const PerformanceSession &session)
{
    const TimeWindow window{mark.t - markerRadius, mark.t + kMarkAfter};
    const QList<const SessionPoint *> points = pointsIn(session.points, window);
    const ThermalProfile &profile = session.context.profile ? *session.context.profile : ThermalProfile::unknownIntel();

    QStringList clauses;
    bool notable = false;
    const std::optional<double> averageCPU = mean(valuesOf(points, [](const SessionPoint &p) { return p.cpu; }));
    if (averageCPU)
        clauses.append(QStringLiteral("CPU averaged ") + percent(*averageCPU));
    if (const auto pressure = largest(valuesOf(points, [](const SessionPoint &p) { return p.pressure; }))) {
        if (const auto level = memoryPressureFromRaw(static_cast<qint64>(*pressure))) {
            clauses.append(QStringLiteral("memory pressure was ") + title(*level).toLower());
            notable = notable || *level != MemoryPressure::Normal;
        }
    }
    if (const auto hottest = largest(valuesOf(points, [](const SessionPoint &p) { return p.cpuCelsius; }))) {
        clauses.append(QStringLiteral("the CPU reached ") + celsius(*hottest));
        const auto limit = hotLimit(profile);
        notable = notable || (limit && *hottest >= *limit);
    }
    const QList<double> limits = valuesOf(points, [](const SessionPoint &p) { return p.speedLimit; });
    if (!limits.isEmpty()) {
        const double lowest = *std::min_element(limits.cbegin(), limits.cend());
        if (lowest < 100) {
            clauses.append(QStringLiteral("the CPU was limited to %1% speed").arg(static_cast<qint64>(lowest)));
            notable = true;
        }
    }
    const auto watts = mean(valuesOf(points, [](const SessionPoint &p) { return p.gpuWatts; }));
    const auto load = mean(valuesOf(points, [](const SessionPoint &p) { return p.gpu; }));
    if (watts && *watts >= 30) {
        clauses.append(QStringLiteral("the graphics processor drew about %1 W").arg(whole(*watts)));
        notable = true;
    } else if (load && *load >= 0.5) {
        clauses.append(QStringLiteral("the graphics processor averaged ") + percent(*load)
                       + QStringLiteral(" utilization"));
        notable = true;
    }
    QList<double> diskSums;
    for (const SessionPoint *point : points)
        diskSums.append(point->diskRead.value_or(0) + point->diskWrite.value_or(0));
    if (const auto disk = largest(diskSums); disk && *disk >= kHeavyDiskRate) {
        const double capped = std::min(std::trunc(*disk), 9223372036854775807.0);
        clauses.append(QStringLiteral("disks peaked at ") + bytes(static_cast<quint64>(capped)) + QStringLiteral("/s"));
        notable = true;
    }

    const QList<SessionContributor> rows = contributors(session, window, session.context.logicalCores);
    SessionFinding finding;
    finding.kind = SessionFinding::Kind::Marker;
    finding.level = HealthLevel::Info;
    finding.title = QStringLiteral("When you marked a slowdown");
    // The window is cut by the recording's own start and end; the sentences name what was used.
    const qint64 before = whole(std::clamp(mark.t, 0.0, markerRadius));
    const qint64 after = whole(std::clamp(session.duration() - mark.t, 0.0, kMarkAfter));
    const QString opening = before > 0
                                ? QStringLiteral("In the ") + seconds(before) + QStringLiteral(" before your mark, ")
                                : QStringLiteral("In the ") + seconds(after) + QStringLiteral(" after your mark, ");
    finding.evidence = clauses.isEmpty() ? QStringLiteral("Tessary didn’t record measurements around this moment.")
                                         : opening + list(clauses) + QLatin1Char('.');
    finding.start = window.start;
    finding.end = window.end;
    if (averageCPU && *averageCPU >= kBusyMark) {
        const auto named = std::find_if(rows.cbegin(), rows.cend(), [](const auto &row) { return !row.isAggregate; });
        if (named != rows.cend() && named->cpuShare >= kLeadingShare)
            finding.evidence +=
                QLatin1Char(' ') + named->name
                + QStringLiteral(" was using the most CPU then — a candidate to check, not a confirmed cause.");
        finding.contributors = rows.first(std::min(rows.size(), kMarkContributors));
    } else if (!clauses.isEmpty() && !notable) {
        finding.nextSteps.append(
            QStringLiteral("CPU, memory and temperature looked ordinary here, so the delay may come "
                           "from the network, a single app, or the disk."));
    }
    QStringList spans;
    if (before > 0)
        spans.append(QStringLiteral("the ") + seconds(before) + QStringLiteral(" before your mark"));
    if (after > 0)
        spans.append(before > 0 ? seconds(after) + QStringLiteral(" after")
                                : QStringLiteral("the ") + seconds(after) + QStringLiteral(" after your mark"));
    finding.why = spans.isEmpty()
                      ? QStringLiteral("Measurements from the moment of your mark.")
                      : QStringLiteral("Measurements from ") + spans.join(QStringLiteral(" and ")) + QLatin1Char('.');
    return finding;
}

} // namespace corbelan::SessionAnalyzer
