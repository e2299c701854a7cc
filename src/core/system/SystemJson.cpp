#include "system/SystemJson.h"

#include "foundation/JsonCoding.h"
#include "system/HardwareProfile.h"
#include "system/TimeMachineStatus.h"

#include <cmath>
#include <limits>

namespace corbelan {
namespace {

TimeMachineDestination destinationFrom(const JsonReader &reader)
{
    TimeMachineDestination destination;
    destination.id = reader.string(QStringLiteral("id"));
    destination.name = reader.optionalString(QStringLiteral("name"));
    destination.kind = reader.enumeration(QStringLiteral("kind"), timeMachineDestinationKindTable());
    destination.mountPoint = reader.optionalString(QStringLiteral("mountPoint"));
    destination.networkHost = reader.optionalString(QStringLiteral("networkHost"));
    destination.lastBackup = reader.optionalDate(QStringLiteral("lastBackup"));
    destination.encrypted = reader.optionalBoolean(QStringLiteral("encrypted"));
    destination.bytesAvailable = reader.optionalInteger(QStringLiteral("bytesAvailable"));
    destination.isCurrent = reader.boolean(QStringLiteral("isCurrent"));
    return destination;
}

std::optional<int> optionalCount(const JsonReader &reader, const QString &key)
{
    const std::optional<qint64> count = reader.optionalInteger(key);
    if (!count)
        return std::nullopt;
    if (*count < std::numeric_limits<int>::min() || *count > std::numeric_limits<int>::max())
        throw JsonDecodeError(reader.pathOf(key), QStringLiteral("number out of range"));
    return static_cast<int>(*count);
}

// Sizes are JSON integers, so they stay below 2^63: a larger one could only be written as a
// rounded double and would come back as another number.
std::optional<quint64> optionalUnsigned(const JsonReader &reader, const QString &key)
{
    const std::optional<qint64> number = reader.optionalInteger(key);
    if (!number)
        return std::nullopt;
    if (*number < 0)
        throw JsonDecodeError(reader.pathOf(key), QStringLiteral("expected an unsigned integer"));
    return static_cast<quint64>(*number);
}

} // namespace

QJsonObject toJson(const HardwareProfile &profile)
{
    JsonWriter writer;
    writer.setOptional(QStringLiteral("modelIdentifier"), profile.modelIdentifier)
        .setOptional(QStringLiteral("modelName"), profile.modelName)
        .setOptional(QStringLiteral("processor"), profile.processor)
        .setOptional(QStringLiteral("architecture"), profile.architecture);
    // The scanner and the decoder never make a size beyond qint64; one that is there anyway is
    // left out rather than written as a number that reads back different.
    Q_ASSERT(!profile.memoryBytes || *profile.memoryBytes <= static_cast<quint64>(std::numeric_limits<qint64>::max()));
    if (profile.memoryBytes && *profile.memoryBytes <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
        writer.set(QStringLiteral("memoryBytes"), static_cast<qint64>(*profile.memoryBytes));
    writer.setOptional(QStringLiteral("osVersion"), profile.osVersion)
        .setOptional(QStringLiteral("osBuild"), profile.osBuild)
        .set(QStringLiteral("graphics"), profile.graphics)
        .set(QStringLiteral("identityConflict"), profile.identityConflict)
        .set(QStringLiteral("warnings"), profile.warnings);
    return writer.object();
}

HardwareProfile hardwareProfileFromJson(const QJsonObject &object)
{
    const JsonReader reader(object);
    HardwareProfile profile;
    profile.modelIdentifier = reader.optionalString(QStringLiteral("modelIdentifier"));
    profile.modelName = reader.optionalString(QStringLiteral("modelName"));
    profile.processor = reader.optionalString(QStringLiteral("processor"));
    profile.architecture = reader.optionalString(QStringLiteral("architecture"));
    profile.memoryBytes = optionalUnsigned(reader, QStringLiteral("memoryBytes"));
    profile.osVersion = reader.optionalString(QStringLiteral("osVersion"));
    profile.osBuild = reader.optionalString(QStringLiteral("osBuild"));
    profile.graphics = reader.stringList(QStringLiteral("graphics"));
    profile.identityConflict = reader.boolean(QStringLiteral("identityConflict"));
    profile.warnings = reader.stringList(QStringLiteral("warnings"));
    return profile;
}

QJsonObject toJson(const TimeMachineDestination &destination)
{
    return JsonWriter()
        .set(QStringLiteral("id"), destination.id)
        .setOptional(QStringLiteral("name"), destination.name)
        .setEnum(QStringLiteral("kind"), destination.kind, timeMachineDestinationKindTable())
        .setOptional(QStringLiteral("mountPoint"), destination.mountPoint)
        .setOptional(QStringLiteral("networkHost"), destination.networkHost)
        .setOptional(QStringLiteral("lastBackup"), destination.lastBackup)
        .setOptional(QStringLiteral("encrypted"), destination.encrypted)
        .setOptional(QStringLiteral("bytesAvailable"), destination.bytesAvailable)
        .set(QStringLiteral("isCurrent"), destination.isCurrent)
        .object();
}

TimeMachineDestination timeMachineDestinationFromJson(const QJsonObject &object)
{
    return destinationFrom(JsonReader(object));
}

QJsonObject toJson(const TimeMachineStatus &status)
{
    return JsonWriter()
        .set(QStringLiteral("checkedAt"), status.checkedAt)
        .setEnum(QStringLiteral("state"), status.state, timeMachineStateTable())
        .setList(QStringLiteral("destinations"), status.destinations,
                 [](const TimeMachineDestination &destination) { return toJson(destination); })
        .setOptional(QStringLiteral("lastBackup"), status.lastBackup)
        .setOptional(QStringLiteral("lastAttempt"), status.lastAttempt)
        .setOptional(QStringLiteral("lastAttemptFailed"), status.lastAttemptFailed)
        .setOptional(QStringLiteral("automaticBackups"), status.automaticBackups)
        .setOptional(QStringLiteral("runningPhase"), status.runningPhase)
        .setOptional(QStringLiteral("runningPercent"), status.runningPercent)
        .setOptional(QStringLiteral("localSnapshotCount"), status.localSnapshotCount)
        .setOptional(QStringLiteral("latestLocalSnapshot"), status.latestLocalSnapshot)
        .set(QStringLiteral("source"), status.source)
        .setOptional(QStringLiteral("limitation"), status.limitation)
        .object();
}

TimeMachineStatus timeMachineStatusFromJson(const QJsonObject &object)
{
    const JsonReader reader(object);
    TimeMachineStatus status;
    status.checkedAt = reader.date(QStringLiteral("checkedAt"));
    status.state = reader.enumeration(QStringLiteral("state"), timeMachineStateTable());
    status.destinations = reader.list(QStringLiteral("destinations"), destinationFrom);
    status.lastBackup = reader.optionalDate(QStringLiteral("lastBackup"));
    status.lastAttempt = reader.optionalDate(QStringLiteral("lastAttempt"));
    status.lastAttemptFailed = reader.optionalBoolean(QStringLiteral("lastAttemptFailed"));
    status.automaticBackups = reader.optionalBoolean(QStringLiteral("automaticBackups"));
    status.runningPhase = reader.optionalString(QStringLiteral("runningPhase"));
    status.runningPercent = reader.optionalNumber(QStringLiteral("runningPercent"));
    status.localSnapshotCount = optionalCount(reader, QStringLiteral("localSnapshotCount"));
    status.latestLocalSnapshot = reader.optionalDate(QStringLiteral("latestLocalSnapshot"));
    status.source = reader.string(QStringLiteral("source"));
    status.limitation = reader.optionalString(QStringLiteral("limitation"));
    return status;
}

} // namespace corbelan
