/*
 * Finds the UUID of the file system that holds a path: it resolves the path, picks the source
 * device from the mount table, and searches the by-uuid links for one that resolves to the same
 * device. A failure at any step gives nullopt.
 */
#include "platform/LinuxVolumeIdentity.h"

#include "platform/KernelFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdlib>

namespace corbelan {
namespace {

// realpath() needs the path to exist, so a missing file or a dangling link gives nullopt.
std::optional<QString> canonical(const QString &path)
{
    char buffer[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), buffer) == nullptr)
        return std::nullopt;
    return QFile::decodeName(buffer);
}

// The added slash keeps "/data" from claiming "/database/x" while it still holds "/data/x".
bool holds(const QString &mountPoint, const QString &path)
{
    return mountPoint == QLatin1String("/") || path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

LinuxVolumeIdentity::LinuxVolumeIdentity(QString mountTable, QString devRoot)
    : m_mountTable(std::move(mountTable))
    , m_devRoot(std::move(devRoot))
{
}

std::optional<QString> LinuxVolumeIdentity::sourceDevice(const QByteArray &mountTable, const QString &resolvedPath)
{
    std::optional<QString> source;
    qsizetype bestLength = -1;
    for (const QByteArray &line : mountTable.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"));
        // Six fixed fields (0 to 5) and any optional ones come before the "-", so it can't stand
        // earlier than index 6. The source is the second field after it.
        if (fields.size() < 5 || separator < 6 || separator + 2 >= fields.size())
            continue;
        const QString mountPoint = unescapedMountField(fields.at(4));
        // Later entries for the same mount point are mounted over earlier ones.
        if (!holds(mountPoint, resolvedPath) || mountPoint.size() < bestLength)
            continue;
        bestLength = mountPoint.size();
        source = unescapedMountField(fields.at(separator + 2));
    }
    return source;
}

std::optional<QString> LinuxVolumeIdentity::identity(const QString &path) const
{
    const std::optional<QString> resolvedPath = canonical(path);
    if (!resolvedPath)
        return std::nullopt;
    const std::optional<QByteArray> table = readTextUpTo(m_mountTable, kMaximumMountTableBytes);
    if (!table)
        return std::nullopt;
    const std::optional<QString> source = sourceDevice(*table, *resolvedPath);
    if (!source || !source->startsWith(QStringLiteral("/dev/")))
        return std::nullopt;
    // Dropping four characters keeps the slash: "/dev/sda1" becomes "/sda1" below m_devRoot.
    const std::optional<QString> device = canonical(m_devRoot + source->mid(4));
    if (!device)
        return std::nullopt;
    const QDir byUUID(m_devRoot + QStringLiteral("/disk/by-uuid"));
    // QDir lists links to device nodes only when System is set.
    const QStringList names = byUUID.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (canonical(byUUID.filePath(name)) == device)
            return name;
    }
    return std::nullopt;
}

} // namespace corbelan
