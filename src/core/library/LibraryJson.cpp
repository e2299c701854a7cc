#include "library/LibraryJson.h"

#include "library/MacMaintenanceCheckin.h"
#include "library/SavedMac.h"

#include <QTimeZone>
#include <QUuid>

#include <cmath>

namespace corbelan {
namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970.
constexpr qint64 kReferenceMilliseconds = 978307200000;
// Well beyond any real time, and small enough for QDateTime.
constexpr double kLargestSeconds = 1.0e11;

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QUuid uuidAt(const JsonReader &reader, const QString &key)
{
    const QString text = reader.string(key);
    const QUuid id = QUuid::fromString(text);
    if (text.size() != 36 || id.isNull())
        throw JsonDecodeError(reader.pathOf(key), QStringLiteral("expected a UUID"));
    return id;
}

QDateTime timeAt(const JsonReader &reader, const QString &key)
{
    const double seconds = reader.number(key);
    if (!std::isfinite(seconds) || std::abs(seconds) > kLargestSeconds)
        throw JsonDecodeError(reader.pathOf(key), QStringLiteral("expected a time"));
    return fromReferenceSeconds(seconds);
}

std::optional<QDateTime> optionalTimeAt(const JsonReader &reader, const QString &key)
{
    if (!reader.optionalNumber(key))
        return std::nullopt;
    return timeAt(reader, key);
}

} // namespace

double toReferenceSeconds(const QDateTime &time)
{
    return static_cast<double>(time.toMSecsSinceEpoch() - kReferenceMilliseconds) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    const auto milliseconds = static_cast<qint64>(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(kReferenceMilliseconds + milliseconds, QTimeZone::utc());
}

QJsonObject toJson(const SavedMac &mac)
{
    return JsonWriter()
        .set(QStringLiteral("id"), uuidText(mac.id))
        .set(QStringLiteral("label"), mac.label)
        .set(QStringLiteral("modelIdentifier"), mac.modelIdentifier)
        .set(QStringLiteral("installedOS"), mac.installedOS)
        .setFinite(QStringLiteral("targetMajor"), mac.targetMajor)
        .set(QStringLiteral("wasManuallyEntered"), mac.wasManuallyEntered)
        .set(QStringLiteral("savedAt"), toReferenceSeconds(mac.savedAt))
        .object();
}

SavedMac savedMacFromJson(const JsonReader &reader)
{
    SavedMac mac;
    mac.id = uuidAt(reader, QStringLiteral("id"));
    mac.label = reader.string(QStringLiteral("label"));
    mac.modelIdentifier = reader.string(QStringLiteral("modelIdentifier"));
    mac.installedOS = reader.string(QStringLiteral("installedOS"));
    mac.targetMajor = reader.number(QStringLiteral("targetMajor"));
    mac.wasManuallyEntered = reader.boolean(QStringLiteral("wasManuallyEntered"));
    mac.savedAt = timeAt(reader, QStringLiteral("savedAt"));
    return mac;
}

QJsonObject toJson(const MacMaintenanceCheckin &checkin)
{
    JsonWriter writer;
    writer.set(QStringLiteral("id"), uuidText(checkin.id))
        .set(QStringLiteral("checkedAt"), toReferenceSeconds(checkin.checkedAt))
        .set(QStringLiteral("modelIdentifier"), checkin.modelIdentifier)
        .set(QStringLiteral("macOSVersion"), checkin.macOSVersion)
        .setOptional(QStringLiteral("macOSBuild"), checkin.macOSBuild)
        .setOptional(QStringLiteral("bootedOpenCore"), checkin.bootedOpenCore)
        .setOptional(QStringLiteral("rootPatchVersion"), checkin.rootPatchVersion)
        .setOptional(QStringLiteral("rootPatchOS"), checkin.rootPatchOS);
    if (checkin.lastBackup)
        writer.set(QStringLiteral("lastBackup"), toReferenceSeconds(*checkin.lastBackup));
    return writer.object();
}

MacMaintenanceCheckin maintenanceCheckinFromJson(const JsonReader &reader)
{
    MacMaintenanceCheckin checkin;
    checkin.id = uuidAt(reader, QStringLiteral("id"));
    checkin.checkedAt = timeAt(reader, QStringLiteral("checkedAt"));
    checkin.modelIdentifier = reader.string(QStringLiteral("modelIdentifier"));
    checkin.macOSVersion = reader.string(QStringLiteral("macOSVersion"));
    checkin.macOSBuild = reader.optionalString(QStringLiteral("macOSBuild"));
    checkin.bootedOpenCore = reader.optionalString(QStringLiteral("bootedOpenCore"));
    checkin.rootPatchVersion = reader.optionalString(QStringLiteral("rootPatchVersion"));
    checkin.rootPatchOS = reader.optionalString(QStringLiteral("rootPatchOS"));
    checkin.lastBackup = optionalTimeAt(reader, QStringLiteral("lastBackup"));
    return checkin;
}

} // namespace corbelan
