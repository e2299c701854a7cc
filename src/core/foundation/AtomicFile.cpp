#include "foundation/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {

namespace {

constexpr int kTemporaryNameAttempts = 100;
constexpr qsizetype kStreamChunkBytes = 1 << 20;

[[noreturn]] void throwWriteError(const QString &path, int code)
{
    throw FileError(QStringLiteral("Could not write %1: %2").arg(path, qt_error_string(code)), code);
}

// "<target>.tessary-XXXXXXXX.tmp": a form no person gives a file, so the leftover cleaning can
// never take a copy someone made beside a store ("Downloads.json.backup", "L.json.before").
const QString kTemporaryMarker = QStringLiteral(".tessary-");
const QString kTemporarySuffix = QStringLiteral(".tmp");
constexpr int kTemporaryRandomLetters = 8;

QString temporaryNameFor(const QString &path)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path + kTemporaryMarker;
    for (int index = 0; index < kTemporaryRandomLetters; ++index)
        name += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)]);
    return name + kTemporarySuffix;
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto &[permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

// Writes every byte or answers the error number; a write that makes no progress is a full disk.
int writeAll(int descriptor, const char *bytes, qsizetype size)
{
    qsizetype written = 0;
    while (written < size) {
        const ssize_t count = ::write(descriptor, bytes + written, static_cast<size_t>(size - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            return ENOSPC;
        written += count;
    }
    return 0;
}

// The temporary file, removed unless it was renamed into place.
class TemporaryFile final
{
public:
    explicit TemporaryFile(const QString &target, mode_t createMode)
    {
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            m_path = QFile::encodeName(temporaryNameFor(target));
            m_descriptor = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
            if (m_descriptor < 0 && errno != EEXIST)
                break;
            if (m_descriptor >= 0 && holdUnderItsName())
                return;
        }
        throwWriteError(target, errno);
    }
    ~TemporaryFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        if (!m_renamed)
            ::unlink(m_path.constData());
        if (m_lock >= 0)
            ::close(m_lock);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    [[nodiscard]] int descriptor() const { return m_descriptor; }
    [[nodiscard]] const QByteArray &path() const { return m_path; }
    // Closes the file, answering the error number of a failed close (NFS reports late errors here).
    int close()
    {
        const int result = ::close(m_descriptor);
        m_descriptor = -1;
        return result == 0 ? 0 : errno;
    }
    void markRenamed() { m_renamed = true; }

private:
    // Takes the lock that tells a store's leftover cleaning this file is a write in progress, and
    // makes sure the name still leads to it: a cleaning in another process may have removed the
    // file between its creation and the lock. Otherwise closes it for another attempt. A file
    // system without locks still gets the write, only without that protection.
    bool holdUnderItsName()
    {
        struct stat held
        {
        };
        struct stat named
        {
        };
        const bool cleaningHoldsIt = ::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!cleaningHoldsIt && ::fstat(m_descriptor, &held) == 0 && ::lstat(m_path.constData(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            // The lock lasts while any descriptor of this opening is open: a second one keeps it
            // from the close that checks for late write errors until the rename is done.
            m_lock = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
            return true;
        }
        ::close(m_descriptor);
        m_descriptor = -1;
        errno = EEXIST;
        return false;
    }

    QByteArray m_path;
    int m_descriptor = -1;
    int m_lock = -1;
    bool m_renamed = false;
};

// Everything that must hold before the rename: all bytes written, the mode set, the data synced
// and the size the one intended. Answers the first error number, or 0.
int fill(TemporaryFile &file, const AtomicFileSource &source, std::optional<mode_t> mode)
{
    if (mode && ::fchmod(file.descriptor(), *mode) != 0)
        return errno;
    QByteArray chunk(kStreamChunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    while (const qsizetype count = source(chunk.data(), chunk.size())) {
        if (const int error = writeAll(file.descriptor(), chunk.constData(), count))
            return error;
        total += count;
    }
    if (::fsync(file.descriptor()) != 0)
        return errno;
    struct stat written
    {
    };
    if (::fstat(file.descriptor(), &written) != 0)
        return errno;
    if (written.st_size != total)
        return EIO;
    return file.close();
}

// Deletes the temporary file open at `descriptor` once its lock is taken, only while `path` still
// names that file. Answers 0, EWOULDBLOCK when the lock cannot be taken (a write may still be
// under way, or the file system cannot lock at all), or the error number.
int unlinkWhenLocked(int descriptor, const QByteArray &path)
{
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        return EWOULDBLOCK;
    struct stat held
    {
    };
    struct stat named
    {
    };
    if (::fstat(descriptor, &held) != 0 || ::lstat(path.constData(), &named) != 0)
        return errno;
    // A name that now leads elsewhere is not ours to touch.
    if (held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return ENOENT;
    return ::unlink(path.constData()) == 0 ? 0 : errno;
}

// Removes a temporary file unless a writer still holds its lock. Answers 0 when it was removed,
// EWOULDBLOCK when it is left because a write may still be under way (its lock is held, or it
// cannot be opened to take the lock), or the error number.
int removeUnlessHeld(const QByteArray &path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? ENOENT : EWOULDBLOCK;
    const int result = unlinkWhenLocked(descriptor, path);
    ::close(descriptor);
    return result;
}

const QString kAsideMarker = QStringLiteral(".unreadable-");

} // namespace

qsizetype longestAtomicFileName()
{
    return NAME_MAX - (kTemporaryMarker.size() + kTemporaryRandomLetters + kTemporarySuffix.size());
}

void removeOldestAsideCopies(const QString &file)
{
    const QStringList copies = asideCopies(file);
    for (qsizetype index = 0; index + kMaximumAsideCopies < copies.size(); ++index)
        (void)::unlink(QFile::encodeName(copies.at(index)).constData());
}

void writeFileAtomically(const QString &path, const QByteArray &bytes,
                         std::optional<QFileDevice::Permissions> permissions)
{
    qsizetype offset = 0;
    writeFileAtomically(
        path,
        [&](char *buffer, qsizetype capacity) {
            const qsizetype count = std::min(capacity, bytes.size() - offset);
            std::memcpy(buffer, bytes.constData() + offset, static_cast<size_t>(count));
            offset += count;
            return count;
        },
        permissions);
}

void writeFileAtomically(const QString &path, const AtomicFileSource &source,
                         std::optional<QFileDevice::Permissions> permissions)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat existing
    {
    };
    const bool exists = ::lstat(target.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throwWriteError(path, EISDIR);
    std::optional<mode_t> mode;
    if (permissions)
        mode = modeOf(*permissions);
    else if (exists && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777;

    // Created owner-only when a mode follows, so the data is never readable more widely meanwhile;
    // otherwise 666 less the umask, the process's default mode.
    TemporaryFile file(path, mode ? S_IRUSR | S_IWUSR : 0666);
    if (const int error = fill(file, source, mode))
        throwWriteError(path, error);
    if (::rename(file.path().constData(), target.constData()) != 0)
        throwWriteError(path, errno);
    file.markRenamed();
    // The rename itself lasts only once the folder is synced; the data is complete either way.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
}

QStringList leftoverTemporaryFiles(const QString &folder, const std::function<bool(const QString &)> &isOwnTarget)
{
    static const QRegularExpression temporaryName(QStringLiteral("\\A(.+)%1[A-Za-z0-9]{%2}%3\\z")
                                                      .arg(QRegularExpression::escape(kTemporaryMarker),
                                                           QString::number(kTemporaryRandomLetters),
                                                           QRegularExpression::escape(kTemporarySuffix)));
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    QStringList leftovers;
    for (const QString &name : std::as_const(names)) {
        const QRegularExpressionMatch match = temporaryName.match(name);
        if (!match.hasMatch() || !isOwnTarget(match.captured(1)))
            continue;
        const QString path = QDir(folder).filePath(name);
        struct stat attributes
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &attributes) == 0 && S_ISREG(attributes.st_mode))
            leftovers.append(path);
    }
    return leftovers;
}

qsizetype removeLeftoverTemporaryFiles(const QString &folder, const std::function<bool(const QString &)> &isOwnTarget)
{
    qsizetype removed = 0;
    for (const QString &path : leftoverTemporaryFiles(folder, isOwnTarget)) {
        const int error = removeUnlessHeld(QFile::encodeName(path));
        if (error == 0)
            ++removed;
        else if (error != ENOENT && error != EWOULDBLOCK)
            throw FileError(QStringLiteral("Could not remove %1: %2.").arg(path, qt_error_string(error)), error);
    }
    return removed;
}

void removeLeftoversOf(const QString &file)
{
    const QFileInfo info(file);
    try {
        (void)removeLeftoverTemporaryFiles(info.absolutePath(),
                                           [name = info.fileName()](const QString &target) { return target == name; });
    } catch (const FileError &) {
        // Tried again at the next load.
    }
}

void createOwnerOnlyFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    QString current = absolute;
    while (!QFileInfo(current).exists()) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        // mkdir of one level at a time, so that each new folder gets its mode before anything
        // is put inside it.
        if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) == 0 || QFileInfo(folder).isDir())
            continue;
        const int error = errno;
        throw FileError(QStringLiteral("Could not create the folder %1: %2.").arg(folder, qt_error_string(error)),
                        error);
    }
    if (!QFileInfo(absolute).isDir())
        throw FileError(QStringLiteral("Could not create the folder %1: a file is in its place.").arg(absolute),
                        ENOTDIR);
}

