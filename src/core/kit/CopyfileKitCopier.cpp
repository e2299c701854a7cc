#include "kit/CopyfileKitCopier.h"

#include "kit/KitCopyError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace corbelan {
namespace {

// Large enough that the per-chunk progress call costs nothing next to the data, small enough
// that a stop takes effect within a fraction of a second.
constexpr size_t kKernelChunkBytes = size_t{8} * 1024 * 1024;
constexpr size_t kBufferChunkBytes = size_t{1024} * 1024;

// Closes a descriptor when it goes out of scope.
class Descriptor final
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

using Reader = std::function<void(QByteArrayView)>;

// The state of one copy call: where the running total stands and how it ended.
class TreeCopy final
{
public:
    explicit TreeCopy(const std::function<bool(qint64)> &progress)
        : m_progress(progress)
    {
    }

    // Copies the item `name` of the open folder `sourceDir` to `name` in `targetDir`. `sourcePath`
    // and `targetPath` name them for error reports. Returns false once the copy failed or stopped.
    bool item(int sourceDir, const QByteArray &sourceName, int targetDir, const QByteArray &targetName,
              const QString &targetPath);
    // Copies the regular file open at `from`, described by `info`, to `targetName` in `targetDir`;
    // `read`, when given, sees every piece of its data before it is written.
    bool openFile(int from, const struct stat &info, int targetDir, const QByteArray &targetName,
                  const QString &targetPath, const Reader &read);

    [[noreturn]] void raise() const
    {
        if (m_cancelled)
            throw KitCopyError::cancelledByPerson();
        throw KitCopyError(m_error != 0 ? m_error : EIO, m_errorPath, false);
    }

private:
    bool fail(int code, const QString &path)
    {
        if (m_error == 0) {
            m_error = code != 0 ? code : EIO;
            m_errorPath = path;
        }
        return false;
    }
    bool report()
    {
        if (m_progress && !m_progress(m_completed + m_current)) {
            m_cancelled = true;
            return false;
        }
        return true;
    }

    bool regularFile(int sourceDir, const QByteArray &sourceName, int targetDir, const QByteArray &targetName,
                     const QString &targetPath, const struct stat &info);
    bool fileData(int from, int to, const QString &targetPath, const Reader &read);
    bool folder(int sourceDir, const QByteArray &sourceName, int targetDir, const QByteArray &targetName,
                const QString &targetPath, const struct stat &info);
    bool link(int sourceDir, const QByteArray &sourceName, int targetDir, const QByteArray &targetName,
              const QString &targetPath, const struct stat &info);

