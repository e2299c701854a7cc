#include "kit/RecoveryKitVerificationCache.h"

#include "foundation/FileTreeWalk.h"
#include "kit/OfflineKitIntegrityVerifier.h"
#include "platform/KernelFiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

QString nanoseconds(const struct timespec &time)
{
    return QString::number(static_cast<qint64>(time.tv_sec)) + QLatin1Char('.')
           + QStringLiteral("%1").arg(static_cast<qint64>(time.tv_nsec), 9, 10, QLatin1Char('0'));
}

// One line per visible entry: its path inside the folder, size (-1 for folders), modification
// and status-change times and file number. The status-change time cannot be set back by a
// program, so an edit hidden behind a restored modification time still shows.
QString entryLine(const QString &relative, const struct stat &info)
{
    const qint64 size = S_ISDIR(info.st_mode) ? -1 : static_cast<qint64>(info.st_size);
    return relative + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') + nanoseconds(info.st_mtim)
           + QLatin1Char('|') + nanoseconds(info.st_ctim) + QLatin1Char('|')
           + QString::number(static_cast<quint64>(info.st_ino));
}

std::optional<QString> resolvedPath(const QByteArray &path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.constData(), buffer) == nullptr)
        return std::nullopt;
    return QFile::decodeName(buffer);
}

// The fingerprint of a kit folder and the file numbers of the files it covers.
struct KitPrint
{
    QString lines;
    QSet<quint64> files;
};

std::optional<KitPrint> fingerprint(const QString &folder)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    QStringList lines{QStringLiteral("device:%1|folder:%2")
                          .arg(static_cast<quint64>(info.st_dev))
                          .arg(static_cast<quint64>(info.st_ino))};
    const std::optional<QString> root = resolvedPath(QFile::encodeName(folder));
    if (!root)
        return std::nullopt;
    const QString inside = *root == QLatin1String("/") ? *root : *root + QLatin1Char('/');
    // Hidden names are passed over, but the verifier follows a link that stays inside the kit
    // wherever it points, hidden places included: the target of every such link is part of the
    // fingerprint too, and a linked folder is walked like the kit's own. Links out of the kit are
    // refused by the verifier, so only the link itself counts.
    QList<QString> pending{folder};
    QSet<QString> walked{*root};
    QSet<quint64> files;
    qint64 entries = 0;
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        const QString label = current == folder ? QString() : QStringLiteral("@") + current;
        bool tooMany = false;
        const FileTreeWalkOutcome walk =
            walkFileTree(current, {.maximumEntries = RecoveryKitVerificationCache::kMaximumEntries, .skipHidden = true},
                         [&](const FileTreeEntry &entry) {
                             if (++entries > RecoveryKitVerificationCache::kMaximumEntries) {
                                 tooMany = true;
                                 return false;
                             }
                             const QString path = label + QLatin1Char('/') + QFile::decodeName(entry.relativePath);
                             if (!entry.status) {
                                 lines << path + QStringLiteral("|-1|0|0|0");
                                 return true;
                             }
                             lines << entryLine(path, *entry.status);
                             if (S_ISREG(entry.status->st_mode))
                                 files.insert(quint64(entry.status->st_ino));
                             if (!S_ISLNK(entry.status->st_mode))
                                 return true;
                             char target[PATH_MAX];
                             const ssize_t length = ::readlink(entry.path.constData(), target, sizeof target);
                             lines.last() += QStringLiteral("|link:")
                                             + QFile::decodeName(QByteArray(target, length < 0 ? 0 : length));
                             const std::optional<QString> resolved = resolvedPath(entry.path);
                             if (!resolved || !(*resolved + QLatin1Char('/')).startsWith(inside))
                                 return true;
                             struct stat targetInfo
                             {
                             };
                             if (::lstat(QFile::encodeName(*resolved).constData(), &targetInfo) != 0)
                                 return true;
                             lines << entryLine(QStringLiteral("@") + *resolved, targetInfo);
                             if (S_ISREG(targetInfo.st_mode))
                                 files.insert(quint64(targetInfo.st_ino));
                             if (S_ISDIR(targetInfo.st_mode) && !walked.contains(*resolved)) {
                                 walked.insert(*resolved);
                                 pending << *resolved;
                             }
                             return true;
                         });
        if (tooMany || walk.end == FileTreeWalkOutcome::End::TooManyEntries)
            return std::nullopt;
    }
    lines.sort();
    return KitPrint{lines.join(QLatin1Char('\n')), files};
}

