#pragma once

#include "health/PerformanceSession.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace corbelan {

class DiagnosticsLog;
class StoreFile;

// The recorded sessions on disk, in one owner-only folder (700): "<UUID>.json" per session, the
// index "Sessions.json" (summaries, newest first, at most 30) and the crash checkpoint
// "Recording-in-progress.json". Every file is written atomically with mode 600 set before it
// becomes visible, and file names come only from a session's parsed UUID. Save and delete write
// the new index first and only then remove the files it no longer lists, so an interruption
// leaves at worst an unlisted file, never a listed one missing; a save refused by the file
// system changes nothing. Every file is read as StoreFile reads: regular files only, no link, no
// waiting, within a size limit. An index that does not decode is moved aside and rebuilt from the
// session files; a checkpoint that does not decode is kept aside. No locking: one thread at a time (the health model's
// main thread), except that checkpoint() may run on the checkpoint writer's thread meanwhile, as it touches only its
// own file (flush the SessionCheckpointWriter before deleteAll(), which removes the folder).
class PerformanceSessionStore final
{
public:
    static constexpr qsizetype maximumSessions = 30;
    // The largest session file or checkpoint read: a two-hour recording takes a few MiB.
    static constexpr qint64 kMaximumSessionBytes = qint64{64} * 1024 * 1024;
    // The largest index read: 30 summaries take a few KiB.
    static constexpr qint64 kMaximumIndexBytes = qint64{4} * 1024 * 1024;

    // "Health/Sessions" in the data folder; computed only.
    [[nodiscard]] static QString defaultDirectory(bool development);

    // Touches nothing on disk. Checkpoint failures go to `log`, the shared log when none is given.
    explicit PerformanceSessionStore(QString directory, DiagnosticsLog *log = nullptr);

    [[nodiscard]] const QString &directory() const { return m_directory; }

    // Newest first; never fails. Without a readable index, the summaries of the session files.
    // First removes the temporary files of the store's own killed writes, never one a write in
    // progress holds (a checkpoint on the writer's thread, another instance's save).
    [[nodiscard]] QList<PerformanceSessionSummary> list() const;
    // Throws FileError or JsonDecodeError when the file is missing or does not decode.
    [[nodiscard]] PerformanceSession load(const QUuid &id) const;
    // Writes the session and its index entry, keeps the newest 30 and returns the ids trimmed.
    // Throws FileError or JsonEncodeError; the folder is then as it was: when the index cannot
    // be written the session file's previous version (or its absence) is put back.
    QList<QUuid> save(const PerformanceSession &session) const;
    // Trims white space and keeps the first 80 characters; a blank title changes nothing.
    void rename(const QUuid &id, const QString &title) const;
    // A missing session file is not an error; the index is rewritten without the id.
    void deleteSession(const QUuid &id) const;
    // Removes the folder with everything in it; nothing happens when there is none.
    void deleteAll() const;
    // Writes the recording in progress; never throws, failures go to the diagnostics log.
    void checkpoint(const PerformanceSession &session) const;
    void clearCheckpoint() const;
    // Turns a checkpoint left by an interrupted recording into a saved session ending at its
    // last point. None without a checkpoint, for one without points (removed) and for one that
    // does not decode (moved aside). When the save fails the session is still returned and the
    // checkpoint stays for a later attempt.
    std::optional<PerformanceSession> recoverInterrupted() const;
    // A copy in the form of a session file, with the default permissions; throws.
    void exportSession(const QUuid &id, const QString &destination) const;

    [[nodiscard]] QString sessionFile(const QUuid &id) const;
    [[nodiscard]] QString indexFile() const;
    [[nodiscard]] QString checkpointFile() const;

private:
    struct IndexReading;
    [[nodiscard]] StoreFile indexStoreFile() const;
    [[nodiscard]] IndexReading readIndex() const;
    [[nodiscard]] QList<PerformanceSessionSummary> rebuiltIndex() const;
    // The index to change: a damaged one reads as the index rebuilt from the session files, and
    // writeIndex() keeps the damaged file aside.
    [[nodiscard]] IndexReading indexForChange() const;
    void prepareDirectory() const;
    void writeIndex(const IndexReading &index) const;
    void removeLeftovers() const;

    QString m_directory;
    DiagnosticsLog *m_log = nullptr;
};

} // namespace corbelan
