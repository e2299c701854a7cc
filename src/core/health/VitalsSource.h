#pragma once

#include "health/ProcessSnapshot.h"
#include "health/SensorInventory.h"
#include "health/SlowVitals.h"
#include "health/VitalsSample.h"

#include <QDateTime>

#include <optional>

namespace corbelan {

// Where the vitals sampler gets every reading. Missing readings are absent fields, never errors;
// no call throws. The sampler calls a source only from its own queue, one call at a time, so an
// implementation needs no locking of its own.
class VitalsSource
{
public:
    virtual ~VitalsSource() = default;

    // Finds out once what this Mac can measure.
    [[nodiscard]] virtual SensorInventory discover() = 0;
    // The fast readings at `now`; interval values are measured against the previous call.
    [[nodiscard]] virtual VitalsSample sampleFast(const QDateTime &now) = 0;
    [[nodiscard]] virtual SlowVitals sampleSlow(const QDateTime &now) = 0;
    // The `limit` busiest processes by processor use joined with the largest by memory, so the
    // list may be longer than `limit`. A call with `limit` 0 only primes the per-process counters.
    [[nodiscard]] virtual std::optional<ProcessSnapshot> sampleProcesses(const QDateTime &now, qint64 limit) = 0;
};

} // namespace corbelan