PreviousVersion::PreviousVersion(const QString &file)
    : m_file(QFile::encodeName(file))
{
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const QByteArray held = QFile::encodeName(temporaryNameFor(file));
        if (::link(m_file.constData(), held.constData()) == 0) {
            m_held = held;
            break;
        }
        if (errno == ENOENT) {
            m_existed = false;
            return;
        }
        if (errno != EEXIST)
            return;
    }
    if (m_held.isEmpty())
        return;
    // Locked like a write in progress, so the leftover cleaning of another thread leaves it.
    m_lock = ::open(m_held.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (m_lock >= 0)
        (void)::flock(m_lock, LOCK_EX | LOCK_NB);
}

PreviousVersion::~PreviousVersion()
{
    if (!m_held.isEmpty())
        (void)::unlink(m_held.constData());
    if (m_lock >= 0)
        ::close(m_lock);
}

void PreviousVersion::restore()
{
    if (!m_existed) {
        (void)::unlink(m_file.constData());
    } else if (!m_held.isEmpty() && ::rename(m_held.constData(), m_file.constData()) == 0) {
        m_held.clear();
    }
}

std::optional<QString> moveUnreadableAside(const QString &file)
{
    QString target;
    do {
        target = file + kAsideMarker + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    } while (QFileInfo::exists(target) || QFileInfo(target).isSymLink());
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

void replaceUnreadableFile(const QString &file, const QByteArray &bytes,
                           std::optional<QFileDevice::Permissions> permissions)
{
    const std::optional<QString> aside = moveUnreadableAside(file);
    if (!aside && errno != ENOENT) {
        const int error = errno;
        throw FileError(QStringLiteral("Could not move the unreadable %1 aside: %2. Nothing was changed.")
                            .arg(file, qt_error_string(error)),
                        error);
    }
    try {
        writeFileAtomically(file, bytes, permissions);
    } catch (const FileError &) {
        // The write did not happen; the file stays where the store looks for it.
        if (aside)
            (void)std::rename(QFile::encodeName(*aside).constData(), QFile::encodeName(file).constData());
        throw;
    }
    // Only now: had the write failed, an older copy would be gone with nothing new kept.
    removeOldestAsideCopies(file);
}

QStringList asideCopies(const QString &file)
{
    struct Copy
    {
        QString path;
        qint64 changed = 0;
    };
    const QFileInfo info(file);
    QStringList names = info.dir().entryList({info.fileName() + kAsideMarker + QLatin1Char('*')},
                                             QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QList<Copy> copies;
    for (const QString &name : std::as_const(names)) {
        const QString path = info.dir().filePath(name);
        struct stat attributes
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &attributes) == 0)
            copies.append({path, qint64(attributes.st_ctim.tv_sec) * 1'000'000'000 + attributes.st_ctim.tv_nsec});
    }
    // The change time is set by the rename that made the copy; names are random.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const Copy &left, const Copy &right) { return left.changed < right.changed; });
    QStringList paths;
    for (const Copy &copy : std::as_const(copies))
        paths.append(copy.path);
    return paths;
}

} // namespace corbelan
