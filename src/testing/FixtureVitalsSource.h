#pragma once

#include "health/VitalsSource.h"

#include <QList>
#include <QThread>

#include <mutex>

namespace corbelan {

// Answers with the readings set on it and records every call, with the time and thread it came
// on. Readings may be set before the sampler starts; the call record is safe to read from
// another thread.
class FixtureVitalsSource final : public VitalsSource
{
public:
    enum class Requirement { Discover, SampleFast, SampleSlow, SampleProcesses };

    struct Call
    {
        Requirement requirement = Requirement::Discover;
        QDateTime now;
        // Only for SampleProcesses.
        qint64 limit = 0;
        QThread *thread = nullptr;
    };

    [[nodiscard]] SensorInventory discover() override;
    // The fast sample with its time set to `now`.
    [[nodiscard]] VitalsSample sampleFast(const QDateTime &now) override;
    // The slow readings with their time set to `now`.
    [[nodiscard]] SlowVitals sampleSlow(const QDateTime &now) override;
    [[nodiscard]] std::optional<ProcessSnapshot> sampleProcesses(const QDateTime &now, qint64 limit) override;

    [[nodiscard]] QList<Call> calls() const;
    [[nodiscard]] qsizetype count(Requirement requirement) const;
    void clearCalls();

    SensorInventory inventory;
    VitalsSample fast;
    SlowVitals slow;
    std::optional<ProcessSnapshot> processes;

private:
    void record(Requirement requirement, const QDateTime &now, qint64 limit);

    mutable std::mutex m_mutex;
    QList<Call> m_calls;
};

} // namespace corbelan
