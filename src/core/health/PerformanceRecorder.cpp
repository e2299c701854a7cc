/*
 * Folds a stream of vitals updates into one growing session. ingest places an update on the
 * session's time line, adds a point if enough time has passed, adds a process frame if there is
 * one, lets watch turn changed states into events, and then hands out a checkpoint when one is
 * due. Marks and notes arrive beside that path but share its event list and cap. Updates should
 * come in time order, because the spacing and the elapsed time are judged by the last point alone.
 */
#include "health/PerformanceRecorder.h"

#include "health/VitalsUpdate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corbelan {
namespace {

// A sampler tick that lands a little early still counts as the next point.
constexpr double kPointTolerance = 0.3;
// Drifts of a few points are noise; only a larger move, or a return to full speed, is an event.
constexpr qint64 kSpeedLimitStep = 4;

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

} // namespace

// The checkpoint clock starts at `start`, so the first checkpoint is due one full interval later.
// The reservation is the expected number of points plus a small margin: 7200 s at 5 s gives 1444.
PerformanceRecorder::PerformanceRecorder(const QString &title, const SessionContext &context, const QDateTime &start,
                                         double sampleInterval, double limit, double checkpointInterval,
                                         Checkpoint checkpoint)
    : m_session(PerformanceSession::create(QUuid::createUuid(), title, start, sampleInterval, context))
    , m_limit(limit)
    , m_lastCheckpoint(start)
    , m_checkpointInterval(checkpointInterval)
    , m_checkpoint(std::move(checkpoint))
{
    // Reserved up front so that appending points never reallocates during a recording.
    m_session.points.reserve(static_cast<qsizetype>(std::trunc(limit / sampleInterval)) + 4);
}

double PerformanceRecorder::elapsed() const
{
    return m_session.points.isEmpty() ? 0.0 : m_session.points.constLast().t;
}

double PerformanceRecorder::pointSpacing(double sampleInterval, double updateInterval)
{
    // Written as a negation so that NaN, like zero and negative intervals, returns here before the
    // division.
    if (!(updateInterval > 0))
        return sampleInterval;
    // Mirrors the spacing test in ingest. For a 5 s sample interval and updates every 2 s, 4.7 / 2
    // = 2.35 rounds up to 3 updates, so points are 6 s apart. The floor of one update covers
    // sample intervals below the tolerance.
    return std::max(1.0, std::ceil((sampleInterval - kPointTolerance) / updateInterval)) * updateInterval;
}

bool PerformanceRecorder::reachedLimit() const
{
    return elapsed() >= m_limit;
}

double PerformanceRecorder::secondsSinceStart(const QDateTime &time) const
{
    // A time before the start counts as 0, so no point or event gets a negative t.
    const double t = secondsBetween(m_session.startedAt, time);
    return t > 0 ? t : 0.0;
}

bool PerformanceRecorder::ingest(const VitalsUpdate &update)
{
    const VitalsSample &sample = update.sample;
    const double t = secondsSinceStart(sample.time);
    if (t > m_limit)
        return false;

    // A sample without a CPU reading makes no point and leaves m_lastPointTime alone, so the next
    // one that has a reading can take its place. At a 5 s interval, a sample 4.8 s after the last
    // point is taken and one at 4.6 s is not.
    if (sample.cpu
        && (!m_lastPointTime
            || secondsBetween(*m_lastPointTime, sample.time) >= m_session.sampleInterval - kPointTolerance)) {
        m_session.points.append(SessionPoint::from(roundToTenth(t), sample));
        m_lastPointTime = sample.time;
    }

    if (update.processes && sample.cpu && !update.processes->top.isEmpty()) {
        const ProcessSnapshot &snapshot = *update.processes;
        // Without a total from the snapshot, the overall CPU fraction is scaled to percent of one
        // logical processor: 0.25 on 8 cores gives 200.
        const double all =
            snapshot.allCPUPercent.value_or(*sample.cpu * static_cast<double>(m_session.context.logicalCores) * 100.0);
        const double unattributed = all - snapshot.measuredCPUPercent;
        // The measured processes can add up to more than the total, so the difference is clamped:
        // 200 − 212 is stored as 0.
        m_session.processes.append({roundToTenth(t), snapshot.top, unattributed > 0 ? roundToTenth(unattributed) : 0.0,
                                    roundToTenth(snapshot.otherMeasuredCPUPercent()),
                                    std::max<qint64>(0, snapshot.totalCount - snapshot.measuredCount)});
    }

    // Runs for updates that made no point too, so a change between two points still becomes an
    // event. It comes before the checkpoint so that the copy handed out includes it.
    watch(update, t);

    if (secondsBetween(m_lastCheckpoint, sample.time) >= m_checkpointInterval) {
        m_lastCheckpoint = sample.time;
        if (m_checkpoint)
            m_checkpoint(m_session);
    }
    return m_limit > t;
}

