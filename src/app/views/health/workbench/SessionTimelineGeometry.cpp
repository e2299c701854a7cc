/*
 * Turns a recorded session into the shapes and texts its chart needs, with free functions that
 * share no state. lanes() gathers (seconds, value) pairs, scaled() maps a lane's pairs to shares
 * of the chart, and timedShape() places those shares in a rectangle, breaking the line where
 * joins() refuses a step. band() and marks() go from seconds straight to a horizontal position.
 * One chart needs the same duration() throughout, or its lines, marks and axis stop lining up.
 */
#include "views/health/workbench/SessionTimelineGeometry.h"

#include "health/SessionAnalyzerWording.h"
#include "health/VitalsFormat.h"

#include <algorithm>
#include <cmath>

namespace corbelan::SessionTimelineGeometry {

namespace {

// The sampler's own spacing when a session does not say.
constexpr double kDefaultInterval = 2.0;
constexpr double kJoinedIntervals = 3.0;
// Steps shorter than this share of the session are always joined.
constexpr double kJoinedShare = 0.02;
constexpr double kMinimumBand = 2.0;

// The list must not be empty, as first() has nothing to return then; the callers check before they
// ask.
double largest(const QList<QPointF> &values)
{
    double best = values.first().y();
    for (const QPointF &value : values)
        best = std::max(best, value.y());
    return best;
}

double smallest(const QList<QPointF> &values)
{
    double best = values.first().y();
    for (const QPointF &value : values)
        best = std::min(best, value.y());
    return best;
}

} // namespace

// Takes the last point as the latest, so the points have to be in time order. The minimum of 1
// also keeps divisions by this value away from zero.
double duration(const PerformanceSession &session)
{
    return session.points.isEmpty() ? 1.0 : std::max(1.0, session.points.last().t);
}

QList<Lane> lanes(const PerformanceSession &session)
{
    // A point without a reading adds nothing to that reading's list. A sensor that paused
    // therefore leaves a wider step in x, which joins() can later turn into a break.
    QList<QPointF> cpu, memory, temperature, fan, limit;
    bool pressureRose = false;
    bool limited = false;
    const double total = double(session.context.memoryBytes);
    for (const SessionPoint &point : session.points) {
        if (point.cpu)
            cpu << QPointF(point.t, *point.cpu);
        if (point.memoryUsed && total > 0)
            memory << QPointF(point.t, double(*point.memoryUsed) / total);
        if (point.pressure && *point.pressure > 1)
            pressureRose = true;
        if (point.cpuCelsius)
            temperature << QPointF(point.t, *point.cpuCelsius);
        if (point.fanRPM)
            fan << QPointF(point.t, *point.fanRPM);
        if (point.speedLimit) {
            // Stored as a share, so 80 becomes 0.8 on a scale that ends at 1. Readings of 100 are
            // kept too, but the lane appears only if one was lower.
            limit << QPointF(point.t, double(*point.speedLimit) / 100.0);
            limited = limited || *point.speedLimit < 100;
        }
    }

    QList<Lane> result;
    result << Lane{QStringLiteral("cpu"),
                   QStringLiteral("CPU"),
                   cpu,
                   1.0,
                   0,
                   cpu.isEmpty() ? QStringLiteral("—")
                                 : QStringLiteral("peak ") + SessionAnalyzer::percent(largest(cpu)),
                   Tone::Info};
    if (!memory.isEmpty())
        result << Lane{QStringLiteral("memory"),
                       QStringLiteral("Memory"),
                       memory,
                       1.0,
                       0,
                       pressureRose ? QStringLiteral("pressure rose")
                                    : QStringLiteral("peak ") + SessionAnalyzer::percent(largest(memory)),
                       pressureRose ? Tone::Caution : Tone::Info};
    if (!temperature.isEmpty()) {
        const double peak = largest(temperature);
        result << Lane{QStringLiteral("temp"),
                       QStringLiteral("CPU temp"),
                       temperature,
                       105.0,
                       20,
                       QStringLiteral("peak ") + SessionAnalyzer::celsius(peak),
                       VitalsFormat::temperatureTone(peak, session.context.profile)};
    }
    // No ceiling, so top() works one out. Readings from 2000 to 3000 give a floor of 1800 and a
    // top of 3240, which puts the slowest near 0.14 and the fastest near 0.83.
    if (!fan.isEmpty())
        result << Lane{QStringLiteral("fan"),
                       QStringLiteral("Fan"),
                       fan,
                       std::nullopt,
                       0.9 * smallest(fan),
                       QStringLiteral("peak ") + VitalsFormat::rpm(largest(fan)) + QStringLiteral(" rpm"),
                       Tone::Info};
    // Rounding undoes the division by 100 above: 0.57 * 100 lands just under 57, and a plain cast
    // would show 56.
    if (limited)
        result << Lane{QStringLiteral("limit"),
                       QStringLiteral("Speed limit"),
                       limit,
                       1.0,
                       0,
                       QStringLiteral("down to ") + QString::number(qint64(std::round(smallest(limit) * 100)))
                           + QStringLiteral("%"),
                       Tone::Caution};
    return result;
}

double top(const QList<QPointF> &values, std::optional<double> ceiling, double floor)
{
    if (ceiling)
        return *ceiling;
    // Staying one above the floor gives a line of zeros a usable scale: floor 0 and readings of 0
    // give a top of 1.
    return std::max(floor + 1, 1.08 * (values.isEmpty() ? 1.0 : largest(values)));
}

QList<QPointF> scaled(const QList<QPointF> &values, double duration, std::optional<double> ceiling, double floor)
{
    const double span = std::max(0.000001, top(values, ceiling, floor) - floor);
    QList<QPointF> result;
    result.reserve(values.size());
    for (const QPointF &value : values)
        result << QPointF(value.x() / duration, std::clamp((value.y() - floor) / span, 0.0, 1.0));
    return result;
}

double joinLimit(const PerformanceSession &session)
{
    const double interval = session.sampleInterval > 0 ? session.sampleInterval : kDefaultInterval;
    // With a 2 second interval, a 60 second session gives 6 / 60 = 0.1 and a 600 second one 0.01,
    // where the 2 % share in joins() allows more.
    return kJoinedIntervals * interval / duration(session);
}

bool joins(double step, double joinLimit)
{
    return step < kJoinedShare || step <= joinLimit;
}

TimedPath timedShape(const QList<QPointF> &points, const QRectF &rect, double joinLimit)
{
    TimedPath result;
    // Flips y, since widget coordinates grow downwards: share 0 is the bottom edge, 1 the top.
    const auto place = [&rect](const QPointF &point) {
        return QPointF(rect.left() + point.x() * rect.width(), rect.bottom() - point.y() * rect.height());
    };
    qsizetype pieceStart = 0;
    // `end` is one past the piece's last point. A lone moveTo strokes no line, hence the dot.
    const auto closePiece = [&](qsizetype end) {
        if (end - pieceStart == 1)
            result.dots << place(points[pieceStart]);
    };
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF at = place(points[i]);
        if (i == 0) {
            result.path.moveTo(at);
        } else if (joins(points[i].x() - points[i - 1].x(), joinLimit)) {
            result.path.lineTo(at);
        } else {
            closePiece(i);
            pieceStart = i;
            result.path.moveTo(at);
        }
    }
    // No break follows the last piece, so it is closed here; a single reading gets its dot this
    // way.
    if (!points.isEmpty())
        closePiece(points.size());
    return result;
}

std::optional<Band> band(const QList<SessionFinding> &findings, const std::optional<QString> &highlighted,
                         double duration, double width)
{
    if (!highlighted)
        return std::nullopt;
    for (const SessionFinding &finding : findings) {
        if (finding.id() != *highlighted)
            continue;
        // In a 60 second session drawn 600 wide, a finding from 30 to 90 starts at 300 and is cut
        // at 600, so its band is 300 wide.
        const double x0 = std::max(0.0, finding.start) / duration * width;
        const double x1 = std::min(duration, finding.end) / duration * width;
        return Band{x0, std::max(kMinimumBand, x1 - x0)};
    }
    return std::nullopt;
}

QList<double> marks(const PerformanceSession &session, double duration, double width)
{
    QList<double> result;
    for (const SessionEvent &event : session.events)
        if (event.kind == SessionEvent::Kind::Marker)
            result << event.t / duration * width;
    return result;
}

QStringList axis(const PerformanceSession &session)
{
    const double total = duration(session);
    return {QStringLiteral("0:00"), VitalsFormat::elapsed(total / 2), VitalsFormat::elapsed(total)};
}

} // namespace corbelan::SessionTimelineGeometry
