/*
 * Turns the points of a recorded session into findings about speed limits, thermal state, heat and
 * fan surges. The first three work alike: a predicate marks the qualifying points, windows() turns
 * them into time windows, and pointsIn() fetches the points of each window, from which the
 * evidence is worded. The fan finding rests instead on the single surge that fanSurge() picks. The
 * append functions keep no state and only add to the caller's list, so the order of calls in
 * appendThermalFindings() is the order of the findings.
 */
#include "health/ThermalFindings.h"

#include "health/SessionAnalysis.h"
#include "health/SessionPointValues.h"
#include "health/ThermalProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corbelan::SessionAnalyzer {
namespace {

// Shortest speed-limit and thermal-state window, seconds.
constexpr double kShortWindow = 4;
// Seconds before a sample in which fanSurge() looks for the slowest speed to compare it with.
constexpr double kFanLookBack = 30;
// Seconds before a surge that count towards its load and contributors. The evidence text in
// appendFanFinding() spells out "20 seconds", so the two must change together.
constexpr double kFanContext = 20;
constexpr qsizetype kThermalContributors = 3;

// The fraction dropped; speeds beyond the 64-bit range (a hand-edited file) are held at its ends.
qint64 truncated(double value)
{
    // This is 2^63, which a double holds exactly, while the largest qint64, 2^63 - 1, has no exact
    // double. Hence the upper test is >= and the lower one <: -2^63 itself still fits.
    constexpr double kLimit = 9223372036854775808.0;
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    const double cut = std::trunc(value);
    if (cut >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (cut < -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(cut);
}

// Halves go away from zero, so 34.5 becomes 35. The range and NaN handling is left to truncated().
qint64 rounded(double value)
{
    return truncated(std::round(value));
}

QList<SessionContributor> firstOf(const QList<SessionContributor> &rows, qsizetype count)
{
    // first() must not be asked for more rows than there are; with the minimum, a list of two
    // comes back whole when three are wanted.
    return rows.first(std::min(rows.size(), count));
}

// Adds one finding per window of limited speed. The average CPU load picks the advice, and the
// peak temperature picks the reason given.
void appendSpeedLimitFindings(const PerformanceSession &session, const ThermalProfile &profile,
                              QList<SessionFinding> &findings)
{
    // A point without a speed limit reading does not count as limited, and neither does one at 100
    // percent.
    const auto limited = [](const SessionPoint &p) { return p.speedLimit && *p.speedLimit <= 99; };
    for (const TimeWindow &window : windows(session.points, kShortWindow, limited)) {
        const QList<const SessionPoint *> points = pointsIn(session.points, window);
        const QList<double> limits = valuesOf(points, [](const SessionPoint &p) { return p.speedLimit; });
        // Dereferencing the result needs at least one value in the list. The predicate accepts
        // only points that have a speed limit, so a window built from them supplies one.
        const qint64 lowest = static_cast<qint64>(*std::min_element(limits.cbegin(), limits.cend()));
        const auto hottest = largest(valuesOf(points, [](const SessionPoint &p) { return p.cpuCelsius; }));
        // Load is a fraction from 0 to 1. Without an average it is taken as 0, which leads to the
        // advice for light load below.
        const double average = mean(valuesOf(points, [](const SessionPoint &p) { return p.cpu; })).value_or(0);
        const auto fans = largest(valuesOf(points, [](const SessionPoint &p) { return p.fanFraction; }));

        QString evidence = QStringLiteral("macOS limited the CPU to as low as %1% of its speed for ").arg(lowest)
                           + duration(window.end - window.start) + QStringLiteral(", while the CPU averaged ")
                           + percent(average) + QStringLiteral(" busy.");
        if (hottest)
            evidence += QStringLiteral(" The hottest core reached ") + celsius(*hottest) + QLatin1Char('.');
        // The conditional spans the whole sum, so the percentage belongs to the second branch
        // only. A fraction of 0.95 gives the "near their maximum" sentence, while exactly 0.9 is
        // still given as a percentage.
        if (fans)
            evidence += *fans > 0.9 ? QStringLiteral(" The fans were near their maximum.")
                                    : QStringLiteral(" The fans were at about ") + percent(*fans)
                                          + QStringLiteral(" of their range.");
        evidence += gpuEvidence(points);

        QStringList nextSteps;
        if (average >= 0.5) {
            nextSteps.append(QStringLiteral("During sustained heavy work this is how the Mac stays within its cooling: "
                                            "tasks take longer, nothing is damaged. Keeping the vents clear and the "
                                            "room cool helps."));
        } else {
            nextSteps.append(QStringLiteral("Speed limits at light load are worth a look. Check whether a "
                                            "graphics-heavy app or several displays were in use, and that the vents "
                                            "aren’t blocked."));
            nextSteps.append(
                QStringLiteral("If it keeps happening, run Apple Diagnostics or have the Mac checked; dust "
                               "or worn thermal paste are possibilities, not established causes."));
        }
        // An unknown battery state counts as no battery, so the hint appears only when a battery
        // is known to exist.
        if (profile.hasBattery.value_or(false))
            nextSteps.append(QStringLiteral("On battery, a laptop can also limit speed to manage power; compare a "
                                            "recording on the power adapter."));

        const auto working = profile.workingLimitCelsius();
        // With a limit of 100 °C, a peak of 92 °C or more is put down to heat. A missing
        // temperature counts as 0 and a profile without a working limit fails the first test, so
        // both get the neutral reason. The margin is wider than the 5 °C of appendHeatFindings(),
        // so a peak of 93 °C is named as the reason here without causing a heat finding there.
        const bool heat = working && hottest.value_or(0) >= *working - 8;
        const QString reason =
            heat ? QStringLiteral("Temperatures near the processor’s limit make heat the likely reason.")
                 : QStringLiteral("macOS doesn’t say why; heat or power are the usual reasons.");
        // The values are matched to the members by position. The empty braces stand where the fan
        // finding passes its contributors; a speed-limit finding names none.
        findings.append({SessionFinding::Kind::Throttling,
                         HealthLevel::Limited,
                         QStringLiteral("CPU speed was limited"),
                         evidence,
                         window.start,
                         window.end,
                         {},
                         nextSteps,
                         QStringLiteral("The speed limit is reported by macOS. ") + reason});
    }
}

void appendThermalStateFindings(const PerformanceSession &session, QList<SessionFinding> &findings)
{
    // The state is compared as a number: 2 is worded as serious, 3 and above as critical.
    const auto serious = [](const SessionPoint &p) { return p.thermal && *p.thermal >= 2; };
    for (const TimeWindow &window : windows(session.points, kShortWindow, serious)) {
        const QList<const SessionPoint *> points = pointsIn(session.points, window);
        // A single critical point decides the wording and level of the whole window: states 2, 3,
        // 2 give one Urgent finding, not three findings.
        const bool critical = std::any_of(points.cbegin(), points.cend(),
                                          [](const SessionPoint *p) { return p->thermal && *p->thermal >= 3; });
        const QString word = critical ? QStringLiteral("critical") : QStringLiteral("serious");
        SessionFinding finding;
        finding.kind = SessionFinding::Kind::ThermalState;
        finding.level = critical ? HealthLevel::Urgent : HealthLevel::Limited;
        // Recordings that kept no source were made from macOS's own state.
        const bool kernel = session.context.thermalSource == ThermalSource::KernelThermalZones;
        // Everything but the kernel's zones is treated as MacOS here, so the title names the same
        // reporter as the evidence and the reason, which both test `kernel`.
        const ThermalSource source = kernel ? ThermalSource::KernelThermalZones : ThermalSource::MacOS;
        finding.title =
            sentenceSubject(source) + QStringLiteral(" reported a ") + word + QStringLiteral(" thermal state");
        finding.evidence = QStringLiteral("For ") + duration(window.end - window.start)
                           + (kernel ? QStringLiteral(" the kernel’s thermal zones rated the thermal state as ") + word
                                           + QStringLiteral(", when the kernel slows the processor to cool it.")
                                     : QStringLiteral(" macOS reported its thermal state as ") + word
                                           + QStringLiteral(", when it reduces performance to cool down."));
        finding.start = window.start;
        finding.end = window.end;
        finding.nextSteps.append(critical
                                     ? QStringLiteral("Stop heavy tasks and let the Mac cool. If this happens again "
                                                      "at light load, run Apple Diagnostics or have the Mac checked.")
                                     : QStringLiteral("Let the Mac cool, check the vents, and reduce sustained load. "
                                                      "If it happens at light load, run Apple Diagnostics."));
        finding.why = kernel ? QStringLiteral("Reported by the kernel’s thermal zones (system thermal state).")
                             : QStringLiteral("Reported by macOS (system thermal state).");
        findings.append(finding);
    }
}

void appendHeatFindings(const PerformanceSession &session, const ThermalProfile &profile,
                        QList<SessionFinding> &findings)
{
    // A profile without a working limit, as on Apple silicon, gets no heat findings, because there
    // is nothing to measure against.
    const auto limit = profile.workingLimitCelsius();
    if (!limit)
        return;
    // limitSentence() is absent only for the architecture that also has no limit, so past the
    // return above the empty fallback is not taken. The sentence has no full stop because it is
    // continued with a comma in one place below and closed in another.
    const QString sentence = profile.limitSentence().value_or(QString());
    // A limit of 100 °C makes 95 °C and above count as hot. The evidence text repeats the 5 °C, so
    // both must change together.
    const double threshold = *limit - 5;
    const auto hot = [threshold](const SessionPoint &p) { return p.cpuCelsius && *p.cpuCelsius >= threshold; };
    for (const TimeWindow &window : windows(session.points, minimumWindow, hot)) {
        const QList<const SessionPoint *> points = pointsIn(session.points, window);
        const double peak = largest(valuesOf(points, [](const SessionPoint &p) { return p.cpuCelsius; })).value_or(0);
        const double average = mean(valuesOf(points, [](const SessionPoint &p) { return p.cpu; })).value_or(0);
        SessionFinding finding;
        finding.kind = SessionFinding::Kind::Heat;
        finding.evidence = QStringLiteral("The hottest core stayed within 5 °C of the limit for ")
                           + duration(window.end - window.start) + QStringLiteral(", peaking at ") + celsius(peak)
                           + QStringLiteral(", while the CPU averaged ") + percent(average) + QStringLiteral(" busy.")
                           + gpuEvidence(points);
        // The same heat is judged by the load beside it: at an average of 0.7 it is expected and
        // only informative, at 0.2 it is worth investigating. A window without load readings falls
        // on the second side.
        if (average >= 0.5) {
            finding.level = HealthLevel::Info;
            finding.title = QStringLiteral("CPU ran near its temperature limit under load");
            finding.nextSteps.append(QStringLiteral("Expected during heavy work: ") + sentence
                                     + QStringLiteral(", and the processor slows itself rather than exceed it."));
        } else {
            finding.level = HealthLevel::Investigate;
            finding.title = QStringLiteral("CPU was hot at light load");
            finding.nextSteps.append(QStringLiteral("The CPU and GPU share the Mac’s cooling, so graphics work and "
                                                    "several displays can keep the CPU hot at light load. Try a "
                                                    "recording with external displays disconnected to compare."));
            finding.nextSteps.append(QStringLiteral("If it stays this hot when idle, a cleaning or service check is a "
                                                    "reasonable possibility, not a proven need."));
        }
        finding.start = window.start;
        finding.end = window.end;
        finding.contributors =
            firstOf(contributors(session, window, session.context.logicalCores), kThermalContributors);
        finding.why = QStringLiteral("Measured by the CPU’s own sensors. ") + sentence + QLatin1Char('.');
        findings.append(finding);
    }
}

// Adds at most one finding per session, for the largest surge.
void appendFanFinding(const PerformanceSession &session, QList<SessionFinding> &findings)
{
    const std::optional<FanSurge> surge = fanSurge(session.points);
    if (!surge)
        return;
    // A surge from 100 s to 125 s is examined from 80 s to 125 s, so that load which came before
    // the fans reacted is included. The finding itself keeps the surge's own start and end.
    const TimeWindow context{surge->start - kFanContext, surge->end};
    const QList<const SessionPoint *> points = pointsIn(session.points, context);
    QString evidence =
        QStringLiteral("Fan speed rose from %1 to %2 rpm.").arg(truncated(surge->from)).arg(truncated(surge->to));
    // Without load readings the sentence is left out, unlike in the window findings above, which
    // go on with an average of 0.
    if (const auto load = mean(valuesOf(points, [](const SessionPoint &p) { return p.cpu; })))
        evidence += QStringLiteral(" CPU averaged ") + percent(*load)
                    + QStringLiteral(" in the 20 seconds before and during the rise.");
    evidence += gpuEvidence(points);
    findings.append({SessionFinding::Kind::Fans,
                     HealthLevel::Info,
                     QStringLiteral("Fans sped up"),
                     evidence,
                     surge->start,
                     surge->end,
                     firstOf(contributors(session, context, session.context.logicalCores), kThermalContributors),
                     {QStringLiteral("Fans respond to temperature; a surge usually follows sustained CPU or GPU load "
                                     "shortly before it.")},
                     QStringLiteral("Measured fan speed.")});
}

} // namespace

QString gpuEvidence(const QList<const SessionPoint *> &points)
{
    const auto peak = largest(valuesOf(points, [](const SessionPoint &p) { return p.gpuCelsius; }));
    const auto power = mean(valuesOf(points, [](const SessionPoint &p) { return p.gpuWatts; }));
    const auto load = mean(valuesOf(points, [](const SessionPoint &p) { return p.gpu; }));
    // One strong figure is enough, and a missing reading never qualifies. Temperature is judged by
    // its peak, power and load by their averages.
    if (!(peak && *peak >= 80) && !(power && *power >= 30) && !(load && *load >= 0.5))
        return {};
    QStringList parts;
    // Once the GPU qualifies, its other figures are added under much lower bars: a peak of 85 °C
    // with 0.4 W and a load of 0.03 mentions the temperature alone. Each figure that can qualify
    // also passes its bar here, so `parts` is not empty when it reaches list().
    if (peak)
        parts.append(QStringLiteral("reached ") + celsius(*peak));
    if (power && *power >= 1)
        parts.append(QStringLiteral("drew about %1 W").arg(rounded(*power)));
    if (load && *load >= 0.05)
        parts.append(QStringLiteral("averaged ") + percent(*load) + QStringLiteral(" utilization"));
    return QStringLiteral(" The graphics processor ") + list(parts) + QLatin1Char('.');
}

QString gpuEvidence(const QList<SessionPoint> &points)
{
    // An unbounded window selects the points of the whole session.
    return gpuEvidence(
        pointsIn(points, {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}));
}

std::optional<FanSurge> fanSurge(const QList<SessionPoint> &points)
{
    // Holds pointers into `points`, which stays unchanged while they are used. Points without a
    // fan speed are dropped first, so the dereferences of fanRPM below are valid.
    QList<const SessionPoint *> samples;
    for (const SessionPoint &point : points) {
        if (point.fanRPM)
            samples.append(&point);
    }
    std::optional<FanSurge> best;
    qsizetype earliest = 0;
    for (qsizetype current = 0; current < samples.size(); ++current) {
        const SessionPoint &now = *samples.at(current);
        // Moves the start of the look-back forward and never back, which relies on the points
        // being in time order. A sample exactly 30 s old still counts. With 1200 rpm at 0 s, 2000
        // at 20 s and 2600 at 40 s, the last sample is compared with 2000, so its rise is 600, not
        // 1400.
        while (earliest < current && now.t - samples.at(earliest)->t > kFanLookBack)
            ++earliest;
        const SessionPoint *baseline = samples.at(earliest);
        // The strict comparison keeps the earliest of equally slow samples, so a surge starts
        // there. The current sample takes part too, which means the rise is never below 0.
        for (qsizetype index = earliest + 1; index <= current; ++index) {
            if (*samples.at(index)->fanRPM < *baseline->fanRPM)
                baseline = samples.at(index);
        }
        const double rise = *now.fanRPM - *baseline->fanRPM;
        const double fractionRise = now.fanFraction.value_or(0) - baseline->fanFraction.value_or(0);
        // Either measure qualifies, so a fan with a narrow range can surge without gaining 1,000
        // rpm: from 1200 to 1900 rpm is enough if that is half its range.
        if (!(rise >= 1000 || fractionRise >= 0.5))
            continue;
        // Surges are ranked by rpm alone, even those that qualified by fraction. The first one
        // must have a rise above 0, since a change of fraction could qualify while the speed stood
        // still.
        if ((!best && rise > 0) || (best && rise > best->to - best->from))
            best = FanSurge{baseline->t, now.t, *baseline->fanRPM, *now.fanRPM};
    }
    return best;
}

void appendThermalFindings(const PerformanceSession &session, const ThermalProfile &profile,
                           QList<SessionFinding> &findings)
{
    appendSpeedLimitFindings(session, profile, findings);
    appendThermalStateFindings(session, findings);
    appendHeatFindings(session, profile, findings);
    appendFanFinding(session, findings);
}

} // namespace corbelan::SessionAnalyzer
