#include "Finding.h"
#include "RoundTrip.h"
#include "StoreFile.h"

#include "library/LibraryJson.h"
#include "library/MacLibraryError.h"
#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceCheckin.h"
#include "library/MacMaintenanceJournal.h"
#include "library/SavedMac.h"
#include "library/SavedMacRules.h"

#include <QByteArray>
#include <QSet>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace corbelan;
using namespace corbelan::fuzz;

namespace {

template <typename Record> bool newestFirst(const QList<Record> &records, QDateTime Record::*time)
{
    return std::is_sorted(records.begin(), records.end(),
                          [time](const Record &left, const Record &right) { return left.*time > right.*time; });
}

// A library the store reads holds at most 50 valid records of distinct ids and identities, newest
// first; each survives its JSON form, and the store writes them back so that they read the same.
void checkLibrary(const QByteArray &bytes)
{
    const MacLibraryStore store(placeStoreFile(QStringLiteral("Library.json"), bytes));
    QList<SavedMac> records;
    try {
        records = store.load();
    } catch (const MacLibraryError &) {
        return;
    }
    QSet<QUuid> ids;
    QSet<QString> identities;
    for (const SavedMac &mac : std::as_const(records)) {
        if (!SavedMacRules::validate(mac))
            fault("the library read an invalid record", bytes);
        ids.insert(mac.id);
        identities.insert(mac.identity());
        expectRoundTrip(mac, "SavedMac", [](const QJsonObject &o) { return savedMacFromJson(JsonReader(o)); });
    }
    if (records.size() > MacLibraryStore::kMaximumRecords || ids.size() != records.size()
        || identities.size() != records.size() || !newestFirst(records, &SavedMac::savedAt))
        fault("the library read a list it must refuse", bytes);
    const QUuid absent = QUuid::createUuid();
    if (ids.contains(absent))
        return;
    try {
        // Removing an id that is not stored rewrites the same records through the store's writer.
        store.remove(absent);
    } catch (const MacLibraryError &error) {
        // Only a rewrite past the size limit may be refused.
        if (error.kind() != MacLibraryError::Kind::InvalidEntry)
            fault(error.what(), bytes);
        return;
    }
    try {
        if (store.load() != records)
            fault("the library reads other records after writing them back", bytes);
    } catch (const MacLibraryError &error) {
        fault(error.what(), bytes);
    }
}

// A journal the store reads holds at most 100 check-ins, newest first, each surviving its JSON form.
void checkJournal(const QByteArray &bytes)
{
    const MacMaintenanceJournal journal(placeStoreFile(QStringLiteral("Journal.json"), bytes));
    QList<MacMaintenanceCheckin> checkins;
    try {
        checkins = journal.load();
    } catch (const MacLibraryError &) {
        return;
    }
    if (checkins.size() > MacMaintenanceJournal::kMaximumCheckins
        || !newestFirst(checkins, &MacMaintenanceCheckin::checkedAt))
        fault("the journal read a list it must refuse", bytes);
    for (const MacMaintenanceCheckin &checkin : std::as_const(checkins))
        expectRoundTrip(checkin, "MacMaintenanceCheckin",
                        [](const QJsonObject &o) { return maintenanceCheckinFromJson(JsonReader(o)); });
}

} // namespace

// The saved-Mac library's file and the maintenance journal's file, as found on disk.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkLibrary(bytes);
    checkJournal(bytes);
    return 0;
}
