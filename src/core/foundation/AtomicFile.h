#pragma once

#include "foundation/Error.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corbelan {

// A file or folder operation that failed; the message names the path and the reason. `code` is
// the POSIX error number behind it, or 0 when there was none (a check of ours failed).
class FileError : public Error
{
public:
    explicit FileError(QString message, int code = 0)
        : Error(std::move(message))
        , m_code(code)
    {
    }

    [[nodiscard]] int code() const noexcept { return m_code; }

private:
    int m_code = 0;
};

// Owner read-write (600) and owner-only folder (700) modes.
inline constexpr QFileDevice::Permissions kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Writes `bytes` to `path` through a temporary file in the same folder that replaces `path` only
// once every byte was written and synced and the file's size is checked: a short write (a full
// disk, a file size limit) throws instead of replacing good data with a cut-off file.
// `permissions`, when given, is set on the temporary file before the rename, so the final file
// never has a wider mode; without it a replaced file keeps its mode and a new one gets the
// process's default mode. A link at `path` is replaced, never followed. On failure the previous
// file is unchanged, the temporary file is gone and FileError (with the error number) is thrown.
// The temporary file is held under an exclusive flock() until it is renamed or removed, so that
// removeLeftoverTemporaryFiles() in any thread or process can tell it from a killed write's.
void writeFileAtomically(const QString &path, const QByteArray &bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// The version of `file` a change of several files is about to replace, held under a temporary
// name of the writer's form (a second link to it, so nothing is copied or written) until the
// change is complete. restore() puts it back in one rename, or removes `file` when there was none
// before, so a change refused half-way leaves the folder as it was. Without restore() the held
// name goes with this object; a kill leaves it to the leftover cleaning. On a file system without
// links the version cannot be held, and restore() then leaves the file as it is.
class PreviousVersion final
{
public:
    explicit PreviousVersion(const QString &file);
    ~PreviousVersion();
    PreviousVersion(const PreviousVersion &) = delete;
    PreviousVersion &operator=(const PreviousVersion &) = delete;

    void restore();

private:
    QByteArray m_file;
    QByteArray m_held;
    int m_lock = -1;
    bool m_existed = true;
};

// The longest file name, in bytes, that writeFileAtomically() can write: the file system's limit
// less what the temporary name adds.
[[nodiscard]] qsizetype longestAtomicFileName();

// Puts up to `capacity` bytes into the buffer and answers how many; 0 ends the file. May throw.
using AtomicFileSource = std::function<qsizetype(char *buffer, qsizetype capacity)>;

// writeFileAtomically() with the bytes streamed from `source`, so a file of any size is never held
// in memory. The source's exception passes through with the previous file unchanged.
void writeFileAtomically(const QString &path, const AtomicFileSource &source,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// At most this many aside copies of one file are kept; a new one replaces the oldest, so a store
// that keeps failing cannot fill the disk with copies.
inline constexpr int kMaximumAsideCopies = 3;

// Renames an unreadable file to "<file>.unreadable-<UUID>" beside it, so a new file
// can take its place without losing it. Returns the new path, or nullopt with errno set when the
// rename failed. The caller prunes with removeOldestAsideCopies() once its new file is in place.
[[nodiscard]] std::optional<QString> moveUnreadableAside(const QString &file);

// Deletes the oldest aside copies of `file` beyond kMaximumAsideCopies.
void removeOldestAsideCopies(const QString &file);

// Moves the unreadable `file` aside (if it is still there) and writes `bytes` in its place, then
// prunes the aside copies. When the write fails the unreadable file is put back and no copy is
// pruned, so a store never starts empty over a file that only failed to write. Throws FileError.
void replaceUnreadableFile(const QString &file, const QByteArray &bytes,
                           std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// The aside copies of `file`, oldest first (by the change time their rename set).
[[nodiscard]] QStringList asideCopies(const QString &file);

// A process killed inside writeFileAtomically leaves its temporary file beside the target:
// "<target's file name>.tessary-<8 letters or digits>.tmp", a form only this writer makes. These
// are the regular files of that form in `folder` whose target file name `isOwnTarget` accepts,
// sorted by name; a folder that cannot be listed gives none. Every other name is left alone.
[[nodiscard]] QStringList leftoverTemporaryFiles(const QString &folder,
                                                 const std::function<bool(const QString &)> &isOwnTarget);

// Deletes the files of leftoverTemporaryFiles() that no writer holds and returns how many it
// deleted. A write in progress in this or another process holds its file's lock and keeps it, as
// does a file that cannot be opened to take the lock. Throws FileError at the first file that
// cannot be deleted.
qsizetype removeLeftoverTemporaryFiles(const QString &folder, const std::function<bool(const QString &)> &isOwnTarget);

// Removes the leftovers of killed writes of `file` alone; a failure is left for the next load.
void removeLeftoversOf(const QString &file);

// Creates `path` and any missing parents; each folder this call creates gets mode 700. Folders
// that already exist keep their mode. Throws FileError when a folder cannot be created.
void createOwnerOnlyFolder(const QString &path);

} // namespace corbelan
