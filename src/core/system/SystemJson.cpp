#include "system/SystemJson.h"

#include "foundation/JsonCoding.h"
#include "system/HardwareProfile.h"

#include <cmath>
#include <limits>

namespace corbelan {
namespace {

// QJsonValue keeps integers as qint64; the rare value above that range goes out as a double.
QJsonValue unsignedValue(quint64 value)
{
    if (value <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return QJsonValue(static_cast<qint64>(value));
    return QJsonValue(static_cast<double>(value));
}

std::optional<quint64> optionalUnsigned(const JsonReader &reader, const QString &key)
{
    const std::optional<double> number = reader.optionalNumber(key);
    if (!number)
        return std::nullopt;
    constexpr double kSignedLimit = 9223372036854775808.0; // 2^63
    constexpr double kUnsignedLimit = 18446744073709551616.0; // 2^64
    if (*number >= 0 && *number < kSignedLimit)
        return static_cast<quint64>(reader.integer(key)); // integer() rejects fractions
    if (*number >= kSignedLimit && *number < kUnsignedLimit && std::floor(*number) == *number)
        return static_cast<quint64>(*number);
    throw JsonDecodeError(reader.pathOf(key), QStringLiteral("expected an unsigned integer"));
}

} // namespace

QJsonObject toJson(const HardwareProfile &profile)
{
    JsonWriter writer;
    writer.setOptional(QStringLiteral("modelIdentifier"), profile.modelIdentifier)
        .setOptional(QStringLiteral("modelName"), profile.modelName)
        .setOptional(QStringLiteral("processor"), profile.processor)
        .setOptional(QStringLiteral("architecture"), profile.architecture);
    if (profile.memoryBytes)
        writer.set(QStringLiteral("memoryBytes"), unsignedValue(*profile.memoryBytes));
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

} // namespace corbelan
