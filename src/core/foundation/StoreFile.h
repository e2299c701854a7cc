#pragma once

#include "foundation/AtomicFile.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace corbelan {

// One file of the program's own stores, and the one way each store reads and writes it. Reading
// opens only a regular file, never through a link at its name, never waiting on a FIFO or a
// device, and never takes more than the size limit; it first removes the temporary files of the
// file's killed writes (never one a write in progress holds, in any thread or process). Writing
// is atomic, creates missing folders owner-only, and never overwrites a file that could not be
// read: that one is kept aside as "<file>.unreadable-<UUID>", at most kMaximumAsideCopies of them,
// pruned only once the new file is in place. Keeps no state beyond its settings.
class StoreFile final
{
public:
    enum class State { Missing, Readable, Unreadable };

    struct Reading
    {
        State state = State::Missing;
        // The whole file when Readable.
        QByteArray bytes;
        // Why it is Unreadable: an errno, EFBIG over the size limit, ELOOP a link, EISDIR a
        // folder, EINVAL another item that is not a regular file.
        int error = 0;

        bool operator==(const Reading &) const = default;
    };

    // `maximumBytes` is the largest file read; `permissions` the mode every write sets (none:
    // a replaced file keeps its mode and a new one gets the process's default).
    StoreFile(QString path, qint64 maximumBytes, std::optional<QFileDevice::Permissions> permissions = kOwnerReadWrite);

    [[nodiscard]] const QString &path() const { return m_path; }

    // Never throws.
    [[nodiscard]] Reading read() const;

    // Writes `bytes` in place of the file as a read found it in `previous`: an unreadable file is
    // kept aside first and put back when the write fails. Throws FileError; the file and its
    // aside copies are then as they were.
    void write(const QByteArray &bytes, State previous) const;

private:
    QString m_path;
    qint64 m_maximumBytes = 0;
    std::optional<QFileDevice::Permissions> m_permissions;
};

} // namespace corbelan
