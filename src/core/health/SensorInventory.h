#pragma once

#include "health/ThermalProfile.h"

#include <QString>

#include <optional>

namespace corbelan {

// Whether one metric can be measured on this Mac.
struct MetricAvailability
{
    enum class State {
        // The Mac should give this metric but it could not be read; `reason` says why.
        Unavailable,
        Available,
        // This Mac has no such hardware (no battery, no fans).
        NotPresent,
    };

    State state = State::Unavailable;
    // A complete user-facing sentence; empty unless unavailable.
    QString reason;

    bool operator==(const MetricAvailability &) const = default;

    [[nodiscard]] static MetricAvailability unavailable(const QString &reason);
    [[nodiscard]] static MetricAvailability available();
    [[nodiscard]] static MetricAvailability notPresent();
};

// What this Mac can measure, found once at discovery.
struct SensorInventory
{
    MetricAvailability temperatures;
    MetricAvailability fans;
    MetricAvailability battery;
    MetricAvailability gpu;
    MetricAvailability speedLimit;
    // Number of graphics accelerator services found.
    std::optional<qint64> graphicsAccelerators;
    std::optional<ThermalProfile> profile;

    bool operator==(const SensorInventory &) const = default;

    // Nothing discovered yet: every metric unavailable with the reason "Not checked yet".
    [[nodiscard]] static const SensorInventory &unknown();
};

} // namespace corbelan
