/*
 * Reads, changes and rewrites the saved-Mac file as a whole, and builds the CSV report. load()
 * decodes, checks and sorts the records. save() and replace() hand the loaded list to store(),
 * which overwrites the record of the same identity or appends a new one, then calls write();
 * remove() calls write() directly. Only the path is kept between calls, so each change starts from
 * what is on disk.
 */
#include "library/MacLibraryStore.h"

#include "foundation/DataFolder.h"
#include "foundation/IsoDate.h"
#include "foundation/JsonCoding.h"
#include "health/PerformanceSession.h"
#include "library/LibraryFile.h"
#include "library/LibraryJson.h"
#include "library/MacLibraryError.h"
#include "library/SavedMacRules.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace corbelan {
namespace {

using Kind = MacLibraryError::Kind;

const QString kCSVHeader =
    QStringLiteral("Name,Model,Installed macOS,Target macOS,Scenario,Date saved,Latest catalog result");
const QString kLineEnd = QStringLiteral("\r\n");

QList<SavedMac> decodeLibrary(const QByteArray &bytes)
{
    const JsonReader document(parseJsonObject(bytes, QStringLiteral("library")));
    if (document.integer(QStringLiteral("schemaVersion")) != MacLibraryStore::kSchemaVersion)
        throw MacLibraryError(Kind::Corrupt);
    // The count is checked on the raw array, before a single record is decoded.
    if (document.array(QStringLiteral("records")).size() > MacLibraryStore::kMaximumRecords)
        throw MacLibraryError(Kind::Corrupt);
    return document.list(QStringLiteral("records"), savedMacFromJson);
}

void checkRecords(const QList<SavedMac> &records)
{
    // Sets drop duplicates, so a set smaller than the list reveals a repeat: three records with
    // two equal ids leave two ids and fail.
    QSet<QUuid> ids;
    QSet<QString> identities;
    for (const SavedMac &mac : records) {
        if (!SavedMacRules::validate(mac))
            throw MacLibraryError(Kind::Corrupt);
        ids.insert(mac.id);
        identities.insert(mac.identity());
    }
    if (ids.size() != records.size() || identities.size() != records.size())
        throw MacLibraryError(Kind::Corrupt);
}

// A cell that a spreadsheet would read as a formula gets an apostrophe in front; every cell is
// quoted with its quotes doubled.
QString csvCell(const QString &text)
{
    // The test looks at the trimmed text but the apostrophe goes in front of the untrimmed cell,
    // so " =1+1" is caught too and becomes "' =1+1" with its space kept. Doubling the quotes turns
    // 5" into 5"" before the outer quotes are added.
    QString cell = text;
    const QString stripped = text.trimmed();
    if (!stripped.isEmpty()) {
        const QChar first = stripped.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@')
            cell.prepend(QLatin1Char('\''));
    }
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

} // namespace

MacLibraryStore::MacLibraryStore(std::optional<QString> file)
    : m_file(file.value_or(defaultFile(false)))
{
}

QString MacLibraryStore::defaultFile(bool development)
{
    return QDir(dataFolder(development)).filePath(QStringLiteral("Library/TessarySavedMacs.json"));
}

QList<SavedMac> MacLibraryStore::load() const
{
    QList<SavedMac> records = LibraryFile::load(m_file, kMaximumBytes, decodeLibrary);
    checkRecords(records);
    std::stable_sort(records.begin(), records.end(),
                     [](const SavedMac &a, const SavedMac &b) { return a.savedAt > b.savedAt; });
    return records;
}

SavedMac MacLibraryStore::save(const SavedMac &entry) const
{
    // Checked before loading, so a bad entry is reported as InvalidEntry whatever state the file
    // is in.
    if (!SavedMacRules::validate(entry))
        throw MacLibraryError(Kind::InvalidEntry);
    return store(load(), entry);
}

SavedMac MacLibraryStore::replace(const QUuid &id, const SavedMac &entry) const
{
    if (!SavedMacRules::validate(entry))
        throw MacLibraryError(Kind::InvalidEntry);
    QList<SavedMac> records = load();
    // The record leaves only the list in memory; the file still holds it until write() succeeds,
    // so a failure on the way loses nothing. In a library of 50 this leaves 49, which makes room
    // for the entry. If the new entry has the identity of another record, store() overwrites that
    // one and the library ends up one record shorter.
    const auto removed = records.removeIf([&id](const SavedMac &mac) { return mac.id == id; });
    if (removed == 0)
        throw MacLibraryError(Kind::InvalidEntry);
    return store(std::move(records), entry);
}

void MacLibraryStore::remove(const QUuid &id) const
{
    QList<SavedMac> records = load();
    records.removeIf([&id](const SavedMac &mac) { return mac.id == id; });
    write(records);
}

SavedMac MacLibraryStore::store(QList<SavedMac> records, const SavedMac &entry) const
{
    const QString identity = entry.identity();
    const auto same = std::find_if(records.begin(), records.end(),
                                   [&identity](const SavedMac &mac) { return mac.identity() == identity; });
    if (same != records.end()) {
        SavedMac stored = entry;
        // The stored record keeps its old id, so data keyed by id, such as the reviews given to
        // collectionCSV(), still finds it. The caller must go on with the returned record, as its
        // id can differ from that of the entry passed in.
        stored.id = same->id;
        *same = stored;
        write(records);
        return stored;
    }
    // Tested only after the search for the same identity, so a full library can still update a
    // record it holds.
    if (records.size() >= kMaximumRecords)
        throw MacLibraryError(Kind::Full);
    records.append(entry);
    write(records);
    return entry;
}

void MacLibraryStore::write(const QList<SavedMac> &records) const
{
    // The last check before encoding: one invalid record or a list over the limit stops the write
    // with the file unchanged.
    if (records.size() > kMaximumRecords || !std::all_of(records.begin(), records.end(), [](const SavedMac &mac) {
            return SavedMacRules::validate(mac);
        }))
        throw MacLibraryError(Kind::InvalidEntry);
    // Reading first is what keeps a damaged file from being overwritten.
    (void)load();
    const QByteArray bytes =
        toCompactJson(JsonWriter()
                          .set(QStringLiteral("schemaVersion"), kSchemaVersion)
                          .setList(QStringLiteral("records"), records, [](const SavedMac &mac) { return toJson(mac); })
                          .object());
    LibraryFile::write(m_file, kMaximumBytes, bytes);
}

QString MacLibraryStore::collectionCSV(const QList<SavedMac> &records, const QHash<QUuid, QString> &reviews)
{
    QString text = kCSVHeader + kLineEnd;
    for (const SavedMac &mac : records) {
        // The order must match the columns named in kCSVHeader. A record without a review gets
        // "Not checked".
        const QStringList cells = {
            mac.label,
            mac.modelIdentifier,
            mac.installedOS,
            shortestDecimal(mac.targetMajor),
            mac.wasManuallyEntered ? QStringLiteral("Manual") : QStringLiteral("Read on Mac"),
            formatIsoDate(mac.savedAt),
            reviews.value(mac.id, QStringLiteral("Not checked")),
        };
        QStringList encoded;
        for (const QString &cell : cells)
            encoded.append(csvCell(cell));
        text += encoded.join(QLatin1Char(',')) + kLineEnd;
    }
    return text;
}

} // namespace corbelan
