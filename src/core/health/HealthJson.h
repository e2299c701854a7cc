#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace corbelan {

class JsonReader;
enum class HealthLevel;
struct BatteryReading;
struct FanReading;
struct MemoryReading;
struct ProcessActivity;
struct ProcessSnapshot;
struct SleepBlocker;
struct SlowVitals;
struct StorageReading;
struct TemperatureReading;
struct ThermalProfile;
struct ThermalReading;
struct VitalsSample;

// JSON forms of the health records. Keys are the field names; absent optional fields are left
// out and may be missing or null on reading. Decoding throws JsonDecodeError naming the key path
// for a missing required key, a wrong type, an unknown kind or architecture, or a thermal level,
// memory pressure or health level outside its set; nothing is repaired or defaulted. Encoding
// throws JsonEncodeError for a number that is not finite. Thermal levels, memory pressures and
// health levels are written as their raw integers, dates as ISO 8601 UTC texts with milliseconds.

[[nodiscard]] QJsonObject toJson(const TemperatureReading &reading);
[[nodiscard]] TemperatureReading temperatureReadingFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const FanReading &reading);
[[nodiscard]] FanReading fanReadingFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const MemoryReading &reading);
[[nodiscard]] MemoryReading memoryReadingFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const ThermalReading &reading);
[[nodiscard]] ThermalReading thermalReadingFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const VitalsSample &sample);
[[nodiscard]] VitalsSample vitalsSampleFromJson(const QJsonObject &object);

[[nodiscard]] QJsonObject toJson(const BatteryReading &reading);
[[nodiscard]] BatteryReading batteryReadingFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const StorageReading &reading);
[[nodiscard]] StorageReading storageReadingFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const SleepBlocker &blocker);
[[nodiscard]] SleepBlocker sleepBlockerFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const SlowVitals &vitals);
[[nodiscard]] SlowVitals slowVitalsFromJson(const QJsonObject &object);

[[nodiscard]] QJsonObject toJson(const ProcessActivity &activity);
[[nodiscard]] ProcessActivity processActivityFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const ProcessSnapshot &snapshot);
[[nodiscard]] ProcessSnapshot processSnapshotFromJson(const QJsonObject &object);

[[nodiscard]] QJsonObject toJson(const ThermalProfile &profile);
[[nodiscard]] ThermalProfile thermalProfileFromJson(const QJsonObject &object);

// Unsigned counts: written as JSON integers, read as whole numbers from 0 to the largest count.
[[nodiscard]] QJsonValue unsignedJsonValue(quint64 value);
[[nodiscard]] quint64 unsignedIntegerFromJson(const JsonReader &reader, const QString &key);

// The bare integer under `key`, for the records that carry a level.
[[nodiscard]] HealthLevel healthLevelFromJson(const JsonReader &reader, const QString &key);

} // namespace corbelan
