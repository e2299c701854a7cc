#pragma once

#include "health/FanCeilingTracker.h"
#include "health/VitalsSample.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace corbelan {

// Which controller keys are temperature sensors and fans, which readings are plausible, and how
// each is labelled. Pure apart from the tracker argument.
namespace SMCSensorCatalog {

inline constexpr double kPlausibleCelsiusMinimum = 5;
inline constexpr double kPlausibleCelsiusMaximum = 125;
inline constexpr double kPlausibleRPMMinimum = 0;
inline constexpr double kPlausibleRPMMaximum = 12000;

[[nodiscard]] bool isPlausibleCelsius(double value);
[[nodiscard]] bool isPlausibleRPM(double value);

// The keys to read on every sample, from the controller's keys and their types.
[[nodiscard]] QList<QString> temperatureKeys(const QMap<QString, QString> &available, bool appleSilicon);
// The plausible readings, labelled, in display order.
[[nodiscard]] QList<TemperatureReading> temperatures(const QMap<QString, double> &values, bool appleSilicon);
// At most six fans; a fan without a plausible current speed is left out.
[[nodiscard]] QList<FanReading> fans(qint64 count, const std::function<std::optional<double>(const QString &)> &read,
                                     FanCeilingTracker &tracker);
[[nodiscard]] QList<FanReading> fans(qint64 count, const std::function<std::optional<double>(const QString &)> &read);

} // namespace SMCSensorCatalog
} // namespace corbelan
