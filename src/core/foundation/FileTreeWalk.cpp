#include "foundation/FileTreeWalk.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <memory>

namespace corbelan {
namespace {

using End = FileTreeWalkOutcome::End;

struct ListingCloser
{
    void operator()(DIR *listing) const { ::closedir(listing); }
};

// A folder met and still to be listed, with the file number it had when it was met.
struct PendingFolder
{
    QByteArray path;
    QByteArray relativePath;
    int depth = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// Opens a folder met on the walk without following a link, and only when it is still the one
// that was met: a folder swapped for another between the two looks is not entered.
int openMetFolder(const PendingFolder &folder)
{
    const int descriptor = ::open(folder.path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat opened
    {
    };
    if (::fstat(descriptor, &opened) != 0 || opened.st_dev != folder.device || opened.st_ino != folder.inode) {
        ::close(descriptor);
        errno = ESTALE;
        return -1;
    }
    return descriptor;
}

class TreeWalk final
{
public:
    TreeWalk(const FileTreeWalkRules &rules, const std::function<bool(const FileTreeEntry &)> &visit)
        : m_rules(rules)
        , m_visit(visit)
    {
    }

    FileTreeWalkOutcome run(const QByteArray &root)
    {
        // The root alone is opened following a link.
        const int descriptor = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat status
        {
        };
        if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
            const int error = errno;
            if (descriptor >= 0)
                ::close(descriptor);
            return {End::RootUnreadable, root, error};
        }
        m_rootDevice = status.st_dev;
        std::optional<FileTreeWalkOutcome> ended = list(descriptor, {root, {}, 0, status.st_dev, status.st_ino});
        while (!ended && !m_pending.empty()) {
            const PendingFolder folder = std::move(m_pending.front());
            m_pending.pop_front();
            const int opened = openMetFolder(folder);
            if (opened < 0) {
                if (m_rules.stopAtUnreadable)
                    return {End::Unreadable, folder.path, errno};
                continue;
            }
            ended = list(opened, folder);
        }
        return ended.value_or(FileTreeWalkOutcome{});
    }

private:
    // Lists one open folder (the descriptor passes to the listing); an outcome when the walk ends.
    std::optional<FileTreeWalkOutcome> list(int descriptor, const PendingFolder &folder)
    {
        const std::unique_ptr<DIR, ListingCloser> listing(::fdopendir(descriptor));
        if (!listing) {
            const int error = errno;
            ::close(descriptor);
            if (m_rules.stopAtUnreadable)
                return FileTreeWalkOutcome{End::Unreadable, folder.path, error};
            return std::nullopt;
        }
        for (;;) {
            errno = 0;
            const dirent *found = ::readdir(listing.get());
            if (found == nullptr)
                break;
            const QByteArray name(found->d_name);
            if (name == "." || name == ".." || (m_rules.skipHidden && name.startsWith('.')))
                continue;
            if (++m_met > m_rules.maximumEntries)
                return FileTreeWalkOutcome{End::TooManyEntries, {}, 0};
            if (std::optional<FileTreeWalkOutcome> ended = meet(listing.get(), folder, name))
                return ended;
        }
        if (errno != 0 && m_rules.stopAtUnreadable)
            return FileTreeWalkOutcome{End::Unreadable, folder.path, errno};
        return std::nullopt;
    }

    std::optional<FileTreeWalkOutcome> meet(DIR *listing, const PendingFolder &folder, const QByteArray &name)
    {
        FileTreeEntry entry;
        entry.path = folder.path.endsWith('/') ? folder.path + name : folder.path + '/' + name;
        entry.relativePath = folder.relativePath.isEmpty() ? name : folder.relativePath + '/' + name;
        entry.depth = folder.depth + 1;
        struct stat status
        {
        };
        if (::fstatat(::dirfd(listing), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.status = status;
            entry.onRootFileSystem = status.st_dev == m_rootDevice;
        } else if (m_rules.stopAtUnreadable) {
            return FileTreeWalkOutcome{End::Unreadable, entry.path, errno};
        }
        if (!m_visit(entry))
            return FileTreeWalkOutcome{End::Stopped, {}, 0};
        if (entry.status && S_ISDIR(entry.status->st_mode) && entry.depth < m_rules.maximumDepth
            && (entry.onRootFileSystem || !m_rules.sameFileSystem)) {
            m_pending.push_back({entry.path, entry.relativePath, entry.depth, status.st_dev, status.st_ino});
        }
        return std::nullopt;
    }

    const FileTreeWalkRules &m_rules;
    const std::function<bool(const FileTreeEntry &)> &m_visit;
    dev_t m_rootDevice = 0;
    qint64 m_met = 0;
    std::deque<PendingFolder> m_pending;
};

} // namespace

FileTreeWalkOutcome walkFileTree(const QString &root, const FileTreeWalkRules &rules,
                                 const std::function<bool(const FileTreeEntry &)> &visit)
{
    return TreeWalk(rules, visit).run(QFile::encodeName(root));
}

} // namespace corbelan
