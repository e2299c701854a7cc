#pragma once

#include "health/ProcessSnapshot.h"
#include "health/SensorInventory.h"
#include "health/SlowVitals.h"
#include "health/VitalsSample.h"

#include <optional>

namespace corbelan {

// What the vitals sampler delivers for one tick, or for the first block after a start.
struct VitalsUpdate
{
    // In the first update after a start, the sample's instantaneousOnly() form.
    VitalsSample sample;
    // Present when slow readings were taken for this update.
    std::optional<SlowVitals> slow;
    // Present when a snapshot was taken for this update and the source gave one.
    std::optional<ProcessSnapshot> processes;
    // Only in the first update after a start that ran discovery.
    std::optional<SensorInventory> inventory;
};

} // namespace corbelan
