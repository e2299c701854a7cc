#pragma once

#include "health/PerformanceSession.h"
#include "health/VitalsSample.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace corbelan {

struct VitalsUpdate;

// Turns the vitals updates of one recording into a PerformanceSession: points at the session's
// sample interval, process frames, events for changes of thermal state, memory pressure, speed
// limit and power source, the user's marks and notes, a time limit and a cap of 500 events.
// A copy of the session goes to the checkpoint callback every checkpoint interval. Not
// thread-safe: every call, the callback included, runs on the caller's thread.
class PerformanceRecorder final
{
public:
    using Checkpoint = std::function<void(const PerformanceSession &)>;

    static constexpr double defaultLimit = 7200;
    static constexpr qsizetype kMaximumEvents = 500;

    // The spacing of the points when updates arrive every `updateInterval` seconds: the first
    // whole number of updates that covers `sampleInterval`, less the tolerance for a late tick.
    [[nodiscard]] static double pointSpacing(double sampleInterval, double updateInterval);

    // `sampleInterval` must be positive, and limit ÷ sampleInterval a finite 64-bit count.
    PerformanceRecorder(const QString &title, const SessionContext &context, const QDateTime &start,
                        double sampleInterval, double limit, double checkpointInterval, Checkpoint checkpoint);

    // Always `Recording`, without an end date.
    [[nodiscard]] const PerformanceSession &session() const { return m_session; }
    [[nodiscard]] double limit() const { return m_limit; }
    // The t of the last point; 0 without points.
    [[nodiscard]] double elapsed() const;
    [[nodiscard]] bool reachedLimit() const;

    // Records `update`; false once the limit is reached (an update at the limit still counts,
    // one beyond it changes nothing).
    bool ingest(const VitalsUpdate &update);
    void mark(const QString &text, const QDateTime &at);
    void note(SessionEvent::Kind kind, const QString &detail, const QDateTime &at);
    // A copy ended at the earlier of `at` and one sample interval past the last point.
    [[nodiscard]] PerformanceSession finish(PerformanceSession::EndReason reason, const QDateTime &at) const;

private:
    [[nodiscard]] double secondsSinceStart(const QDateTime &time) const;
    void add(double t, SessionEvent::Kind kind, const QString &detail);
    void watch(const VitalsUpdate &update, double t);

    PerformanceSession m_session;
    double m_limit = 0;
    std::optional<QDateTime> m_lastPointTime;
    QDateTime m_lastCheckpoint;
    std::optional<ThermalLevel> m_lastThermal;
    std::optional<MemoryPressure> m_lastPressure;
    std::optional<qint64> m_lastSpeedLimit;
    std::optional<bool> m_lastExternalPower;
    double m_checkpointInterval = 0;
    Checkpoint m_checkpoint;
};

} // namespace corbelan
