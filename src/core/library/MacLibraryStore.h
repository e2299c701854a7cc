#pragma once

#include "library/SavedMac.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace corbelan {

// The library of saved Macs: one JSON file read and written whole, with schemaVersion 1, at most
// 256,000 bytes and 50 valid records with no two of the same id or identity. A file that breaks
// any of these is never overwritten: every change reads the file first and fails with
// MacLibraryError (Corrupt) when it cannot, leaving its bytes as they are. Writes are atomic,
// new folders get mode 700 and the file 600.
//
// Keeps no state beyond the file's location; every call is synchronous on the caller's thread
// (the app calls it on the main thread, one operation at a time).
class MacLibraryStore final
{
public:
    static constexpr qint64 kMaximumBytes = 256000;
    static constexpr qsizetype kMaximumRecords = 50;
    static constexpr int kSchemaVersion = 1;

    // Without a location the store uses defaultFile(false).
    explicit MacLibraryStore(std::optional<QString> file = std::nullopt);

    // "Library/TessarySavedMacs.json" in the data folder ("Corbelan", or "Corbelan-Development"
    // when `development` is set).
    [[nodiscard]] static QString defaultFile(bool development);
    [[nodiscard]] const QString &file() const { return m_file; }

    // The saved Macs, newest savedAt first, equal times in file order; none without a file.
    // Throws MacLibraryError (Corrupt).
    [[nodiscard]] QList<SavedMac> load() const;
    // Stores `entry`: a record of the same identity is replaced in place and keeps its id (also
    // in a full library); another is appended while fewer than 50 are saved. Returns the record
    // stored. Throws MacLibraryError (InvalidEntry, Full, Corrupt, Unavailable).
    SavedMac save(const SavedMac &entry) const;
    // Takes out the record with `id`, then stores `entry` as save() does. The same errors, and
    // InvalidEntry when no record has `id`.
    SavedMac replace(const QUuid &id, const SavedMac &entry) const;
    // Drops the records with `id` and writes the rest; an id that is not stored rewrites the
    // same records. Throws MacLibraryError (Corrupt, InvalidEntry, Unavailable).
    void remove(const QUuid &id) const;

    // The report of `records`, in their order, as CSV text: a header and one line per record,
    // every line ending in CR LF, every cell quoted and protected from being read as a formula.
    // `reviews` holds the latest review text per record id.
    [[nodiscard]] static QString collectionCSV(const QList<SavedMac> &records, const QHash<QUuid, QString> &reviews);

private:
    [[nodiscard]] SavedMac store(QList<SavedMac> records, const SavedMac &entry) const;
    void write(const QList<SavedMac> &records) const;

    QString m_file;
};

} // namespace corbelan
