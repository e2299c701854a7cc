#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>
#include <optional>

namespace corbelan {

// Plain system-call reads of the kernel's text files (/proc, /sys) for readers that run on every
// sampler tick, without the allocations and extra look-ups of QFile. Kernel files report a size of
// 0, so they are read until the kernel has no more.

// Reads from the start of an open kernel file into `buffer`, at most `capacity` bytes. Returns the
// length, or -1 when nothing could be read.
[[nodiscard]] qsizetype readKernelFileFromStart(int descriptor, char *buffer, qsizetype capacity);

// As readKernelFileFromStart for a file of one line (a process's stat): a read that ends the line
// has the whole file, so the further read that would only find its end is left out.
[[nodiscard]] qsizetype readKernelLineFromStart(int descriptor, char *buffer, qsizetype capacity);

// Reads the one-line file `path` (a process's stat or comm, a sysfs attribute), relative to the
// open folder `folder` (or AT_FDCWD), into `buffer` with readKernelLineFromStart. Returns the
// length, or -1 when the file cannot be opened or read.
[[nodiscard]] qsizetype readKernelLine(int folder, const char *path, char *buffer, qsizetype capacity);

// Reads `path`, relative to the open folder `folder` (or AT_FDCWD), whole into `buffer`: its size
// is the first read's capacity, and it grows while the file fills it. False when the file cannot
// be opened or read.
[[nodiscard]] bool readKernelFile(int folder, const char *path, QByteArray &buffer);

// A kernel text file read on every sampler tick (/proc/stat, /proc/meminfo), kept open and read
// again from its start, so a tick neither looks its path up nor opens and closes it. Opened at the
// first read and again after a read fails. Reads from several threads take turns.
class KeptKernelFile final
{
public:
    // `capacity` is the first read's size; the buffer grows while the file fills it.
    KeptKernelFile(const QString &path, qsizetype capacity);
    ~KeptKernelFile();
    KeptKernelFile(const KeptKernelFile &) = delete;
    KeptKernelFile &operator=(const KeptKernelFile &) = delete;

    // The file's whole text now; nullopt when it can't be opened or read. The text shares the
    // file's buffer, which the next read reuses once the caller has let go of it.
    [[nodiscard]] std::optional<QByteArray> read() const;

private:
    QByteArray m_path;
    mutable std::mutex m_lock;
    mutable int m_descriptor = -1;
    mutable qsizetype m_capacity = 0;
    mutable QByteArray m_buffer;
};

// Reads the text file at `path` (a mount table) in chunks of 64 KiB, up to `limit` bytes: asking
// for the whole limit at once would allocate all of it on every call. A file longer than the
// limit is cut after its last whole line. Nothing when it can't be opened or read.
[[nodiscard]] std::optional<QByteArray> readTextUpTo(const QString &path, qint64 limit);

// Mount tables are small; a larger one is read up to this size.
inline constexpr qint64 kMaximumMountTableBytes = qint64{16} * 1024 * 1024;

// A short attribute file of /sys (at most 4 KiB), trimmed; nothing when it can't be opened.
[[nodiscard]] std::optional<QString> readSysText(const QString &path);

// A field of a mount table (/proc/self/mountinfo, /proc/mounts) as a file name: the kernel writes
// space, tab, line feed and backslash as a backslash and three octal digits.
[[nodiscard]] QString unescapedMountField(const QByteArray &field);

} // namespace corbelan