    const std::function<bool(qint64)> &m_progress;
    qint64 m_completed = 0;
    qint64 m_current = 0;
    bool m_cancelled = false;
    int m_error = 0;
    std::optional<QString> m_errorPath;
    std::vector<char> m_buffer;
};

// Owner first (it clears set-id bits), then the mode; set-id bits are dropped when the owner
// could not be kept, as cp does. Failures to keep the owner are expected without privileges.
void keepOwnerAndMode(int fd, const struct stat &info)
{
    mode_t mode = info.st_mode & 07777;
    if (::fchown(fd, info.st_uid, info.st_gid) != 0)
        mode &= ~mode_t(S_ISUID | S_ISGID);
    (void)::fchmod(fd, mode);
}

// Extended attributes the target's file system or our privileges do not allow are skipped.
void keepExtendedAttributes(int from, int to)
{
    const ssize_t listSize = ::flistxattr(from, nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(listSize));
    const ssize_t got = ::flistxattr(from, names.data(), names.size());
    if (got <= 0)
        return;
    std::vector<char> value;
    for (size_t offset = 0; offset < static_cast<size_t>(got);) {
        const char *name = names.data() + offset;
        offset += std::strlen(name) + 1;
        const ssize_t valueSize = ::fgetxattr(from, name, nullptr, 0);
        if (valueSize < 0)
            continue;
        value.resize(static_cast<size_t>(valueSize));
        const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
        if (read >= 0)
            (void)::fsetxattr(to, name, value.data(), static_cast<size_t>(read), 0);
    }
}

void keepTimes(int fd, const struct stat &info)
{
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    (void)::futimens(fd, times);
}

QString childPath(const QString &folder, const QByteArray &name)
{
    return folder + QLatin1Char('/') + QString::fromLocal8Bit(name);
}

bool TreeCopy::item(int sourceDir, const QByteArray &sourceName, int targetDir, const QByteArray &targetName,
                    const QString &targetPath)
{
    struct stat info
    {
    };
    if (::fstatat(sourceDir, sourceName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(errno, targetPath);
    if (S_ISREG(info.st_mode))
        return regularFile(sourceDir, sourceName, targetDir, targetName, targetPath, info);
    if (S_ISDIR(info.st_mode))
        return folder(sourceDir, sourceName, targetDir, targetName, targetPath, info);
    if (S_ISLNK(info.st_mode))
        return link(sourceDir, sourceName, targetDir, targetName, targetPath, info);
    if (S_ISFIFO(info.st_mode)) {
        if (::mkfifoat(targetDir, targetName.constData(), 0600) != 0)
            return fail(errno, targetPath);
        return true;
    }
    // Devices and sockets have no place in a kit.
    return fail(ENOTSUP, targetPath);
}

bool TreeCopy::regularFile(int sourceDir, const QByteArray &sourceName, int targetDir, const QByteArray &targetName,
                           const QString &targetPath, const struct stat &info)
{
    const Descriptor from(::openat(sourceDir, sourceName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.valid())
        return fail(errno, targetPath);
    return openFile(from.get(), info, targetDir, targetName, targetPath, {});
}

bool TreeCopy::openFile(int from, const struct stat &info, int targetDir, const QByteArray &targetName,
                        const QString &targetPath, const Reader &read)
{
    const Descriptor to(
        ::openat(targetDir, targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!to.valid())
        return fail(errno, targetPath);
    m_current = 0;
    if (!fileData(from, to.get(), targetPath, read)) {
        // This call created the file exclusively, so it is ours to remove.
        ::unlinkat(targetDir, targetName.constData(), 0);
        return false;
    }
    keepExtendedAttributes(from, to.get());
    keepOwnerAndMode(to.get(), info);
    keepTimes(to.get(), info);
    m_completed += static_cast<qint64>(info.st_size);
    m_current = 0;
    return report();
}

// Read from the file's first byte at offsets of its own, so a descriptor shared with the caller
// is read whole whatever its offset.
bool TreeCopy::fileData(int from, int to, const QString &targetPath, const Reader &read)
{
    bool inKernel = !read;
    for (off_t offset = 0;;) {
        ssize_t copied = 0;
        if (inKernel) {
            copied = ::copy_file_range(from, &offset, to, nullptr, kKernelChunkBytes, 0);
            if (copied < 0
                && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM
                    || errno == ETXTBSY)
                && m_current == 0) {
                // Not offered between these two files: copy through user space instead.
                inKernel = false;
                continue;
            }
        } else {
            if (m_buffer.empty())
                m_buffer.resize(kBufferChunkBytes);
            copied = ::pread(from, m_buffer.data(), m_buffer.size(), offset);
            if (copied > 0) {
                if (read)
                    read(QByteArrayView(m_buffer.data(), copied));
                offset += copied;
            }
            for (ssize_t written = 0; copied > 0 && written < copied;) {
                const ssize_t step = ::write(to, m_buffer.data() + written, static_cast<size_t>(copied - written));
                if (step < 0) {
                    if (errno == EINTR)
                        continue;
                    return fail(errno, targetPath);
                }
                written += step;
            }
        }
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno, targetPath);
        }
        if (copied == 0)
            return true;
        m_current += copied;
        if (!report())
            return false;
    }
}

bool TreeCopy::folder(int sourceDir, const QByteArray &sourceName, int targetDir, const QByteArray &targetName,
                      const QString &targetPath, const struct stat &info)
{
    const Descriptor from(::openat(sourceDir, sourceName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.valid())
        return fail(errno, targetPath);
    if (::mkdirat(targetDir, targetName.constData(), 0700) != 0)
        return fail(errno, targetPath);
    const Descriptor to(::openat(targetDir, targetName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!to.valid())
        return fail(errno, targetPath);

    // The listing gets its own descriptor: closedir closes it, `from` stays ours.
    DIR *listing = ::fdopendir(::dup(from.get()));
    if (listing == nullptr)
        return fail(errno, targetPath);
    std::vector<QByteArray> names;
    errno = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const int listError = errno;
    ::closedir(listing);
    if (listError != 0)
        return fail(listError, targetPath);

    for (const QByteArray &name : names) {
        if (!item(from.get(), name, to.get(), name, childPath(targetPath, name)))
            return false;
    }
    keepExtendedAttributes(from.get(), to.get());
    keepOwnerAndMode(to.get(), info);
    keepTimes(to.get(), info);
    return true;
}

bool TreeCopy::link(int sourceDir, const QByteArray &sourceName, int targetDir, const QByteArray &targetName,
                    const QString &targetPath, const struct stat &info)
{
    QByteArray target(static_cast<qsizetype>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = ::readlinkat(sourceDir, sourceName.constData(), target.data(), target.size());
    if (length < 0)
        return fail(errno, targetPath);
    if (length >= target.size())
        return fail(ENAMETOOLONG, targetPath); // the link changed while it was read
    target.truncate(length);
    if (::symlinkat(target.constData(), targetDir, targetName.constData()) != 0)
        return fail(errno, targetPath);
    (void)::fchownat(targetDir, targetName.constData(), info.st_uid, info.st_gid, AT_SYMLINK_NOFOLLOW);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    (void)::utimensat(targetDir, targetName.constData(), times, AT_SYMLINK_NOFOLLOW);
    return true;
}

} // namespace

void CopyfileKitCopier::copyOpenFile(int source, const QString &destination,
                                     const std::function<void(QByteArrayView)> &read,
                                     const std::function<bool(qint64)> &progress) const
{
    const QFileInfo targetInfo(QDir::cleanPath(destination));
    const Descriptor targetParent(
        ::open(QFile::encodeName(targetInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!targetParent.valid())
        throw KitCopyError(errno, destination, false);
    struct stat info
    {
    };
    if (::fstat(source, &info) != 0)
        throw KitCopyError(errno, destination, false);
    if (!S_ISREG(info.st_mode))
        throw KitCopyError(EINVAL, destination, false);
    TreeCopy copy(progress);
    if (!copy.openFile(source, info, targetParent.get(), QFile::encodeName(targetInfo.fileName()), destination, read))
        copy.raise();
}

void CopyfileKitCopier::copy(const QString &source, const QString &destination,
                             const std::function<bool(qint64)> &progress) const
{
    // Both ends are opened through their parent folders, so the last component is never followed.
    const QFileInfo sourceInfo(QDir::cleanPath(source));
    const QFileInfo targetInfo(QDir::cleanPath(destination));
    const Descriptor sourceParent(
        ::open(QFile::encodeName(sourceInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!sourceParent.valid())
        throw KitCopyError(errno, destination, false);
    const Descriptor targetParent(
        ::open(QFile::encodeName(targetInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!targetParent.valid())
        throw KitCopyError(errno, destination, false);

    TreeCopy copy(progress);
    if (!copy.item(sourceParent.get(), QFile::encodeName(sourceInfo.fileName()), targetParent.get(),
                   QFile::encodeName(targetInfo.fileName()), destination))
        copy.raise();
}

} // namespace corbelan
