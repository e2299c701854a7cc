#include "kit/KitPayloadSize.h"

#include "foundation/FileTreeWalk.h"

#include <QFile>

#include <sys/stat.h>

namespace corbelan::KitPayloadSize {
namespace {

std::optional<qint64> treeSize(const QString &root)
{
    qint64 total = 0;
    // Entries whose details cannot be read count as not regular files; an unreadable folder
    // below the root is one entry with nothing in it.
    const FileTreeWalkOutcome walk =
        walkFileTree(root, {.maximumEntries = kMaximumEntries}, [&](const FileTreeEntry &entry) {
            if (entry.status && S_ISREG(entry.status->st_mode))
                total += static_cast<qint64>(entry.status->st_size);
            return true;
        });
    if (walk.end != FileTreeWalkOutcome::End::Finished)
        return std::nullopt;
    return total;
}

} // namespace

std::optional<qint64> of(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat followed
    {
    };
    // The existence test follows a link, so a dangling one is no item.
    if (::stat(encoded.constData(), &followed) != 0)
        return std::nullopt;
    if (S_ISDIR(followed.st_mode))
        return treeSize(path);
    struct stat own
    {
    };
    if (::lstat(encoded.constData(), &own) != 0)
        return std::nullopt;
    return static_cast<qint64>(own.st_size);
}

} // namespace corbelan::KitPayloadSize
