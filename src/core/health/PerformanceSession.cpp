/*
 * Builds the records of a recording and reduces them to a summary. SessionPoint::from flattens a
 * nested vitals sample into one row of optional values, and a session gathers such points with
 * process frames and events. summary runs the same scan over the points with a different field and
 * comparison for each extreme. The number helpers tie times to event ids: roundToTenth puts a time
 * on a grid of tenths, and shortestDecimal writes it as the text that ends the id.
 */
#include "health/PerformanceSession.h"

#include "health/VitalsSample.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corbelan {
namespace {

// better(a, b) tells whether a should replace b, so one scan serves maxima and minima. The result
// starts empty instead of at a sentinel, so the first reading present is taken whatever its value:
// absent, 80, 65, 90 with `smaller` gives 65.
template <typename T, typename Field, typename Better>
std::optional<T> extreme(const QList<SessionPoint> &points, Field field, Better better)
{
    std::optional<T> result;
    for (const SessionPoint &point : points) {
        const std::optional<T> value = field(point);
        if (value && (!result || better(*value, *result)))
            result = value;
    }
    return result;
}

} // namespace

const EnumTable<SessionEvent::Kind> &sessionEventKindTable()
{
    // These strings also begin the event ids, so changing one changes the ids of that kind.
    static const EnumTable<SessionEvent::Kind> table{
        {SessionEvent::Kind::Marker, "marker"},     {SessionEvent::Kind::Thermal, "thermal"},
        {SessionEvent::Kind::Pressure, "pressure"}, {SessionEvent::Kind::SpeedLimit, "speedLimit"},
        {SessionEvent::Kind::Power, "power"},       {SessionEvent::Kind::Sleep, "sleep"},
        {SessionEvent::Kind::Wake, "wake"},         {SessionEvent::Kind::Note, "note"},
    };
    return table;
}

const EnumTable<PerformanceSession::EndReason> &sessionEndReasonTable()
{
    static const EnumTable<PerformanceSession::EndReason> table{
        {PerformanceSession::EndReason::Recording, "recording"},
        {PerformanceSession::EndReason::Stopped, "stopped"},
        {PerformanceSession::EndReason::TimeLimit, "timeLimit"},
        {PerformanceSession::EndReason::Interrupted, "interrupted"},
    };
    return table;
}

double roundToTenth(double seconds)
{
    // Dividing a whole number of tenths by ten gives the double nearest to that decimal, so
    // shortestDecimal prints 12.34 rounded here as "12.3", without a tail of digits.
    return std::round(seconds * 10.0) / 10.0;
}

QString shortestDecimal(double value)
{
    // Has to return early, or infinity and NaN would get ".0" appended below.
    if (!std::isfinite(value))
        return QString::number(value);
    // Plain notation can be long: the largest double has 309 digits before the point, and tiny
    // ones need well over 300 after it. 400 characters hold any finite value with its sign.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString::number(value);
    // Negative zero equals zero, so both must give the same text, "0.0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

SessionPoint SessionPoint::from(double t, const VitalsSample &sample)
{
    SessionPoint point;
    point.t = t;
    point.cpu = sample.cpu;
    if (sample.memory) {
        point.memoryUsed = sample.memory->usedBytes;
        point.swap = sample.memory->swapUsedBytes;
        // Pressure can be missing even when the memory reading is there, so it has a check of its
        // own.
        if (sample.memory->pressure)
            point.pressure = rawValue(*sample.memory->pressure);
    }
    point.cpuCelsius = sample.cpuCelsius();
    point.gpuCelsius = sample.gpuCelsius();
    // Keeps the whole reading rather than just the highest speed, because the fraction must come
    // from the same fan as the speed.
    const FanReading *fastest = nullptr;
    for (const FanReading &fan : sample.fans) {
        if (!fastest || fan.rpm > fastest->rpm)
            fastest = &fan;
    }
    if (fastest) {
        point.fanRPM = fastest->rpm;
        point.fanFraction = fastest->fractionOfRange();
    }
    if (sample.thermal) {
        point.speedLimit = sample.thermal->cpuSpeedLimit;
        point.thermal = rawValue(sample.thermal->level);
    }
    point.gpu = sample.gpuUtilization;
    if (sample.gpuPowerWatts)
        point.gpuWatts = roundToTenth(*sample.gpuPowerWatts);
    point.diskRead = sample.diskReadBytesPerSecond;
    point.diskWrite = sample.diskWriteBytesPerSecond;
    point.networkIn = sample.networkInBytesPerSecond;
    point.networkOut = sample.networkOutBytesPerSecond;
    return point;
}

QString SessionEvent::id() const
{
    // Computed from kind and t on each call, so changing the number format would also change the
    // ids of existing events.
    return sessionEventKindTable().toRaw(kind) + QLatin1Char('-') + shortestDecimal(t);
}

PerformanceSession PerformanceSession::create(const QUuid &id, const QString &title, const QDateTime &startedAt,
                                              double sampleInterval, const SessionContext &context)
{
    PerformanceSession session;
    session.id = id;
    session.title = title;
    session.startedAt = startedAt;
    session.sampleInterval = sampleInterval;
    session.context = context;
    return session;
}

double PerformanceSession::duration() const
{
    // The end date takes precedence over the points: a session whose last point is at 60 s and
    // which ended at 61.5 s lasts 61.5 s, while the same session still recording reports 60.
    if (endedAt)
        return static_cast<double>(startedAt.msecsTo(*endedAt)) / 1000.0;
    return points.isEmpty() ? 0.0 : points.constLast().t;
}

PerformanceSessionSummary PerformanceSession::summary() const
{
    // Generic parameters let the same two comparisons serve the floating-point and the integer
    // fields.
    const auto larger = [](auto left, auto right) { return left > right; };
    const auto smaller = [](auto left, auto right) { return left < right; };
    PerformanceSessionSummary result;
    result.id = id;
    result.title = title;
    result.startedAt = startedAt;
    result.duration = duration();
    result.end = end;
    result.markers = std::count_if(events.cbegin(), events.cend(),
                                   [](const SessionEvent &event) { return event.kind == SessionEvent::Kind::Marker; });
    // Each extreme is searched for separately, so the peak load and the peak temperature may come
    // from different points.
    result.peakCPU = extreme<double>(
        points, [](const SessionPoint &p) { return p.cpu; }, larger);
    result.peakCPUCelsius = extreme<double>(
        points, [](const SessionPoint &p) { return p.cpuCelsius; }, larger);
    // The lowest value is wanted here, since a smaller speed limit means stronger throttling.
    result.minSpeedLimit = extreme<qint64>(
        points, [](const SessionPoint &p) { return p.speedLimit; }, smaller);
    result.maxPressure = extreme<qint64>(
        points, [](const SessionPoint &p) { return p.pressure; }, larger);
    return result;
}

} // namespace corbelan
