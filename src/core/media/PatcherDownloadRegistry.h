#pragma once

#include "media/PatcherDownloadRecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

struct PatcherDownloadOffer;

// The registry of verified patcher packages, "Downloads.json" in the data folder: a JSON array of
// at most 20 records, oldest first, one per saved path. Nothing is cached: every call reads the
// file again. No lock: add() is a read-modify-write and calls must not overlap (the downloader
// makes them from its one verification queue); load() and existing() may run on any thread at
// any time, as the atomic write shows them the old or the new file, never a partial one.
class PatcherDownloadRegistry final
{
public:
    static constexpr qsizetype kMaximumRecords = 20;
    // A file of this size or larger is never read.
    static constexpr qint64 kMaximumFileBytes = 262'144;

    explicit PatcherDownloadRegistry(QString file);

    // "Downloads.json" in the data folder.
    [[nodiscard]] static QString defaultFile(bool development);

    [[nodiscard]] const QString &file() const { return m_file; }

    // The records in file order; empty when the file is missing, oversized or damaged.
    [[nodiscard]] QList<PatcherDownloadRecord> load() const;

    // Stores `record`, replacing any record of the same path and dropping the oldest beyond 20.
    // A file that exists but cannot be read is first moved aside as
    // "Downloads.json.unreadable-<UUID>", never overwritten. Throws FileError; the earlier file
    // is then unchanged.
    void add(const PatcherDownloadRecord &record) const;

    // The records whose file is still in place with its recorded size, newest first; the files'
    // contents are not hashed here.
    [[nodiscard]] QList<PatcherDownloadRecord> inPlace() const;
    // The first of `records` (newest first) of the offer's version (exact), digest (in any case)
    // and size; reads nothing.
    [[nodiscard]] static std::optional<PatcherDownloadRecord> match(const QList<PatcherDownloadRecord> &records,
                                                                    const PatcherDownloadOffer &offer);
    // The newest record in place that matches the offer: match(inPlace(), offer).
    [[nodiscard]] std::optional<PatcherDownloadRecord> existing(const PatcherDownloadOffer &offer) const;

    // The bytes add() writes for `records`: pretty-printed with two-space indentation,
    // " : " between key and value, sorted keys and "/" written as "\/".
    [[nodiscard]] static QByteArray encode(const QList<PatcherDownloadRecord> &records);

private:
    struct Reading;
    [[nodiscard]] Reading read() const;

    QString m_file;
};

} // namespace corbelan
