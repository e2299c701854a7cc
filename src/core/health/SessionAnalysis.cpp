/*
 * Turns a recorded session into readable findings and a set of summary figures. analyze passes one
 * list through the append functions; those for CPU, memory and disk use windows to find stretches
 * of points that meet a condition, then write one finding for each stretch. The closing finding
 * depends on what the earlier calls left in the list, so it has to follow them, and the sort
 * follows that. The figures are worked out from the session alone and do not depend on the
 * findings.
 */
#include "health/SessionAnalysis.h"

#include "health/SessionPointValues.h"
#include "health/ThermalFindings.h"
#include "health/ThermalProfile.h"
#include "platform/SystemNames.h"

#include <algorithm>
#include <functional>

namespace corbelan::SessionAnalyzer {
namespace {

// Two qualifying points further apart than this belong to different runs, seconds.
constexpr double kRunGap = 4;
// Seconds that memory pressure must last. Points at 10, 12 and 14 span exactly 4 and qualify; a
// single point spans 0 and does not.
constexpr double kShortWindow = 4;
// Bytes, 1 GiB. Growth of exactly this much is reported.
constexpr quint64 kSwapGrowth = 1'073'741'824;
// Seconds; much longer than the memory window, so a short burst of copying makes no finding.
constexpr double kHeavyDiskWindow = 20;
constexpr qsizetype kFindingContributors = 5;
constexpr qsizetype kTopProcesses = 8;

QList<const SessionPoint *> allPoints(const PerformanceSession &session)
{
    // The pointers refer into the session's own list and hold as long as that list is neither
    // changed nor destroyed.
    QList<const SessionPoint *> points;
    points.reserve(session.points.size());
    for (const SessionPoint &point : session.points)
        points.append(&point);
    return points;
}

QList<SessionContributor> firstOf(const QList<SessionContributor> &rows, qsizetype count)
{
    // QList::first must not be asked for more rows than there are, hence the smaller of the two
    // counts.
    return rows.first(std::min(rows.size(), count));
}

double lastPointTime(const PerformanceSession &session)
{
    return session.points.isEmpty() ? 0.0 : session.points.constLast().t;
}

void appendCpuFindings(const PerformanceSession &session, QList<SessionFinding> &findings)
{
    // Marker times are gathered once, then compared with each busy window below.
    QList<double> marks;
    for (const SessionEvent &event : session.events) {
        if (event.kind == SessionEvent::Kind::Marker)
            marks.append(event.t);
    }
    // A point without a CPU reading does not qualify, but it does not end a run by itself either.
    const auto busy = [](const SessionPoint &p) { return p.cpu && *p.cpu >= busyCPU; };
    for (const TimeWindow &window : windows(session.points, minimumWindow, busy)) {
        const QList<const SessionPoint *> points = pointsIn(session.points, window);
        const double average = mean(valuesOf(points, [](const SessionPoint &p) { return p.cpu; })).value_or(0);
        const QList<SessionContributor> shares = contributors(session, window, session.context.logicalCores);
        // Points into `shares`, so that list must stay unchanged while `top` is in use. It is null
        // when there are no contributors; the evidence then ends after the average.
        const SessionContributor *top = shares.isEmpty() ? nullptr : &shares.first();

        SessionFinding finding;
        finding.kind = SessionFinding::Kind::Cpu;
        finding.title = QStringLiteral("Sustained CPU load");
        finding.evidence = QStringLiteral("CPU stayed at or above ") + percent(busyCPU) + QStringLiteral(" for ")
                           + duration(window.end - window.start) + QStringLiteral(", averaging ") + percent(average)
                           + QLatin1Char('.');
        // Only true while some processes could not be measured: with every one measured, the
        // rest is the system's own work, not processes hidden from Tessary.
        if (top && top->isUnattributed && processesWentUnmeasured(session, window))
            finding.evidence +=
                QStringLiteral(" Most of that work came from system or other users’ processes, which ")
                + SystemNames::current().system
                + QStringLiteral(" doesn’t let apps measure individually without administrator rights.");
        else if (top && !top->isAggregate)
            finding.evidence += QLatin1Char(' ') + top->name + QStringLiteral(" accounted for about ")
                                + percent(top->cpuShare) + QStringLiteral(" of it.");
        // An aggregate row is not one program that can be quit, so it gets the process viewer
        // advice instead, as does an empty list.
        if (top && !top->isAggregate) {
            finding.nextSteps = {QStringLiteral("If you don’t need ") + top->name
                                     + QStringLiteral(" right now, quit it and see whether the slowdown stops."),
                                 QStringLiteral("If it starts by itself, check Startup Items in Tessary Health.")};
        } else {
            finding.nextSteps = {QStringLiteral("Open ") + SystemNames::current().processViewerByCPU
                                 + QStringLiteral(" during the next slowdown to see system processes by name.")};
        }
        // A marker counts from markerRadius before the window to markAfter past its end, both
        // limits included. One is enough to raise the finding from Info to Investigate, since the
        // user flagged trouble around that time.
        const bool marked = std::any_of(marks.cbegin(), marks.cend(), [&](double t) {
            return window.start - markerRadius <= t && t <= window.end + markAfter;
        });
        finding.level = marked ? HealthLevel::Investigate : HealthLevel::Info;
        finding.start = window.start;
        finding.end = window.end;
        // The text above uses the first row of the full list; the finding stores at most five
        // rows.
        finding.contributors = firstOf(shares, kFindingContributors);
        finding.why = QStringLiteral("Measured CPU use. Shares come from processes Tessary can measure; the rest is "
                                     "shown as “")
                      + unmeasuredName() + QStringLiteral("”.");
        findings.append(finding);
    }
}

void appendMemoryFindings(const PerformanceSession &session, QList<SessionFinding> &findings)
{
    // Compares the raw pressure level: 2 or more belongs to a window, and 4 or more within it
    // counts as critical. A missing reading does not qualify.
    const auto pressed = [](const SessionPoint &p) { return p.pressure && *p.pressure >= 2; };
    for (const TimeWindow &window : windows(session.points, kShortWindow, pressed)) {
        const QList<const SessionPoint *> points = pointsIn(session.points, window);
        // One critical point decides for the whole window: levels 2, 2, 4, 2 give a critical
        // finding that covers all four points.
        const bool critical = std::any_of(points.cbegin(), points.cend(),
                                          [](const SessionPoint *p) { return p->pressure && *p->pressure >= 4; });
        const QList<SessionContributor> memory = memoryContributors(session, window);
        SessionFinding finding;
        finding.kind = SessionFinding::Kind::Memory;
        finding.level = critical ? HealthLevel::Limited : HealthLevel::Investigate;
        finding.title = QStringLiteral("Memory pressure");
        // The pressure is the running system's own reading.
        const QString &system = SystemNames::current().system;
        finding.evidence =
            system + QStringLiteral(" reported ") + (critical ? QStringLiteral("critical") : QStringLiteral("elevated"))
            + QStringLiteral(" memory pressure for ") + duration(window.end - window.start) + QLatin1Char('.');
        // Without a measured process the sentence is left out, and the finding rests on the
        // pressure level alone.
        if (!memory.isEmpty())
            finding.evidence += QStringLiteral(" The largest measured process was ") + memory.first().name
                                + QStringLiteral(" at ") + bytes(memory.first().peakMemoryBytes) + QLatin1Char('.');
        finding.start = window.start;
        finding.end = window.end;
        finding.contributors = firstOf(memory, kFindingContributors);
        finding.nextSteps = {QStringLiteral("Quit apps or browser tabs you aren’t using; memory pressure, not “memory "
                                            "used,” is what slows a Mac."),
                             QStringLiteral("If this happens with only a few apps open, this Mac may simply need more "
                                            "memory than it has for this workload.")};
        finding.why = QStringLiteral("Reported by ") + system + QStringLiteral(" (memory pressure level).");
        findings.append(finding);
    }
}

void appendSwapFinding(const PerformanceSession &session, QList<SessionFinding> &findings)
{
    // Points without a swap reading are skipped, so the comparison is between the earliest and
    // latest readings there are, which need not be the session's first and last points.
    QList<quint64> swaps;
    for (const SessionPoint &point : session.points) {
        if (point.swap)
            swaps.append(*point.swap);
    }
    // The values are unsigned, so the test for growth must come before the subtraction, which
    // would wrap to a huge number if swap had shrunk. Only the two ends count: a rise from 1 GiB
    // to 3 GiB that falls back to 1 GiB is not reported.
    if (swaps.isEmpty() || !(swaps.last() > swaps.first()) || swaps.last() - swaps.first() < kSwapGrowth)
        return;
    // At least one swap reading exists here, so the session has points and constFirst and
    // constLast may be called.
    findings.append({SessionFinding::Kind::Swap,
                     HealthLevel::Info,
                     QStringLiteral("Swap grew"),
                     QStringLiteral("Swap use grew from ") + bytes(swaps.first()) + QStringLiteral(" to ")
                         + bytes(swaps.last()) + QStringLiteral(" during the session, so ")
                         + SystemNames::current().system + QStringLiteral(" was moving memory to disk."),
                     session.points.constFirst().t,
                     session.points.constLast().t,
                     {},
                     {QStringLiteral("Swapping is slower on older drives; reducing open apps lowers it. A restart "
                                     "clears swap that has piled up.")},
                     QStringLiteral("Measured swap file size.")});
}

void appendDiskFindings(const PerformanceSession &session, QList<SessionFinding> &findings)
{
    // A missing read or write rate counts as 0, so either one alone can reach the limit.
    const auto heavy = [](const SessionPoint &p) {
        return p.diskRead.value_or(0) + p.diskWrite.value_or(0) >= SessionAnalyzer::heavyDiskRate;
    };
    for (const TimeWindow &window : windows(session.points, kHeavyDiskWindow, heavy)) {
        // The 40 MB/s in the text is written out and does not follow heavyDiskRate; change the two
        // together.
        findings.append({SessionFinding::Kind::Disk,
                         HealthLevel::Info,
                         QStringLiteral("Heavy disk activity"),
                         QStringLiteral("Disks moved more than 40 MB/s for ") + duration(window.end - window.start)
                             + QStringLiteral(". On a hard drive or an older SSD this alone can make a Mac feel slow."),
                         window.start,
                         window.end,
                         {},
                         {QStringLiteral("Spotlight indexing, Time Machine and software updates are common sources "
                                         "after an upgrade; they settle once finished.")},
                         QStringLiteral("Measured disk throughput.")});
    }
}

void appendRootPatchFinding(const PerformanceSession &session, QList<SessionFinding> &findings)
{
    // Three states: unknown and matching both return here, and only a recorded mismatch goes on.
    if (!session.context.rootPatchesMatch || *session.context.rootPatchesMatch)
        return;
    // Spans the session from 0 to its last point, because the mismatch comes from the session's
    // context and not from a stretch of points.
    findings.append(
        {SessionFinding::Kind::RootPatches,
         HealthLevel::Investigate,
         QStringLiteral("OCLP root patches don’t match this macOS build"),
         QStringLiteral("OpenCore Legacy Patcher’s record says its root patches were applied to a different "
                        "macOS build than the one running. On Macs that need them, missing graphics patches "
                        "make the interface slow and the CPU busy."),
         0,
         lastPointTime(session),
         {},
         {QStringLiteral("Open OpenCore Legacy Patcher and run Post-Install Root Patch, then restart.")},
         QStringLiteral("From OCLP’s own root-patch record compared with the running macOS build.")});
}

// What a quiet session shows, vouching only for the readings it holds: a recording without
// temperatures says nothing about heat.
QString quietEvidence(const PerformanceSession &session)
{
    // One point with the reading is enough for the whole session to count as holding it.
    const auto holds = [&session](const std::function<bool(const SessionPoint &)> &read) {
        return std::any_of(session.points.cbegin(), session.points.cend(), read);
    };
    // Each row has two wordings: `calm` names the trouble that can be ruled out when the reading
    // exists, `reading` names what is absent when it does not. For heat, a CPU or a GPU
    // temperature will do.
    const struct
    {
        bool read;
        const char *calm;
        const char *reading;
    } kinds[] = {
        {holds([](const SessionPoint &p) { return p.cpu.has_value(); }), "sustained CPU load", "CPU"},
        {holds([](const SessionPoint &p) { return p.pressure.has_value(); }), "memory pressure", "memory-pressure"},
        {holds([](const SessionPoint &p) { return p.speedLimit.has_value(); }), "speed limit", "speed-limit"},
        {holds([](const SessionPoint &p) { return p.cpuCelsius || p.gpuCelsius; }), "unusual heat", "temperature"},
    };
    QStringList calm;
    QStringList missing;
    // With CPU and pressure recorded but no speed limit or temperature, `calm` gets the first two
    // phrases and `missing` the last two names.
    for (const auto &kind : kinds)
        (kind.read ? calm : missing) << QString::fromUtf8(kind.read ? kind.calm : kind.reading);
    // With no readings at all, nothing can be ruled out, so the text says that instead of
    // reporting calm.
    if (calm.isEmpty())
        return QStringLiteral("This session holds no ") + alternatives(missing)
               + QStringLiteral(" readings, so Tessary had nothing to judge it by.");
    QString evidence = QStringLiteral("No ") + alternatives(calm) + QStringLiteral(" was recorded in this session");
    if (!missing.isEmpty())
        evidence += QStringLiteral("; it holds no ") + alternatives(missing) + QStringLiteral(" readings");
    return evidence
           + QStringLiteral(". If the slowdown happened, it may be outside what Tessary can measure (network "
                            "services, a specific app’s own delays, or system processes).");
}

void appendClosingFinding(const PerformanceSession &session, QList<SessionFinding> &findings)
{
    // Markers are the user's own notes, not something the analysis found, so a session with
    // nothing but markers still gets a closing finding. Any other kind suppresses it.
    if (std::any_of(findings.cbegin(), findings.cend(),
                    [](const SessionFinding &f) { return f.kind != SessionFinding::Kind::Marker; }))
        return;
    SessionFinding finding;
    finding.kind = SessionFinding::Kind::Quiet;
    finding.level = HealthLevel::Info;
    finding.end = lastPointTime(session);
    // A short recording is called short instead of quiet, because sustained load could not have
    // shown in it. One that did yield a finding has already returned above.
    if (session.duration() < minimumUsefulDuration) {
        finding.title = QStringLiteral("Too short to tell");
        finding.evidence = QStringLiteral("This recording is ") + duration(session.duration())
                           + QStringLiteral(" long — too short to show sustained load, heat or speed limits. Record "
                                            "for at least a minute while the problem happens.");
    } else {
        finding.title = QStringLiteral("Nothing stood out");
        finding.evidence = quietEvidence(session);
    }
    findings.append(finding);
}

void order(QList<SessionFinding> &findings)
{
    // Markers come first, then higher levels, then earlier starts. The sort is stable, so findings
    // equal in all three keep the order in which analyze appended them, CPU before memory for
    // example.
    std::stable_sort(findings.begin(), findings.end(), [](const SessionFinding &a, const SessionFinding &b) {
        const int groupA = a.kind == SessionFinding::Kind::Marker ? 0 : 1;
        const int groupB = b.kind == SessionFinding::Kind::Marker ? 0 : 1;
        if (groupA != groupB)
            return groupA < groupB;
        // Relies on the order of the HealthLevel enumerators: the one declared with the larger
        // value is listed first.
        if (a.level != b.level)
            return a.level > b.level;
        return a.start < b.start;
    });
}

void fillFigures(const PerformanceSession &session, SessionAnalysis &analysis)
{
    const QList<const SessionPoint *> points = allPoints(session);
    const QList<double> loads = valuesOf(points, [](const SessionPoint &p) { return p.cpu; });
    // An empty list has to be caught first, because max_element would return the end iterator,
    // which must not be dereferenced. The figure then stays unset instead of showing 0.
    const auto largest = [](const QList<double> &values) -> std::optional<double> {
        if (values.isEmpty())
            return std::nullopt;
        return *std::max_element(values.cbegin(), values.cend());
    };
    analysis.averageCPU = mean(loads);
    analysis.peakCPU = largest(loads);
    analysis.peakCPUCelsius = largest(valuesOf(points, [](const SessionPoint &p) { return p.cpuCelsius; }));
    analysis.peakFanRPM = largest(valuesOf(points, [](const SessionPoint &p) { return p.fanRPM; }));
    // Keeps the lowest limit seen: 100, 70, 85 gives 70. With no reading at all it stays unset.
    for (const SessionPoint &point : session.points) {
        if (point.speedLimit && (!analysis.minimumSpeedLimit || *point.speedLimit < *analysis.minimumSpeedLimit))
            analysis.minimumSpeedLimit = point.speedLimit;
    }
    // The raw levels are compared as numbers, and the highest is converted once at the end.
    std::optional<qint64> worst;
    for (const SessionPoint &point : session.points) {
        if (point.pressure && (!worst || *point.pressure > *worst))
            worst = point.pressure;
    }
    if (worst)
        analysis.worstPressure = memoryPressureFromRaw(*worst);
    // An empty session gets a default window, since constFirst and constLast need at least one
    // point.
    const TimeWindow whole = session.points.isEmpty()
                                 ? TimeWindow{}
                                 : TimeWindow{session.points.constFirst().t, session.points.constLast().t};
    // The same calculation as for a CPU finding, but over the whole recording, so a process that
    // led one busy window may rank lower here.
    analysis.topProcesses = firstOf(contributors(session, whole, session.context.logicalCores), kTopProcesses);
}

} // namespace

QList<TimeWindow> windows(const QList<SessionPoint> &points, double minimum,
                          const std::function<bool(const SessionPoint &)> &condition)
{
    // Points must be in time order. A run's length is the time from its first to its last
    // qualifying point. With a minimum of 4 and qualifying points at 0, 2, 4 and 10, the run from
    // 0 to 4 is kept; 10 is 6 seconds later, starts a new run of length 0 and is dropped.
    QList<TimeWindow> result;
    std::optional<TimeWindow> run;
    // Keeps the current run if it is long enough and clears it either way; does nothing when there
    // is none, as before the first qualifying point.
    const auto close = [&] {
        if (run && run->end - run->start >= minimum)
            result.append(*run);
        run.reset();
    };
    for (const SessionPoint &point : points) {
        // A failing point is passed over without closing the run, so a brief dip does not split a
        // window; the time between qualifying points decides that.
        if (!condition(point))
            continue;
        // The gap is measured from the run's latest point, not its start, so a run can grow to any
        // length.
        if (run && point.t - run->end <= kRunGap) {
            run->end = point.t;
            continue;
        }
        close();
        run = TimeWindow{point.t, point.t};
    }
    // No later point closes the final run, so without this call a condition that lasts to the end
    // of the recording would be lost.
    close();
    return result;
}

SessionAnalysis analyze(const PerformanceSession &session)
{
    // A session recorded without a profile is judged by the unknownIntel one, so the thermal step
    // still runs.
    const ThermalProfile &profile = session.context.profile ? *session.context.profile : ThermalProfile::unknownIntel();
    SessionAnalysis analysis;
    for (const SessionEvent &event : session.events) {
        if (event.kind == SessionEvent::Kind::Marker)
            analysis.findings.append(markerFinding(event, session));
    }
    appendCpuFindings(session, analysis.findings);
    appendMemoryFindings(session, analysis.findings);
    appendSwapFinding(session, analysis.findings);
    appendThermalFindings(session, profile, analysis.findings);
    appendDiskFindings(session, analysis.findings);
    appendRootPatchFinding(session, analysis.findings);
    appendClosingFinding(session, analysis.findings);
    order(analysis.findings);
    fillFigures(session, analysis);
    return analysis;
}

} // namespace corbelan::SessionAnalyzer
