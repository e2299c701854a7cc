#pragma once

#include "foundation/Tone.h"

#include <QString>

#include <optional>

namespace corbelan {

struct FanReading;
struct ThermalProfile;

// How the health screens write vitals numbers: the figure only, the view adds units such as "%"
// or " °C" except where a unit belongs to the wording. Rounding is to the nearest whole number,
// halves away from zero. A missing reading is the empty string (percent, celsius), "—" (rate)
// or no text (fanRange). Figures that are not finite read "—". Pure; any thread.
namespace VitalsFormat {

// 0.125 reads "13"; no value reads "".
[[nodiscard]] QString percent(std::optional<double> fraction);
// 72.5 reads "73"; no value reads "".
[[nodiscard]] QString celsius(std::optional<double> degrees);
// Rounded first, then grouped in the user's locale: 999.5 reads "1,000" in en_US.
[[nodiscard]] QString rpm(double value);
// The line under a fan reading: where it turns against a reliable maximum, or the controller's
// target when the maximum cannot be trusted.
[[nodiscard]] std::optional<QString> fanRange(const FanReading &fan);
// Memory and process sizes: binary multiples.
[[nodiscard]] QString bytes(quint64 count);
// Volume capacities: decimal multiples.
[[nodiscard]] QString diskBytes(qint64 count);
// "999 B/s" below 1000, else a decimal size and "/s"; no value reads "—".
[[nodiscard]] QString rate(std::optional<double> bytesPerSecond);
// "1:05", "59:59", "1:00:00"; the seconds are truncated.
[[nodiscard]] QString elapsed(double seconds);
// Caution for an Intel processor within 3 °C of its junction limit (97 °C without one); info
// otherwise, and always on Apple silicon. Without a profile, an Intel Mac of unknown model.
[[nodiscard]] Tone temperatureTone(std::optional<double> degrees, const std::optional<ThermalProfile> &profile);

} // namespace VitalsFormat
} // namespace corbelan