void PerformanceRecorder::watch(const VitalsUpdate &update, double t)
{
    // In each block below, the first reading only sets the baseline. An absent reading leaves the
    // baseline as it is, so a change across a gap is still reported.
    const VitalsSample &sample = update.sample;
    if (sample.thermal) {
        const ThermalLevel level = sample.thermal->level;
        const ThermalSource source = sample.thermal->source;
        m_session.context.thermalSource = source;
        if (m_lastThermal && *m_lastThermal != level)
            add(t, SessionEvent::Kind::Thermal,
                source == ThermalSource::KernelThermalZones
                    ? QStringLiteral("The kernel’s thermal zones changed the thermal state to %1.").arg(title(level))
                    : QStringLiteral("macOS thermal state changed to %1.").arg(title(level)));
        m_lastThermal = level;
    }
    if (sample.memory && sample.memory->pressure) {
        const MemoryPressure pressure = *sample.memory->pressure;
        if (m_lastPressure && *m_lastPressure != pressure)
            add(t, SessionEvent::Kind::Pressure,
                QStringLiteral("Memory pressure changed to %1.").arg(title(pressure).toLower()));
        m_lastPressure = pressure;
    }
    if (sample.thermal && sample.thermal->cpuSpeedLimit) {
        const qint64 limit = *sample.thermal->cpuSpeedLimit;
        // From 80, a drop to 76 stays silent and a drop to 75 is reported; 98 to 100 is reported
        // although it is a small move. The comparison is with the previous reading, not with the
        // last one reported.
        if (m_lastSpeedLimit && *m_lastSpeedLimit != limit
            && (std::llabs(limit - *m_lastSpeedLimit) > kSpeedLimitStep || limit == 100)) {
            add(t, SessionEvent::Kind::SpeedLimit,
                limit >= 100 ? QStringLiteral("The CPU speed limit was lifted.")
                             : QStringLiteral("macOS limited the CPU to %1% of its speed.").arg(limit));
        }
        m_lastSpeedLimit = limit;
    }
    if (update.slow && update.slow->battery) {
        const bool external = update.slow->battery->onExternalPower;
        if (m_lastExternalPower && *m_lastExternalPower != external)
            add(t, SessionEvent::Kind::Power,
                external ? QStringLiteral("Connected to power.") : QStringLiteral("Switched to battery power."));
        m_lastExternalPower = external;
    }
}

void PerformanceRecorder::add(double t, SessionEvent::Kind kind, const QString &detail)
{
    // The cap covers all kinds, marks and notes included: the first 500 events stay and later ones
    // are dropped.
    if (m_session.events.size() >= kMaximumEvents)
        return;
    m_session.events.append({roundToTenth(t), kind, detail});
}

void PerformanceRecorder::mark(const QString &text, const QDateTime &at)
{
    add(secondsSinceStart(at), SessionEvent::Kind::Marker, text);
}

void PerformanceRecorder::note(SessionEvent::Kind kind, const QString &detail, const QDateTime &at)
{
    add(secondsSinceStart(at), kind, detail);
}

PerformanceSession PerformanceRecorder::finish(PerformanceSession::EndReason reason, const QDateTime &at) const
{
    PerformanceSession finished = m_session;
    const double last = elapsed() > 0 ? elapsed() : 0.0;
    // Keeps a late call from stretching the session. With the last point at 60 s and a 5 s
    // interval, finishing at 61 s ends it at 61 s, finishing at 300 s ends it at 65 s.
    const QDateTime latest =
        m_session.startedAt.addMSecs(static_cast<qint64>(std::llround((last + m_session.sampleInterval) * 1000.0)));
    finished.end = reason;
    finished.endedAt = latest < at ? latest : at;
    return finished;
}

} // namespace corbelan
