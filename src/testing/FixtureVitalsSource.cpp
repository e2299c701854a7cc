/*
 * Answers sampling calls from preset readings and logs each call. A call is recorded first, on the
 * thread that made it, and then a copy of the matching field is returned. The mutex covers only
 * the log; the readings are read without it, so they must not be changed while another thread
 * samples.
 */
#include "testing/FixtureVitalsSource.h"

#include <algorithm>

namespace corbelan {

SensorInventory FixtureVitalsSource::discover()
{
    record(Requirement::Discover, {}, 0);
    return inventory;
}

VitalsSample FixtureVitalsSource::sampleFast(const QDateTime &now)
{
    record(Requirement::SampleFast, now, 0);
    // Stamping a copy leaves the time of the preset sample as it was set.
    VitalsSample sample = fast;
    sample.time = now;
    return sample;
}

SlowVitals FixtureVitalsSource::sampleSlow(const QDateTime &now)
{
    record(Requirement::SampleSlow, now, 0);
    SlowVitals readings = slow;
    readings.time = now;
    return readings;
}

std::optional<ProcessSnapshot> FixtureVitalsSource::sampleProcesses(const QDateTime &now, qint64 limit)
{
    record(Requirement::SampleProcesses, now, limit);
    // The limit is recorded but not applied: the snapshot comes back as set, however many
    // processes it holds.
    return processes;
}

QList<FixtureVitalsSource::Call> FixtureVitalsSource::calls() const
{
    const std::lock_guard guard(m_mutex);
    return m_calls;
}

qsizetype FixtureVitalsSource::count(Requirement requirement) const
{
    const std::lock_guard guard(m_mutex);
    return std::count_if(m_calls.cbegin(), m_calls.cend(),
                         [requirement](const Call &call) { return call.requirement == requirement; });
}

void FixtureVitalsSource::clearCalls()
{
    const std::lock_guard guard(m_mutex);
    m_calls.clear();
}

void FixtureVitalsSource::record(Requirement requirement, const QDateTime &now, qint64 limit)
{
    const std::lock_guard guard(m_mutex);
    m_calls.append({requirement, now, limit, QThread::currentThread()});
}

} // namespace corbelan
