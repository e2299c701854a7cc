/*
 * Keeps the check-ins in one JSON file that is read and rewritten whole. load() decodes them and
 * sorts them newest first; record() depends on that order to find the latest check-in of the same
 * model, and writes only when the readings differ from it.
 */
#include "library/MacMaintenanceJournal.h"

#include "foundation/DataFolder.h"
#include "foundation/JsonCoding.h"
#include "library/LibraryFile.h"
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
    // Checked on the raw array, before any check-in is decoded.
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
    QList<MacMaintenanceCheckin> checkins = LibraryFile::load(m_file, kMaximumBytes, decodeJournal);
    std::stable_sort(
        checkins.begin(), checkins.end(),
        [](const MacMaintenanceCheckin &a, const MacMaintenanceCheckin &b) { return a.checkedAt > b.checkedAt; });
    return checkins;
}

bool MacMaintenanceJournal::record(const MacMaintenanceCheckin &checkin) const
{
    // Loading comes first, so a journal that can't be read ends the call before anything is
    // written.
    QList<MacMaintenanceCheckin> checkins = load();
    // The list is sorted newest first, so the first match is the model's latest check-in, even
    // with other models in between.
    const auto previous =
        std::find_if(checkins.cbegin(), checkins.cend(), [&checkin](const MacMaintenanceCheckin &other) {
            return other.modelIdentifier == checkin.modelIdentifier;
        });
    // Only the latest is compared: readings that go from A to B and back to A are recorded three
    // times.
    if (previous != checkins.cend() && previous->sameReadings(checkin))
        return false;
    checkins.prepend(checkin);
    // With 100 check-ins stored, the new one makes 101 and the last, the oldest of those loaded,
    // falls off.
    if (checkins.size() > kMaximumCheckins)
        checkins.resize(kMaximumCheckins);
    const QByteArray bytes = toCompactJson(
        JsonWriter()
            .set(QStringLiteral("schemaVersion"), kSchemaVersion)
            .setList(QStringLiteral("checks"), checkins, [](const MacMaintenanceCheckin &each) { return toJson(each); })
            .object());
    LibraryFile::write(m_file, kMaximumBytes, bytes);
    return true;
}

} // namespace corbelan
