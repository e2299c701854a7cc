/*
 * Converts the health records (samples, slow vitals, process snapshots, thermal profiles and the
 * readings inside them) to JSON objects and back. Writing goes through overloaded toJson
 * functions, which call one another for nested readings; reading goes through private helpers that
 * take a JsonReader, so the same helper serves a reading on its own and one nested in a larger
 * record. The two directions agree only through the key strings, the enumeration tables and the
 * number conversions they share, so a change to one side needs the same change on the other.
 * Nothing is kept between calls. A value the helpers here refuse raises JsonDecodeError or
 * JsonEncodeError and no partial record is returned.
 */
#include "health/HealthJson.h"

#include "foundation/JsonCoding.h"
#include "health/HealthLevel.h"
#include "health/ProcessSnapshot.h"
#include "health/SlowVitals.h"
#include "health/ThermalProfile.h"
#include "health/VitalsSample.h"

#include <cmath>
#include <limits>

namespace corbelan {
namespace {

// Samples come every 1.5 s, so whole seconds would merge neighbours; parseIsoDate reads the
// fraction back.
QString dateText(const QDateTime &time)
{
    // The quoted 'Z' is literal text that the format adds whatever the time's zone, so the
    // conversion to UTC has to come first. 14:00:00.250 at +02:00 becomes 12:00:00.250Z; without
    // toUTC() it would be labelled two hours wrong.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"));
}

// QJsonValue keeps integers as qint64; the rare value above that range goes out as a double.
QJsonValue unsignedValue(quint64 value)
{
    // Up to 2^63 - 1 the cast to signed changes nothing and the integer is kept digit for digit.
    if (value <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return QJsonValue(static_cast<qint64>(value));
    // Doubles in this range lie 2048 apart, so the value is rounded: 2^63 + 1 goes out as 2^63,
    // and 2^64 - 1 as 2^64.
    return QJsonValue(static_cast<double>(value));
}

// Reads back what unsignedValue wrote. The number is first taken as a double just to find its
// range, and that range decides whether the result comes from the integer reading or from the
// double itself.
quint64 unsignedInteger(const JsonReader &reader, const QString &key)
{
    // A double holds whole numbers exactly only up to 2^53, which is why the first branch reads
    // the key again with integer() instead of casting this value.
    const double number = reader.number(key);
    constexpr double kSignedLimit = 9223372036854775808.0;    // 2^63
    constexpr double kUnsignedLimit = 18446744073709551616.0; // 2^64
    if (number >= 0 && number < kSignedLimit)
        return static_cast<quint64>(reader.integer(key)); // integer() rejects fractions
    // Counts past 2^63 travel as doubles; the largest count rounds up to 2^64 and comes back
    // as the largest count again.
    if (number >= kSignedLimit && number < kUnsignedLimit && std::floor(number) == number)
        return static_cast<quint64>(number);
    // 2^64 does not fit in quint64 and converting it would be undefined behaviour, so it is
    // matched by itself. Counts within 1024 of 2^64 are rounded to it when written, and they come
    // back as the maximum.
    if (number == kUnsignedLimit)
        return std::numeric_limits<quint64>::max();
    // Negative numbers such as -1 and anything above 2^64 end here, as would NaN, since it fails
    // each comparison above.
    throw JsonDecodeError(reader.pathOf(key), QStringLiteral("expected an unsigned integer"));
}

// Reads the number at 64 bits and checks the range before narrowing. A plain cast would turn
// 4294967297 into 1, the identifier of a different process. Negative values within the 32-bit
// range are accepted.
qint32 processIdentifier(const JsonReader &reader, const QString &key)
{
    const qint64 pid = reader.integer(key);
    if (pid < std::numeric_limits<qint32>::min() || pid > std::numeric_limits<qint32>::max())
        throw JsonDecodeError(reader.pathOf(key), QStringLiteral("number out of range"));
    return static_cast<qint32>(pid);
}

// One reader for the three integer scales: a number outside the set fails the record.
template <typename Level, typename FromRaw> Level level(const JsonReader &reader, const QString &key, FromRaw fromRaw)
{
    // Levels are stored as their raw integers, not as names, so renumbering an enumeration changes
    // the meaning of records already written.
    const qint64 raw = reader.integer(key);
    // The condition tests whether fromRaw found a value, not what the value is, so a level whose
    // raw number is 0 is still accepted.
    if (const std::optional<Level> value = fromRaw(raw))
        return *value;
    throw JsonDecodeError(reader.pathOf(key), QStringLiteral("unknown value %1").arg(raw));
}

// The values fill the struct by position, so their order must follow its members. Key and label
// are both strings: swapping them would still compile and mix the two up. Braces evaluate left to
// right, so the first bad key in this order is the one reported.
TemperatureReading temperatureFrom(const JsonReader &reader)
{
    return {reader.string(QStringLiteral("key")), reader.string(QStringLiteral("label")),
            reader.enumeration(QStringLiteral("kind"), temperatureKindTable()),
            reader.number(QStringLiteral("celsius"))};
}

// Minimum, maximum and target are neighbours of the same optional type, so their order here must
// stay that of the struct. maximumIsReliable is read back as stored, not worked out again from the
// speeds.
FanReading fanFrom(const JsonReader &reader)
{
    return {reader.integer(QStringLiteral("index")),
            reader.number(QStringLiteral("rpm")),
            reader.optionalNumber(QStringLiteral("minimumRPM")),
            reader.optionalNumber(QStringLiteral("maximumRPM")),
            reader.optionalNumber(QStringLiteral("targetRPM")),
            reader.boolean(QStringLiteral("maximumIsReliable"))};
}

// The six counts are filled by position and pressure starts out empty, because it is the one
// member that needs a check before it can be read.
MemoryReading memoryFrom(const JsonReader &reader)
{
    MemoryReading reading{unsignedInteger(reader, QStringLiteral("totalBytes")),
                          unsignedInteger(reader, QStringLiteral("usedBytes")),
                          unsignedInteger(reader, QStringLiteral("wiredBytes")),
                          unsignedInteger(reader, QStringLiteral("compressedBytes")),
                          unsignedInteger(reader, QStringLiteral("cachedBytes")),
                          unsignedInteger(reader, QStringLiteral("swapUsedBytes")),
                          std::nullopt};
    // level() has no result for "no value", so presence is tested first. A missing pressure stays
    // empty, while a number that is no known pressure fails the whole reading.
    if (reader.has(QStringLiteral("pressure")))
        reading.pressure = level<MemoryPressure>(reader, QStringLiteral("pressure"), memoryPressureFromRaw);
    return reading;
}

ThermalReading thermalFrom(const JsonReader &reader)
{
    return {level<ThermalLevel>(reader, QStringLiteral("level"), thermalLevelFromRaw),
            reader.optionalInteger(QStringLiteral("cpuSpeedLimit"))};
}

// The two flags are required, while the other members may be missing, so a battery that reports
// only part of its data can still be recorded.
BatteryReading batteryFrom(const JsonReader &reader)
{
    return {reader.optionalInteger(QStringLiteral("percent")),
            reader.boolean(QStringLiteral("isCharging")),
            reader.boolean(QStringLiteral("onExternalPower")),
            reader.optionalInteger(QStringLiteral("cycleCount")),
            reader.optionalInteger(QStringLiteral("maximumCapacityPercent")),
            reader.optionalInteger(QStringLiteral("designCycleCount")),
            reader.optionalString(QStringLiteral("condition")),
            reader.optionalNumber(QStringLiteral("celsius"))};
}

// These sizes are read as signed integers, unlike the memory counts, matching toJson, which writes
// them without unsignedValue.
StorageReading storageFrom(const JsonReader &reader)
{
    return {reader.string(QStringLiteral("volumeName")), reader.integer(QStringLiteral("totalBytes")),
            reader.integer(QStringLiteral("availableBytes"))};
}

SleepBlocker sleepBlockerFrom(const JsonReader &reader)
{
    return {processIdentifier(reader, QStringLiteral("pid")), reader.string(QStringLiteral("process")),
            reader.enumeration(QStringLiteral("kind"), sleepBlockerKindTable()),
            reader.string(QStringLiteral("reason"))};
}

// memoryBytes goes through unsignedInteger because toJson writes it with unsignedValue; reading it
// with integer() would not cover counts sent as doubles.
ProcessActivity processActivityFrom(const JsonReader &reader)
{
    return {processIdentifier(reader, QStringLiteral("pid")), reader.string(QStringLiteral("name")),
            reader.number(QStringLiteral("cpuPercent")), unsignedInteger(reader, QStringLiteral("memoryBytes"))};
}

// Reads a list in which each item must be a number; one bad item fails the whole list, so
// positions never shift. A string as the third item of perCore is reported at the path of perCore
// followed by [2].
QList<double> numberList(const JsonReader &reader, const QString &key)
{
    const QJsonArray items = reader.array(key);
    QList<double> numbers;
    numbers.reserve(items.size());
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (!items.at(index).isDouble())
            throw JsonDecodeError(QStringLiteral("%1[%2]").arg(reader.pathOf(key)).arg(index),
                                  QStringLiteral("expected a number"));
        numbers.append(items.at(index).toDouble());
    }
    return numbers;
}

// JSON has no NaN or infinity, and Qt writes such a number as null, which numberList would refuse
// on the way back. Failing here reports the problem while the record is being written, before it
// can be stored unreadable.
QJsonArray finiteNumbers(const QString &key, const QList<double> &numbers)
{
    QJsonArray array;
    for (const double number : numbers) {
        if (!std::isfinite(number))
            throw JsonEncodeError(key, QStringLiteral("the number is not finite"));
        array.append(number);
    }
    return array;
}

// Picks one overload, so that encoded<FanReading> can be handed to setList as a single function;
// toJson alone names the whole overload set.
template <typename T> QJsonObject encoded(const T &record)
{
    return toJson(record);
}

} // namespace

QJsonObject toJson(const TemperatureReading &reading)
{
    return JsonWriter()
        .set(QStringLiteral("key"), reading.key)
        .set(QStringLiteral("label"), reading.label)
        .setEnum(QStringLiteral("kind"), reading.kind, temperatureKindTable())
        .setFinite(QStringLiteral("celsius"), reading.celsius)
        .object();
}

// Starts a new reader for an object that stands alone. Inside a VitalsSample the list calls
// temperatureFrom directly, so both routes accept the same shape.
TemperatureReading temperatureReadingFromJson(const QJsonObject &object)
{
    return temperatureFrom(JsonReader(object));
}

QJsonObject toJson(const FanReading &reading)
{
    return JsonWriter()
        .set(QStringLiteral("index"), reading.index)
        .setFinite(QStringLiteral("rpm"), reading.rpm)
        .setOptionalFinite(QStringLiteral("minimumRPM"), reading.minimumRPM)
        .setOptionalFinite(QStringLiteral("maximumRPM"), reading.maximumRPM)
        .setOptionalFinite(QStringLiteral("targetRPM"), reading.targetRPM)
        .set(QStringLiteral("maximumIsReliable"), reading.maximumIsReliable)
        .object();
}

FanReading fanReadingFromJson(const QJsonObject &object)
{
    return fanFrom(JsonReader(object));
}

QJsonObject toJson(const MemoryReading &reading)
{
    JsonWriter writer;
    writer.set(QStringLiteral("totalBytes"), unsignedValue(reading.totalBytes))
        .set(QStringLiteral("usedBytes"), unsignedValue(reading.usedBytes))
        .set(QStringLiteral("wiredBytes"), unsignedValue(reading.wiredBytes))
        .set(QStringLiteral("compressedBytes"), unsignedValue(reading.compressedBytes))
        .set(QStringLiteral("cachedBytes"), unsignedValue(reading.cachedBytes))
        .set(QStringLiteral("swapUsedBytes"), unsignedValue(reading.swapUsedBytes));
    // The key is left out when there is no pressure, which is what the has() test in memoryFrom
    // relies on.
    if (reading.pressure)
        writer.set(QStringLiteral("pressure"), rawValue(*reading.pressure));
    return writer.object();
}

MemoryReading memoryReadingFromJson(const QJsonObject &object)
{
    return memoryFrom(JsonReader(object));
}

QJsonObject toJson(const ThermalReading &reading)
{
    return JsonWriter()
        .set(QStringLiteral("level"), rawValue(reading.level))
        .setOptional(QStringLiteral("cpuSpeedLimit"), reading.cpuSpeedLimit)
        .object();
}

ThermalReading thermalReadingFromJson(const QJsonObject &object)
{
    return thermalFrom(JsonReader(object));
}

// Memory and thermal are left out when unset, but perCore is written even when empty, because
// vitalsSampleFromJson reads it as a required list.
QJsonObject toJson(const VitalsSample &sample)
{
    JsonWriter writer;
    writer.set(QStringLiteral("time"), dateText(sample.time))
        .setOptionalFinite(QStringLiteral("cpu"), sample.cpu)
        .set(QStringLiteral("perCore"), finiteNumbers(QStringLiteral("perCore"), sample.perCore));
    if (sample.memory)
        writer.set(QStringLiteral("memory"), toJson(*sample.memory));
    if (sample.thermal)
        writer.set(QStringLiteral("thermal"), toJson(*sample.thermal));
    writer.setList(QStringLiteral("temperatures"), sample.temperatures, encoded<TemperatureReading>)
        .setList(QStringLiteral("fans"), sample.fans, encoded<FanReading>)
        .setOptionalFinite(QStringLiteral("gpuUtilization"), sample.gpuUtilization)
        .setOptionalFinite(QStringLiteral("gpuPowerWatts"), sample.gpuPowerWatts)
        .setOptionalFinite(QStringLiteral("diskReadBytesPerSecond"), sample.diskReadBytesPerSecond)
        .setOptionalFinite(QStringLiteral("diskWriteBytesPerSecond"), sample.diskWriteBytesPerSecond)
        .setOptionalFinite(QStringLiteral("networkInBytesPerSecond"), sample.networkInBytesPerSecond)
        .setOptionalFinite(QStringLiteral("networkOutBytesPerSecond"), sample.networkOutBytesPerSecond);
    return writer.object();
}

VitalsSample vitalsSampleFromJson(const QJsonObject &object)
{
    const JsonReader reader(object);
    VitalsSample sample;
    sample.time = reader.preciseDate(QStringLiteral("time"));
    sample.cpu = reader.optionalNumber(QStringLiteral("cpu"));
    sample.perCore = numberList(reader, QStringLiteral("perCore"));
    // The nested reader goes to the same helper that memoryReadingFromJson uses. An error inside
    // it is not caught here, so a damaged memory object fails the whole sample instead of leaving
    // memory empty.
    if (const auto memory = reader.optionalNested(QStringLiteral("memory")))
        sample.memory = memoryFrom(*memory);
    if (const auto thermal = reader.optionalNested(QStringLiteral("thermal")))
        sample.thermal = thermalFrom(*thermal);
    sample.temperatures = reader.list(QStringLiteral("temperatures"), temperatureFrom);
    sample.fans = reader.list(QStringLiteral("fans"), fanFrom);
    sample.gpuUtilization = reader.optionalNumber(QStringLiteral("gpuUtilization"));
    sample.gpuPowerWatts = reader.optionalNumber(QStringLiteral("gpuPowerWatts"));
    sample.diskReadBytesPerSecond = reader.optionalNumber(QStringLiteral("diskReadBytesPerSecond"));
    sample.diskWriteBytesPerSecond = reader.optionalNumber(QStringLiteral("diskWriteBytesPerSecond"));
    sample.networkInBytesPerSecond = reader.optionalNumber(QStringLiteral("networkInBytesPerSecond"));
    sample.networkOutBytesPerSecond = reader.optionalNumber(QStringLiteral("networkOutBytesPerSecond"));
    return sample;
}

QJsonObject toJson(const BatteryReading &reading)
{
    return JsonWriter()
        .setOptional(QStringLiteral("percent"), reading.percent)
        .set(QStringLiteral("isCharging"), reading.isCharging)
        .set(QStringLiteral("onExternalPower"), reading.onExternalPower)
        .setOptional(QStringLiteral("cycleCount"), reading.cycleCount)
        .setOptional(QStringLiteral("maximumCapacityPercent"), reading.maximumCapacityPercent)
        .setOptional(QStringLiteral("designCycleCount"), reading.designCycleCount)
        .setOptional(QStringLiteral("condition"), reading.condition)
        .setOptionalFinite(QStringLiteral("celsius"), reading.celsius)
        .object();
}

BatteryReading batteryReadingFromJson(const QJsonObject &object)
{
    return batteryFrom(JsonReader(object));
}

QJsonObject toJson(const StorageReading &reading)
{
    return JsonWriter()
        .set(QStringLiteral("volumeName"), reading.volumeName)
        .set(QStringLiteral("totalBytes"), reading.totalBytes)
        .set(QStringLiteral("availableBytes"), reading.availableBytes)
        .object();
}

StorageReading storageReadingFromJson(const QJsonObject &object)
{
    return storageFrom(JsonReader(object));
}

// The pid is widened to 64 bits for JSON; processIdentifier narrows it again after its range
// check.
QJsonObject toJson(const SleepBlocker &blocker)
{
    return JsonWriter()
        .set(QStringLiteral("pid"), static_cast<qint64>(blocker.pid))
        .set(QStringLiteral("process"), blocker.process)
        .setEnum(QStringLiteral("kind"), blocker.kind, sleepBlockerKindTable())
        .set(QStringLiteral("reason"), blocker.reason)
        .object();
}

SleepBlocker sleepBlockerFromJson(const QJsonObject &object)
{
    return sleepBlockerFrom(JsonReader(object));
}

QJsonObject toJson(const SlowVitals &vitals)
{
    JsonWriter writer;
    writer.set(QStringLiteral("time"), dateText(vitals.time));
    if (vitals.battery)
        writer.set(QStringLiteral("battery"), toJson(*vitals.battery));
    if (vitals.startupDisk)
        writer.set(QStringLiteral("startupDisk"), toJson(*vitals.startupDisk));
    // The key is left out only when the list is unset; a list with no entries still goes to
    // setList. This keeps "not known" apart from "nothing is blocking sleep".
    if (vitals.sleepBlockers)
        writer.setList(QStringLiteral("sleepBlockers"), *vitals.sleepBlockers, encoded<SleepBlocker>);
    writer.setOptional(QStringLiteral("displayCount"), vitals.displayCount);
    return writer.object();
}

SlowVitals slowVitalsFromJson(const QJsonObject &object)
{
    const JsonReader reader(object);
    SlowVitals vitals;
    vitals.time = reader.preciseDate(QStringLiteral("time"));
    if (const auto battery = reader.optionalNested(QStringLiteral("battery")))
        vitals.battery = batteryFrom(*battery);
    if (const auto disk = reader.optionalNested(QStringLiteral("startupDisk")))
        vitals.startupDisk = storageFrom(*disk);
    // The optional list is assigned as it comes, without a fallback to an empty list, so an unset
    // value is not turned into an empty one.
    vitals.sleepBlockers = reader.optionalList(QStringLiteral("sleepBlockers"), sleepBlockerFrom);
    vitals.displayCount = reader.optionalInteger(QStringLiteral("displayCount"));
    return vitals;
}

QJsonObject toJson(const ProcessActivity &activity)
{
    return JsonWriter()
        .set(QStringLiteral("pid"), static_cast<qint64>(activity.pid))
        .set(QStringLiteral("name"), activity.name)
        .setFinite(QStringLiteral("cpuPercent"), activity.cpuPercent)
        .set(QStringLiteral("memoryBytes"), unsignedValue(activity.memoryBytes))
        .object();
}

ProcessActivity processActivityFromJson(const QJsonObject &object)
{
    return processActivityFrom(JsonReader(object));
}

QJsonObject toJson(const ProcessSnapshot &snapshot)
{
    return JsonWriter()
        .setList(QStringLiteral("top"), snapshot.top, encoded<ProcessActivity>)
        .set(QStringLiteral("measuredCount"), snapshot.measuredCount)
        .set(QStringLiteral("totalCount"), snapshot.totalCount)
        .setFinite(QStringLiteral("measuredCPUPercent"), snapshot.measuredCPUPercent)
        .setOptionalFinite(QStringLiteral("allCPUPercent"), snapshot.allCPUPercent)
        .object();
}

// measuredCount and totalCount are both integers filled by position, so exchanging them would
// compile and silently swap the counts.
ProcessSnapshot processSnapshotFromJson(const QJsonObject &object)
{
    const JsonReader reader(object);
    return {reader.list(QStringLiteral("top"), processActivityFrom), reader.integer(QStringLiteral("measuredCount")),
            reader.integer(QStringLiteral("totalCount")), reader.number(QStringLiteral("measuredCPUPercent")),
            reader.optionalNumber(QStringLiteral("allCPUPercent"))};
}

// hasBattery and hasFans are optional booleans with three states: true, false and not known.
// Writing false for an unset one would turn a missing answer into a definite no.
QJsonObject toJson(const ThermalProfile &profile)
{
    return JsonWriter()
        .setEnum(QStringLiteral("architecture"), profile.architecture, thermalArchitectureTable())
        .setOptional(QStringLiteral("cpuName"), profile.cpuName)
        .setOptionalFinite(QStringLiteral("junctionLimitCelsius"), profile.junctionLimitCelsius)
        .setOptional(QStringLiteral("hasBattery"), profile.hasBattery)
        .setOptional(QStringLiteral("hasFans"), profile.hasFans)
        .setOptional(QStringLiteral("displayCount"), profile.displayCount)
        .object();
}

ThermalProfile thermalProfileFromJson(const QJsonObject &object)
{
    const JsonReader reader(object);
    return {reader.enumeration(QStringLiteral("architecture"), thermalArchitectureTable()),
            reader.optionalString(QStringLiteral("cpuName")),
            reader.optionalNumber(QStringLiteral("junctionLimitCelsius")),
            reader.optionalBoolean(QStringLiteral("hasBattery")),
            reader.optionalBoolean(QStringLiteral("hasFans")),
            reader.optionalInteger(QStringLiteral("displayCount"))};
}

// Gives other codecs the same strict level reading. It takes the caller's reader, not a bare
// object, so an error carries the path of the key in the caller's record.
HealthLevel healthLevelFromJson(const JsonReader &reader, const QString &key)
{
    return level<HealthLevel>(reader, key, healthLevelFromRaw);
}

// Makes the private conversion available outside this unit. Values written with it should be read
// with unsignedIntegerFromJson, which understands the doubles used above the signed range.
QJsonValue unsignedJsonValue(quint64 value)
{
    return unsignedValue(value);
}

quint64 unsignedIntegerFromJson(const JsonReader &reader, const QString &key)
{
    return unsignedInteger(reader, key);
}

} // namespace corbelan
