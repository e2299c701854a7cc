#pragma once

#include "health/VitalsWarning.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

struct SlowVitals;
struct ThermalProfile;
struct VitalsSample;

// Turns the newest readings and the recent history into a short list of warnings, most severe
// first. Pure functions: nothing is kept between calls, so a warning goes as soon as the readings
// stop supporting it. Any thread. `recent` is always oldest first.
namespace VitalsAdvisor {

// Storage, memory or swap, the thermal group, fans and battery, stably sorted by level, highest
// first. An absent profile counts as an Intel Mac with nothing else known.
[[nodiscard]] QList<VitalsWarning> warnings(const std::optional<VitalsSample> &latest,
                                            const QList<VitalsSample> &recent, const std::optional<SlowVitals> &slow,
                                            const std::optional<ThermalProfile> &profile);

// A startup disk short of space, in decimal gigabytes and as a share of the disk.
[[nodiscard]] QList<VitalsWarning> storage(const std::optional<SlowVitals> &slow);
// Critical pressure that lasts, elevated pressure over eight samples, or a large swap file.
[[nodiscard]] QList<VitalsWarning> memory(const std::optional<VitalsSample> &latest, const QList<VitalsSample> &recent);
// A critical or serious thermal state, a lasting speed limit, or (Intel only) a CPU hot at light
// load or at its temperature limit.
[[nodiscard]] QList<VitalsWarning> thermal(const std::optional<VitalsSample> &latest, const QList<VitalsSample> &recent,
                                           const std::optional<SlowVitals> &slow, const ThermalProfile &profile);
// Fans near their maximum while the Mac is cool and idle.
[[nodiscard]] QList<VitalsWarning> fans(const QList<VitalsSample> &recent, const ThermalProfile &profile);
// A battery macOS wants serviced, or one below 80 % of its design capacity.
[[nodiscard]] QList<VitalsWarning> battery(const std::optional<SlowVitals> &slow);

// The time the samples span, at least 1 second; "few seconds" for none.
[[nodiscard]] QString seconds(const QList<VitalsSample> &samples);
// Gigabytes: one decimal below 10, whole numbers (halves away from zero) from 10.
[[nodiscard]] QString format(double gigabytes);

} // namespace VitalsAdvisor
} // namespace corbelan
