#include "library/MacMaintenanceJournal.h"

#include "foundation/DataFolder.h"
#include "foundation/JsonCoding.h"
#include "foundation/StoreFile.h"
#include "library/LibraryJson.h"
#include "library/MacLibraryError.h"

#include <QDir>

#include <algorithm>

namespace corbelan {
namespace {

using Kind = MacLibraryError::Kind;

QList<MacMaintenanceCheckin> decodeJournal(const QByteArray &bytes)
{
    const JsonReader document(parseJsonObject(bytes, QStringLiteral("journal")));
    if (document.integer(QStringLiteral("schemaVersion")) != MacMaintenanceJournal::kSchemaVersion)
        throw MacLibraryError(Kind::Corrupt);
    if (document.array(QStringLiteral("checks")).size() > MacMaintenanceJournal::kMaximumCheckins)
        throw MacLibraryError(Kind::Corrupt);
    return document.list(QStringLiteral("checks"), maintenanceCheckinFromJson);
}

} // namespace

MacMaintenanceJournal::MacMaintenanceJournal(std::optional<QString> file)
    : m_file(file.value_or(defaultFile(false)))
{
}

QString MacMaintenanceJournal::defaultFile(bool development)
{
    return QDir(dataFolder(development)).filePath(QStringLiteral("Commercial/MacUpdateHistory.json"));
}

QList<MacMaintenanceCheckin> MacMaintenanceJournal::load() const
{
    const StoreFile::Reading reading = StoreFile(m_file, kMaximumBytes).read();
    if (reading.state == StoreFile::State::Missing)
        return {};
    if (reading.state == StoreFile::State::Unreadable)
        throw MacLibraryError(Kind::Corrupt);
    QList<MacMaintenanceCheckin> checkins;
    try {
        checkins = decodeJournal(reading.bytes);
    } catch (const JsonDecodeError &) {
        throw MacLibraryError(Kind::Corrupt);
    }
    std::stable_sort(
        checkins.begin(), checkins.end(),
        [](const MacMaintenanceCheckin &a, const MacMaintenanceCheckin &b) { return a.checkedAt > b.checkedAt; });
    return checkins;
}

bool MacMaintenanceJournal::record(const MacMaintenanceCheckin &checkin) const
{
    QList<MacMaintenanceCheckin> checkins = load();
    const auto previous =
        std::find_if(checkins.cbegin(), checkins.cend(), [&checkin](const MacMaintenanceCheckin &other) {
            return other.modelIdentifier == checkin.modelIdentifier;
        });
    if (previous != checkins.cend() && previous->sameReadings(checkin))
        return false;
    checkins.prepend(checkin);
    if (checkins.size() > kMaximumCheckins)
        checkins.resize(kMaximumCheckins);
    const QByteArray bytes = toCompactJson(
        JsonWriter()
            .set(QStringLiteral("schemaVersion"), kSchemaVersion)
            .setList(QStringLiteral("checks"), checkins, [](const MacMaintenanceCheckin &each) { return toJson(each); })
            .object());
    if (bytes.size() > kMaximumBytes)
        throw MacLibraryError(Kind::InvalidEntry);
    try {
        StoreFile(m_file, kMaximumBytes).write(bytes, StoreFile::State::Readable);
    } catch (const FileError &) {
        throw MacLibraryError(Kind::Unavailable);
    }
    return true;
}

} // namespace corbelan
