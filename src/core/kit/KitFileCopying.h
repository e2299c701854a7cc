#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace corbelan {

// Copies a file or a whole tree for the recovery kit, with byte progress and cooperative
// cancellation, and makes the kit's own folder and files. Runs synchronously on the calling
// thread and calls `progress` on it.
class KitFileCopying
{
public:
    virtual ~KitFileCopying() = default;

    // Copies `source` (a file, a link or a folder with its tree) to `destination`, which must not
    // exist. `progress` receives the bytes copied so far in this call, a running total over all
    // files of the tree, and answers false to stop. Throws KitCopyError; a stop throws
    // KitCopyError::cancelledByPerson().
    virtual void copy(const QString &source, const QString &destination,
                      const std::function<bool(qint64)> &progress) const = 0;
    // Copies the regular file open at `source`, from its first byte (its offset is not used), to
    // `destination`, which must not exist, as copy() copies a file. Every piece of its data is
    // handed to `read` before it is written, so the caller can hash the very bytes copied.
    virtual void copyOpenFile(int source, const QString &destination, const std::function<void(QByteArrayView)> &read,
                              const std::function<bool(qint64)> &progress) const = 0;

    // Creates the folder `path` (not its parents). Answers false when something is already there;
    // throws FileError carrying the error number for any other failure.
    [[nodiscard]] virtual bool createFolder(const QString &path) const;
    // Writes a file the kit makes itself (plan, guide, checksum list) with writeFileAtomically, so
    // a failure throws FileError carrying the error number.
    virtual void writeFile(const QString &path, const QByteArray &bytes) const;
};

} // namespace corbelan
