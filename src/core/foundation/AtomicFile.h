#pragma once

#include "foundation/Error.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corbelan {

// A file or folder operation that failed; the message names the path and the reason.
class FileError : public Error
{
public:
    using Error::Error;
};

// Owner read-write (600) and owner-only folder (700) modes.
inline constexpr QFileDevice::Permissions kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Writes `bytes` to `path` through a temporary file in the same folder that replaces `path` only
// once it is complete and synced. `permissions`, when given, is set on the temporary file before
// the rename, so the final file never has a wider mode; without it the file gets the process's
// default mode. On failure the previous file is unchanged and FileError is thrown.
void writeFileAtomically(const QString &path, const QByteArray &bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Renames an unreadable file to "<file>.unreadable-<UUID>" beside it, so a new file can take its
// place without losing it. Returns the new path, or nullopt with errno set when the rename failed.
[[nodiscard]] std::optional<QString> moveUnreadableAside(const QString &file);

// A process killed inside writeFileAtomically leaves its temporary file beside the target: the
// target's file name, a dot and six letters or digits. These are the regular files of that form
// in `folder` whose target file name `isOwnTarget` accepts, sorted by name; a folder that cannot
// be listed gives none.
[[nodiscard]] QStringList leftoverTemporaryFiles(const QString &folder,
                                                 const std::function<bool(const QString &)> &isOwnTarget);

// Deletes the files of leftoverTemporaryFiles() and returns how many there were. Only for
// leftovers of a store this process alone writes: a write in progress elsewhere would lose its
// temporary file. Throws FileError at the first file that cannot be deleted.
qsizetype removeLeftoverTemporaryFiles(const QString &folder, const std::function<bool(const QString &)> &isOwnTarget);

// Creates `path` and any missing parents; each folder this call creates gets mode 700. Folders
// that already exist keep their mode. Throws FileError when a folder cannot be created.
void createOwnerOnlyFolder(const QString &path);

} // namespace corbelan
