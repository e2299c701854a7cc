/*
 * Reduces two recordings to the same set of figures and turns each pair into a row of display text
 * with a verdict. The comparison computes both sets first, then decides whether the recordings may
 * be judged against each other, and then walks a rule table that says which figure to read, how to
 * word it and how large a change counts. The summary works only from the stored flags, loads and
 * row verdicts, so it needs no session. A reading that a session lacks stays absent throughout and
 * never turns into a zero.
 */
#include "health/SessionComparison.h"

#include "health/PerformanceSession.h"
#include "health/SessionAnalyzerWording.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

namespace corbelan {
namespace {

// The figures of one session; each absent when no point carries its reading.
struct SessionFigures
{
    std::optional<double> load;
    std::optional<double> meanCelsius;
    std::optional<double> hottestCPU;
    std::optional<double> hottestGPU;
    std::optional<double> speedLimitedShare;
    std::optional<double> lowestSpeedLimit;
    std::optional<double> peakFan;
    std::optional<double> pressureShare;
};

// Points without the reading are left out, not counted as zero, so the result can be shorter than
// `points` and averages and shares cover only the points that carry it.
template <typename Field> QList<double> valuesOf(const QList<SessionPoint> &points, Field field)
{
    QList<double> values;
    for (const SessionPoint &point : points) {
        if (const auto value = field(point))
            values.append(static_cast<double>(*value));
    }
    return values;
}

std::optional<double> largest(const QList<double> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    return *std::max_element(values.cbegin(), values.cend());
}

// Counts readings, not seconds: 3 of 12 speed limits below 100 give 0.25, however the points are
// spaced in time.
std::optional<double> shareOf(const QList<double> &values, const std::function<bool(double)> &counts)
{
    if (values.isEmpty())
        return std::nullopt;
    return static_cast<double>(std::count_if(values.cbegin(), values.cend(), counts))
           / static_cast<double>(values.size());
}

SessionFigures figuresOf(const PerformanceSession &session)
{
    const QList<SessionPoint> &points = session.points;
    const QList<double> celsius = valuesOf(points, [](const SessionPoint &p) { return p.cpuCelsius; });
    const QList<double> limits = valuesOf(points, [](const SessionPoint &p) { return p.speedLimit; });
    SessionFigures figures;
    figures.load = SessionAnalyzer::mean(valuesOf(points, [](const SessionPoint &p) { return p.cpu; }));
    figures.meanCelsius = SessionAnalyzer::mean(celsius);
    figures.hottestCPU = largest(celsius);
    figures.hottestGPU = largest(valuesOf(points, [](const SessionPoint &p) { return p.gpuCelsius; }));
    figures.speedLimitedShare = shareOf(limits, [](double limit) { return limit < 100; });
    if (!limits.isEmpty())
        figures.lowestSpeedLimit = *std::min_element(limits.cbegin(), limits.cend());
    figures.peakFan = largest(valuesOf(points, [](const SessionPoint &p) { return p.fanRPM; }));
    figures.pressureShare = shareOf(valuesOf(points, [](const SessionPoint &p) { return p.pressure; }),
                                    [](double level) { return level >= 2; });
    return figures;
}

QString fanSpeed(double rpm)
{
    // Formatted with the user's locale, so thousands may be grouped, unlike the plain digits of
    // percent() and celsius().
    const double whole = std::round(rpm);
    QString text = QLocale().toString(whole, 'f', 0);
    if (text.isEmpty())
        text = QString::number(static_cast<qint64>(std::trunc(rpm)));
    return text + QStringLiteral(" rpm");
}

QString ofTheSession(double share)
{
    return SessionAnalyzer::percent(share) + QStringLiteral(" of the session");
}

enum class WorseWhen { Higher, Lower };

struct RowRule
{
    QString metric;
    // A pointer to member, so that one loop can read the same figure from both sessions.
    std::optional<double> SessionFigures::*figure;
    std::function<QString(double)> text;
    // In the unit of the figure itself: degrees, percent of speed, rpm, or a fraction for the
    // shares, where 0.05 means five points. A difference of exactly this size still counts as the
    // same.
    double tolerance;
    WorseWhen worse;
};

// Needs at least one point, because constLast() must not be called on an empty list. compare()
// tests for empty lists earlier in the same || chain, and that order has to stay.
double lastT(const PerformanceSession &session)
{
    return session.points.constLast().t;
}

} // namespace

SessionComparison SessionComparison::compare(const PerformanceSession &before, const PerformanceSession &after)
{
    const SessionFigures b = figuresOf(before);
    const SessionFigures a = figuresOf(after);
    SessionComparison result;
    result.beforeLoad = b.load;
    result.afterLoad = a.load;
    result.tooShort = before.points.isEmpty() || after.points.isEmpty() || lastT(before) < minimumDuration
                      || lastT(after) < minimumDuration;
    // Loads of 0.42 and 0.50 can be compared; 0.30 and 0.45 cannot. A session without any CPU
    // reading is never comparable.
    result.comparable = b.load && a.load && std::abs(*b.load - *a.load) <= similarLoad && !result.tooShort;

    // The load decides whether the other rows are judged, so its own row carries no verdict.
    if (b.load && a.load)
        result.rows.append({QStringLiteral("Average CPU"), SessionAnalyzer::percent(*b.load),
                            SessionAnalyzer::percent(*a.load), Row::Change::NotJudged});

    // Used for two labels. The GPU label is made from a copy because replace() edits the string in
    // place.
    const QString hottestCPU = QStringLiteral("Hottest CPU");
    // The order of the rules is the order of the rows.
    const QList<RowRule> rules{
        {QStringLiteral("Average CPU temperature"), &SessionFigures::meanCelsius, SessionAnalyzer::celsius, 3,
         WorseWhen::Higher},
        {hottestCPU, &SessionFigures::hottestCPU, SessionAnalyzer::celsius, 4, WorseWhen::Higher},
        {QString(hottestCPU).replace(QStringLiteral("CPU"), QStringLiteral("GPU")), &SessionFigures::hottestGPU,
         SessionAnalyzer::celsius, 4, WorseWhen::Higher},
        {QStringLiteral("Time speed-limited"), &SessionFigures::speedLimitedShare, ofTheSession, 0.05,
         WorseWhen::Higher},
        {QStringLiteral("Lowest speed limit"), &SessionFigures::lowestSpeedLimit,
         [](double limit) { return QString::number(static_cast<qint64>(limit)) + QLatin1Char('%'); }, 4,
         WorseWhen::Lower},
        {QStringLiteral("Peak fan speed"), &SessionFigures::peakFan, fanSpeed, 150, WorseWhen::Higher},
        {QStringLiteral("Time under memory pressure"), &SessionFigures::pressureShare, ofTheSession, 0.05,
         WorseWhen::Higher},
    };
    for (const RowRule &rule : rules) {
        const std::optional<double> &valueBefore = b.*rule.figure;
        const std::optional<double> &valueAfter = a.*rule.figure;
        // One side alone gives nothing to compare, so the row is dropped instead of shown half
        // empty.
        if (!valueBefore || !valueAfter)
            continue;
        Row::Change change = Row::Change::NotJudged;
        if (result.comparable) {
            // Hottest CPU going from 80 to 86 differs by +6, beyond the tolerance of 4, and higher
            // is worse, so the row is Worse. Lowest speed limit going from 100 to 80 differs by
            // -20; the difference is not positive and the rule is not Higher, so both sides of the
            // test are false, they match, and the row is Worse too.
            const double difference = *valueAfter - *valueBefore;
            if (std::abs(difference) <= rule.tolerance)
                change = Row::Change::Same;
            else if ((difference > 0) == (rule.worse == WorseWhen::Higher))
                change = Row::Change::Worse;
            else
                change = Row::Change::Better;
        }
        result.rows.append({rule.metric, rule.text(*valueBefore), rule.text(*valueAfter), change});
    }
    return result;
}

QString SessionComparison::summary() const
{
    // Tested before `comparable`, which is also false for a short recording; in the other order,
    // short recordings would be reported as different workloads.
    if (tooShort)
        return QStringLiteral("At least one recording is shorter than a minute, so these numbers are shown for "
                              "reference only.");
    if (!comparable) {
        const auto load = [](const std::optional<double> &value) {
            return value ? SessionAnalyzer::percent(*value) : QStringLiteral("—");
        };
        return QStringLiteral("The workloads differ (average CPU ") + load(beforeLoad) + QStringLiteral(" before, ")
               + load(afterLoad)
               + QStringLiteral(" after), so temperatures, fans and speed limits aren’t judged. Record the same task "
                                "both times to compare.");
    }
    const auto count = [this](Row::Change change) {
        return std::count_if(rows.cbegin(), rows.cend(), [change](const Row &row) { return row.change == change; });
    };
    // Rows marked Same or NotJudged enter neither count, so the average CPU row never affects the
    // sentence.
    const auto better = count(Row::Change::Better);
    const auto worse = count(Row::Change::Worse);
    if (better == 0 && worse == 0)
        return QStringLiteral("No difference beyond normal variation between these recordings.");
    return QStringLiteral("%1 better, %2 worse than the earlier recording, with similar workloads. Room temperature "
                          "also affects these readings.")
        .arg(better)
        .arg(worse);
}

} // namespace corbelan
