#include "media/AppleInstallerVerification.h"

#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace corbelan {
namespace {

struct VerifiedInstaller
{
    qint64 size = 0;
    QDateTime modificationDate;
    QString version;
};

struct VerifiedInstallers
{
    std::mutex mutex;
    QHash<QString, VerifiedInstaller> byPath;
};

VerifiedInstallers &verifiedInstallers()
{
    static VerifiedInstallers records;
    return records;
}

} // namespace

std::optional<QDateTime> AppleInstallerVerification::sharedSupportModificationDate(const QString &appPath)
{
    const QFileInfo image(appPath + QStringLiteral("/Contents/SharedSupport/SharedSupport.dmg"));
    if (!image.exists())
        return std::nullopt;
    const QDateTime modified = image.lastModified().toUTC();
    if (!modified.isValid())
        return std::nullopt;
    return modified;
}

std::optional<QString> AppleInstallerVerification::cachedVersion(const QString &path, std::optional<qint64> size)
{
    if (!size)
        return std::nullopt;
    // The file system is read before taking the lock so that no caller waits on another's disk.
    const auto modified = sharedSupportModificationDate(path);
    if (!modified)
        return std::nullopt;
    auto &records = verifiedInstallers();
    const std::lock_guard lock(records.mutex);
    const auto found = records.byPath.constFind(path);
    if (found == records.byPath.constEnd() || found->size != *size || found->modificationDate != *modified)
        return std::nullopt;
    return found->version;
}

void AppleInstallerVerification::recordVerifiedVersion(const QString &path, qint64 size,
                                                       const QDateTime &modificationDate, const QString &version)
{
    auto &records = verifiedInstallers();
    const std::lock_guard lock(records.mutex);
    records.byPath.insert(path, {size, modificationDate.toUTC(), version});
}

} // namespace corbelan
