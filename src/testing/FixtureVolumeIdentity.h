#pragma once

#include "foundation/RegularFile.h"
#include "kit/KitFolderReference.h"
#include "platform/VolumeIdentityReading.h"

#include <QFileInfo>

namespace corbelan {

// Each mount of a mount table (a file in the form of /proc/self/mountinfo) is a file system of its
// own, named after its mount point: a path's identity names the mount that holds it, and a path
// that does not exist has none. Stands in where the system lists no file-system UUIDs, so that a
// folder is found again on its own mount, and a drive's folder is told apart from this Mac's.
class FixtureVolumeIdentity final : public VolumeIdentityReading
{
public:
    explicit FixtureVolumeIdentity(QString mountTable = QStringLiteral("/proc/self/mountinfo"))
        : m_mountTable(std::move(mountTable))
    {
    }

    [[nodiscard]] std::optional<QString> identity(const QString &path) const override
    {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        if (resolved.isEmpty())
            return std::nullopt;
        const RegularFileContents table = readRegularFile(m_mountTable, kMaximumTableBytes);
        QString holder = QStringLiteral("/");
        for (const QString &point : table.isRead() ? KitFolderLocator::mountPoints(table.bytes) : QStringList()) {
            const bool holds =
                point == QLatin1String("/") || resolved == point || resolved.startsWith(point + QLatin1Char('/'));
            if (holds && point.size() >= holder.size())
                holder = point;
        }
        return QStringLiteral("UUID-") + holder;
    }

private:
    static constexpr qint64 kMaximumTableBytes = qint64{4} * 1024 * 1024;

    QString m_mountTable;
};

} // namespace corbelan
