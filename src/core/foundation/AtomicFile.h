#pragma once

#include "foundation/Error.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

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

// Creates `path` and any missing parents; each folder this call creates gets mode 700. Folders
// that already exist keep their mode. Throws FileError when a folder cannot be created.
void createOwnerOnlyFolder(const QString &path);

} // namespace corbelan
