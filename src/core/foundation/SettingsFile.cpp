#include "foundation/SettingsFile.h"

#include "foundation/StoreFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

constexpr std::chrono::milliseconds kLockPollInterval{10};

// The settings lock, held with flock() until it goes. The lock file is removed before it is
// released, so a writer that waited on it finds its name gone and takes a fresh one.
class SettingsLock final
{
public:
    SettingsLock(const QString &path, std::chrono::milliseconds wait)
        : m_path(QFile::encodeName(path))
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (!open())
                return;
            if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0) {
                if (stillNamed()) {
                    m_failure.reset();
                    return;
                }
            } else if (errno != EWOULDBLOCK && errno != EINTR) {
                m_failure = SettingsFile::Failure::LockUnusable;
                return;
            }
            close();
            if (std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(kLockPollInterval);
        }
    }
    ~SettingsLock()
    {
        if (!m_failure)
            (void)::unlink(m_path.constData());
        close();
    }
    SettingsLock(const SettingsLock &) = delete;
    SettingsLock &operator=(const SettingsLock &) = delete;

    // Nothing when the lock is held.
    [[nodiscard]] std::optional<SettingsFile::Failure> failure() const { return m_failure; }

private:
    // Opens the lock file, creating it owner-only; false (with the failure set) when what is
    // there is not a regular file this process may open, or none can be made.
    bool open()
    {
        m_descriptor =
            ::open(m_path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
        struct stat attributes
        {
        };
        if (m_descriptor >= 0 && ::fstat(m_descriptor, &attributes) == 0 && S_ISREG(attributes.st_mode))
            return true;
        close();
        const bool somethingThere = ::lstat(m_path.constData(), &attributes) == 0;
        m_failure = somethingThere ? SettingsFile::Failure::LockUnusable : SettingsFile::Failure::Unwritable;
        return false;
    }
    // Whether the name still leads to the file this lock is held on.
    bool stillNamed() const
    {
        struct stat held
        {
        };
        struct stat named
        {
        };
        return ::fstat(m_descriptor, &held) == 0 && ::lstat(m_path.constData(), &named) == 0
               && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }
    void close()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }

    QByteArray m_path;
    int m_descriptor = -1;
    std::optional<SettingsFile::Failure> m_failure = SettingsFile::Failure::Locked;
};

StoreFile storeFileOf(const QString &path)
{
    // Settings files were always written with the process's default mode.
    return StoreFile(path, SettingsFile::kMaximumBytes, std::nullopt);
}

} // namespace

// What the file held: its values, and the state a write over it is to assume.
struct SettingsFile::Contents
{
    QVariantMap values;
    StoreFile::State state = StoreFile::State::Missing;
    // A file that is there but cannot be read as a file at all is never replaced.
    bool replaceable = true;
};

SettingsFile::SettingsFile(QString path, std::chrono::milliseconds lockWait)
    : m_path(std::move(path))
    , m_lockWait(lockWait)
    , m_values(readFile().values)
{
}

void SettingsFile::setValue(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
    m_pending.insert(key, value);
}

void SettingsFile::remove(const QString &key)
{
    m_values.remove(key);
    m_pending.insert(key, QVariant());
}

SettingsFile::Contents SettingsFile::readFile() const
{
    const StoreFile::Reading reading = storeFileOf(m_path).read();
    if (reading.state == StoreFile::State::Missing)
        return {};
    if (reading.state == StoreFile::State::Unreadable)
        return {{}, reading.state, reading.error == EFBIG};
    if (reading.bytes.trimmed().isEmpty())
        return {{}, StoreFile::State::Readable, true};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reading.bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {{}, StoreFile::State::Unreadable, true};
    return {document.object().toVariantMap(), StoreFile::State::Readable, true};
}

std::optional<SettingsFile::Failure> SettingsFile::sync()
{
    if (m_pending.isEmpty()) {
        const Contents contents = readFile();
        if (contents.state == StoreFile::State::Readable || contents.state == StoreFile::State::Missing)
            m_values = contents.values;
        return std::nullopt;
    }
    try {
        createOwnerOnlyFolder(QFileInfo(m_path).absolutePath());
    } catch (const FileError &) {
        return Failure::Unwritable;
    }
    // Once another writer kept the lock for a whole wait, later changes only try it: each would
    // otherwise stall the caller again while that writer holds on.
    const SettingsLock lock(lockPath(), m_lockWasHeld ? std::chrono::milliseconds(0) : m_lockWait);
    m_lockWasHeld = lock.failure() == Failure::Locked;
    if (lock.failure())
        return lock.failure();
    return write();
}

std::optional<SettingsFile::Failure> SettingsFile::write()
{
    const Contents contents = readFile();
    if (!contents.replaceable)
        return Failure::Unreadable;
    // Over a damaged file, what this store read before stands in for it; the file is kept aside.
    QVariantMap merged = contents.state == StoreFile::State::Unreadable ? m_values : contents.values;
    for (auto change = m_pending.cbegin(); change != m_pending.cend(); ++change) {
        if (change.value().isValid())
            merged.insert(change.key(), change.value());
        else
            merged.remove(change.key());
    }
    try {
        storeFileOf(m_path).write(QJsonDocument(QJsonObject::fromVariantMap(merged)).toJson(), contents.state);
    } catch (const FileError &) {
        return Failure::Unwritable;
    }
    m_values = merged;
    m_pending.clear();
    return std::nullopt;
}

} // namespace corbelan
