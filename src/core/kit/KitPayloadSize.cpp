#include "kit/KitPayloadSize.h"

#include <QFile>

#include <fts.h>
#include <memory>
#include <sys/stat.h>

namespace corbelan::KitPayloadSize {
namespace {

// Closes an fts walk when it goes out of scope.
struct WalkCloser
{
    void operator()(FTS *walk) const { fts_close(walk); }
};

std::optional<qint64> treeSize(const QByteArray &root)
{
    char *roots[] = {const_cast<char *>(root.constData()), nullptr};
    // Physical: links are reported, never followed; the root alone is followed when it is a link.
    const std::unique_ptr<FTS, WalkCloser> walk(fts_open(roots, FTS_PHYSICAL | FTS_COMFOLLOW | FTS_NOCHDIR, nullptr));
    if (!walk)
        return std::nullopt;
    qint64 entries = 0;
    qint64 total = 0;
    while (const FTSENT *entry = fts_read(walk.get())) {
        if (entry->fts_level == FTS_ROOTLEVEL) {
            if (entry->fts_info == FTS_DNR || entry->fts_info == FTS_ERR || entry->fts_info == FTS_NS)
                return std::nullopt;
            continue;
        }
        // A folder is seen twice, before and after its contents; it is one entry.
        if (entry->fts_info == FTS_DP)
            continue;
        if (++entries > kMaximumEntries)
            return std::nullopt;
        // Entries whose details cannot be read count as not regular files.
        if (entry->fts_info == FTS_F)
            total += static_cast<qint64>(entry->fts_statp->st_size);
    }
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
        return treeSize(encoded);
    struct stat own
    {
    };
    if (::lstat(encoded.constData(), &own) != 0)
        return std::nullopt;
    return static_cast<qint64>(own.st_size);
}

} // namespace corbelan::KitPayloadSize
