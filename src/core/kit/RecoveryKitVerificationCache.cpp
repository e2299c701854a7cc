#include "kit/RecoveryKitVerificationCache.h"

#include "foundation/FileTreeWalk.h"
#include "kit/OfflineKitIntegrityVerifier.h"
#include "platform/KernelFiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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

// The file number of a line of a process's maps ("start-end perms offset device inode path", one
// space between the first five fields) when the mapping is shared; nothing otherwise.
std::optional<quint64> sharedMappingInode(const char *line, const char *end)
{
    const char *field = static_cast<const char *>(std::memchr(line, ' ', size_t(end - line)));
    // The fourth permission letter reads "s" for a shared mapping, "p" for a private one.
    if (field == nullptr || end - field < 5 || field[4] != 's')
        return std::nullopt;
    for (int skipped = 0; skipped < 3; ++skipped) {
        field = static_cast<const char *>(std::memchr(field + 1, ' ', size_t(end - field - 1)));
        if (field == nullptr)
            return std::nullopt;
    }
    quint64 inode = 0;
    const char *digit = field + 1;
    for (; digit < end && *digit >= '0' && *digit <= '9'; ++digit)
        inode = inode * 10 + quint64(*digit - '0');
    if (digit == field + 1)
        return std::nullopt;
    return inode;
}

// Whether a process this user can see maps one of `files` (by file number) shared. Once a shared
// mapping's pages are writable, writes through it change the file and leave its size and times as
// they were, so no fingerprint can tell. Its protection now says nothing: a mapping of a file
// opened for writing that reads "r--s" while the cache looks can be made writable again with
// mprotect, and the maps do not say how the file was opened. So every shared mapping counts; one
// of a file opened read-only, which could never write, only costs a fresh check. A file number
// alone may also name a file on another volume: such a kit is only verified once more than it
// needed. The maps are read into one buffer and only the shared lines are looked at, since this
// runs for every process on each check.
bool isMappedShared(const QSet<quint64> &files, const QString &processes)
{
    if (files.isEmpty())
        return false;
    const int folder = ::open(QFile::encodeName(processes).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    DIR *listing = ::fdopendir(::dup(folder));
    if (listing == nullptr) {
        ::close(folder);
        return false;
    }
    constexpr qsizetype kMapsCapacity = qsizetype{256} * 1024;
    QByteArray maps;
    bool mapped = false;
    while (!mapped) {
        const struct dirent *entry = ::readdir(listing);
        if (entry == nullptr)
            break;
        const char *name = entry->d_name;
        if (*name < '0' || *name > '9')
            continue;
        char path[NAME_MAX + sizeof "/maps"];
        std::snprintf(path, sizeof path, "%s/maps", name);
        // Sized before each read, so a long listing is read in one pass rather than again from its start.
        maps.resize(kMapsCapacity);
        if (!readKernelFile(folder, path, maps))
            continue;
        const char *line = maps.constData();
        const char *const end = line + maps.size();
        while (line < end && !mapped) {
            const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
            if (lineEnd == nullptr)
                lineEnd = end;
            const std::optional<quint64> inode = sharedMappingInode(line, lineEnd);
            mapped = inode && files.contains(*inode);
            line = lineEnd + 1;
        }
    }
    ::closedir(listing);
    ::close(folder);
    return mapped;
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
    std::optional<KitPrint> print = fingerprint(key(folder));
    if (!print)
        return std::nullopt;
    return State{std::move(print->lines), m_volumeIdentity ? m_volumeIdentity(key(folder)) : std::nullopt,
                 std::move(print->files)};
}

bool RecoveryKitVerificationCache::isMapped(const State &state) const
{
    return isMappedShared(state.files, m_processes);
}

std::optional<RecoveryKitVerificationCache::Entry> RecoveryKitVerificationCache::entryFor(const QString &folder) const
{
    const std::lock_guard guard(m_lock);
    const auto found = m_entries.constFind(key(folder));
    if (found == m_entries.cend())
        return std::nullopt;
    return *found;
}

void RecoveryKitVerificationCache::keep(const QString &folder, const State &state, const OfflineKitIntegrity &result)
{
    const std::lock_guard guard(m_lock);
    m_entries.insert(key(folder), Entry{state.fingerprint, state.volume, result});
}

void RecoveryKitVerificationCache::store(const OfflineKitIntegrity &result, const QString &folder)
{
    const std::optional<State> state = stateOf(folder);
    if (!state || isMapped(*state))
        return;
    keep(folder, *state, result);
}

std::optional<OfflineKitIntegrity> RecoveryKitVerificationCache::result(const QString &folder) const
{
    const std::optional<Entry> entry = entryFor(folder);
    if (!entry)
        return std::nullopt;
    const std::optional<State> state = stateOf(folder);
    // The processes are looked at only for a result that would otherwise be answered.
    if (!state || !entry->describes(*state) || isMapped(*state))
        return std::nullopt;
    return entry->result;
}

// The processes are looked at once, after the fingerprint and before any hashing: a mapping made
// later writes its first byte through a page fault that stamps the file's times (on every file
// system that writes back to a disk), so the fingerprint after the hashing, or at the next check,
// tells. Memory file systems stamp nothing; there a mapping still held is found by the next check.
std::optional<OfflineKitIntegrity> RecoveryKitVerificationCache::verifyIfNeeded(const QString &folder)
{
    const std::optional<State> before = stateOf(folder);
    if (!before)
        return std::nullopt;
    const std::optional<Entry> entry = entryFor(folder);
    const bool mapped = isMapped(*before);
    if (entry && entry->describes(*before) && !mapped)
        return entry->result;
    const OfflineKitIntegrity verified = m_verify(key(folder));
    // What the cache cannot follow is checked afresh each time and never kept.
    if (mapped)
        return verified;
    const std::optional<State> after = stateOf(folder);
    // A folder that changed while it was hashed may match neither state.
    if (!after || after->fingerprint != before->fingerprint || after->volume != before->volume)
        return std::nullopt;
    keep(folder, *before, verified);
    return verified;
}

OfflineKitIntegrity RecoveryKitVerificationCache::verifyAndStore(const QString &folder, const Verify &verify)
{
    const std::optional<State> before = stateOf(folder);
    const bool mapped = before && isMapped(*before);
    const OfflineKitIntegrity verified = verify(key(folder));
    if (!before || mapped || verified.outcome == OfflineKitIntegrity::Outcome::Cancelled)
        return verified;
    const std::optional<State> after = stateOf(folder);
    if (!after || after->fingerprint != before->fingerprint || after->volume != before->volume)
        return verified;
    keep(folder, *before, verified);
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