// Whether a process this user can see maps one of `files` (by file number) shared and writable.
// Once such a mapping's pages are writable, writes through it change the file and leave its size
// and times as they were, so no fingerprint can tell. A file number alone may also name a file on
// another volume: such a kit is only verified once more than it needed.
bool isMappedForWriting(const QSet<quint64> &files, const QString &processes)
{
    if (files.isEmpty())
        return false;
    const QStringList ids = QDir(processes).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QByteArray maps;
    for (const QString &id : ids) {
        bool numeric = false;
        (void)id.toULongLong(&numeric);
        if (!numeric)
            continue;
        const QByteArray path = QFile::encodeName(processes + QLatin1Char('/') + id + QStringLiteral("/maps"));
        if (!readKernelFile(AT_FDCWD, path.constData(), maps))
            continue;
        // "start-end perms offset device inode path": the permissions read "rw?s" when shared and writable.
        for (const QByteArray &line : maps.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 5 || fields.at(1).size() < 4 || fields.at(1).at(1) != 'w' || fields.at(1).at(3) != 's')
                continue;
            bool read = false;
            const quint64 inode = fields.at(4).toULongLong(&read);
            if (read && files.contains(inode))
                return true;
        }
    }
    return false;
}

} // namespace

RecoveryKitVerificationCache::RecoveryKitVerificationCache(VolumeIdentity volumeIdentity, Verify verify,
                                                           QString processes)
    : m_volumeIdentity(std::move(volumeIdentity))
    , m_verify(std::move(verify))
    , m_processes(std::move(processes))
{
    if (!m_verify)
        m_verify = [](const QString &folder) { return OfflineKitIntegrityVerifier::verify(folder); };
}

QString RecoveryKitVerificationCache::key(const QString &folder)
{
    return QDir::cleanPath(QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder));
}

std::optional<RecoveryKitVerificationCache::State> RecoveryKitVerificationCache::stateOf(const QString &folder) const
{
    const std::optional<KitPrint> print = fingerprint(key(folder));
    if (!print)
        return std::nullopt;
    return State{print->lines, m_volumeIdentity ? m_volumeIdentity(key(folder)) : std::nullopt,
                 isMappedForWriting(print->files, m_processes)};
}

void RecoveryKitVerificationCache::store(const OfflineKitIntegrity &result, const QString &folder)
{
    const std::optional<State> state = stateOf(folder);
    if (!state || state->mappedForWriting)
        return;
    const std::lock_guard guard(m_lock);
    m_entries.insert(key(folder), Entry{state->fingerprint, state->volume, result});
}

std::optional<OfflineKitIntegrity> RecoveryKitVerificationCache::result(const QString &folder) const
{
    std::optional<Entry> entry;
    {
        const std::lock_guard guard(m_lock);
        const auto found = m_entries.constFind(key(folder));
        if (found == m_entries.cend())
            return std::nullopt;
        entry = *found;
    }
    const std::optional<State> state = stateOf(folder);
    if (!state || state->mappedForWriting || state->fingerprint != entry->fingerprint || state->volume != entry->volume)
        return std::nullopt;
    return entry->result;
}

std::optional<OfflineKitIntegrity> RecoveryKitVerificationCache::verifyIfNeeded(const QString &folder)
{
    if (std::optional<OfflineKitIntegrity> cached = result(folder))
        return cached;
    const std::optional<State> before = stateOf(folder);
    if (!before)
        return std::nullopt;
    const OfflineKitIntegrity verified = m_verify(key(folder));
    // What the cache cannot follow is checked afresh each time and never kept.
    if (before->mappedForWriting)
        return verified;
    const std::optional<State> after = stateOf(folder);
    // A folder that changed while it was hashed may match neither state.
    if (!after || after->fingerprint != before->fingerprint || after->volume != before->volume)
        return std::nullopt;
    const std::lock_guard guard(m_lock);
    m_entries.insert(key(folder), Entry{before->fingerprint, before->volume, verified});
    return verified;
}

OfflineKitIntegrity RecoveryKitVerificationCache::verifyAndStore(const QString &folder, const Verify &verify)
{
    const std::optional<State> before = stateOf(folder);
    const OfflineKitIntegrity verified = verify(key(folder));
    if (!before || before->mappedForWriting || verified.outcome == OfflineKitIntegrity::Outcome::Cancelled)
        return verified;
    const std::optional<State> after = stateOf(folder);
    if (!after || after->fingerprint != before->fingerprint || after->volume != before->volume)
        return verified;
    const std::lock_guard guard(m_lock);
    m_entries.insert(key(folder), Entry{before->fingerprint, before->volume, verified});
    return verified;
}

void RecoveryKitVerificationCache::invalidate()
{
    const std::lock_guard guard(m_lock);
    m_entries.clear();
}

void RecoveryKitVerificationCache::forget(const QString &folder)
{
    const std::lock_guard guard(m_lock);
    m_entries.remove(key(folder));
}

void RecoveryKitVerificationCache::forgetVolume(const QString &identity)
{
    const std::lock_guard guard(m_lock);
    m_entries.removeIf([&](const QHash<QString, Entry>::iterator &entry) { return entry->volume == identity; });
}

} // namespace corbelan
