/*
 * Remembers a kit folder so that it can be found again after its drive is mounted elsewhere or the
 * folder is moved within its file system. Making a reference splits the resolved path into the
 * mount point that holds it and the rest, and adds the volume identity and the inode. Resolving
 * runs the other way: it finds the mount by identity, tries the old relative path, and only then
 * searches by inode. The byte form is checked on reading, because its relative path is later
 * joined to a mount point.
 */
#include "kit/KitFolderReference.h"

#include "foundation/FileTreeWalk.h"
#include "foundation/JsonCoding.h"
#include "foundation/RegularFile.h"
#include "platform/VolumeIdentityReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <memory>

namespace corbelan {
namespace {

constexpr qint64 kMaximumMountTableBytes = qint64{4} * 1024 * 1024;

// The mount table writes space, tab, newline and backslash as a backslash and three octal digits.
QString unescapedMountPoint(const QByteArray &field)
{
    QByteArray decoded;
    for (qsizetype index = 0; index < field.size(); ++index) {
        const char character = field.at(index);
        // Three more characters must follow the backslash; "\040" at the very end of the field
        // still fits, while a shorter tail is kept as it stands.
        if (character == '\\' && index + 3 < field.size()) {
            bool valid = false;
            const int value = field.mid(index + 1, 3).toInt(&valid, 8);
            // Three octal digits reach 511 ("\777"), which does not fit a byte, so such a sequence
            // is left undecoded.
            if (valid && value < 256) {
                decoded.append(static_cast<char>(value));
                // Together with the loop's own step this moves past all four characters of the
                // escape.
                index += 3;
                continue;
            }
        }
        decoded.append(character);
    }
    // The name is decoded only after all bytes are restored, so a multi-byte character written
    // partly as escapes comes out whole.
    return QFile::decodeName(decoded);
}

bool lies(const QString &path, const QString &mountPoint)
{
    // The added slash keeps /mnt/usb from claiming /mnt/usb2. The root needs its own case, since
    // adding a slash to it would give "//", which no clean path starts with.
    return mountPoint == QLatin1String("/") || path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

QByteArray KitFolderReference::toBytes() const
{
    // The inode is written as text because a JSON number read as a double is exact only up to
    // 2^53, and an inode may use all 64 bits.
    return toCompactJson(JsonWriter()
                             .setOptional(QStringLiteral("volume"), volume)
                             .set(QStringLiteral("mountPoint"), mountPoint)
                             .set(QStringLiteral("relativePath"), relativePath)
                             .set(QStringLiteral("inode"), QString::number(inode))
                             .object());
}

std::optional<KitFolderReference> KitFolderReference::fromBytes(const QByteArray &bytes)
{
    try {
        const JsonReader reader(parseJsonObject(bytes, QStringLiteral("kit folder reference")));
        KitFolderReference reference;
        reference.volume = reader.optionalString(QStringLiteral("volume"));
        reference.mountPoint = reader.string(QStringLiteral("mountPoint"));
        reference.relativePath = reader.string(QStringLiteral("relativePath"));
        bool valid = false;
        reference.inode = reader.string(QStringLiteral("inode")).toULongLong(&valid);
        // A relative path that climbs out of its mount is not one this locator wrote.
        if (!valid || !reference.mountPoint.startsWith(QLatin1Char('/'))
            || reference.relativePath.startsWith(QLatin1Char('/'))
            || reference.relativePath.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
            return std::nullopt;
        }
        return reference;
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

KitFolderLocator::KitFolderLocator(std::shared_ptr<const VolumeIdentityReading> volumes, QString mountTable)
    : m_volumes(std::move(volumes))
    , m_mountTable(std::move(mountTable))
{
    Q_ASSERT(m_volumes);
}

std::optional<QString> KitFolderLocator::volumeIdentity(const QString &path) const
{
    return m_volumes->identity(path);
}

QStringList KitFolderLocator::mountPoints(const QByteArray &mountTable)
{
    QStringList points;
    for (const QByteArray &line : mountTable.split('\n')) {
        // In mountinfo the fifth field is the mount point, so "36 35 8:1 / /mnt/usb rw" gives
        // /mnt/usb; shorter lines, such as the empty one after the last newline, are skipped.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields.at(4).startsWith('/'))
            points.append(unescapedMountPoint(fields.at(4)));
    }
    return points;
}

QStringList KitFolderLocator::mountPoints() const
{
    const RegularFileContents table = readRegularFile(m_mountTable, kMaximumMountTableBytes);
    // An unreadable table gives an empty list: reference() then falls back to "/", and resolve()
    // finds no mount for a reference that has a volume.
    return table.isRead() ? mountPoints(table.bytes) : QStringList();
}

std::optional<KitFolderReference> KitFolderLocator::reference(const QString &path) const
{
    // Links are resolved first so that the path can be compared with mount points; the result is
    // empty when nothing exists there.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    struct stat status = {};
    if (resolved.isEmpty() || ::stat(QFile::encodeName(resolved).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    QString mountPoint = QStringLiteral("/");
    for (const QString &candidate : mountPoints()) {
        // The longest mount point holding the path wins: for /mnt/usb/Kit, /mnt/usb replaces "/"
        // and the relative path becomes "Kit".
        if (lies(resolved, candidate) && candidate.size() >= mountPoint.size())
            mountPoint = candidate;
    }
    KitFolderReference reference;
    reference.volume = volumeIdentity(resolved);
    reference.mountPoint = mountPoint;
    reference.relativePath = QDir(mountPoint).relativeFilePath(resolved);
    reference.inode = status.st_ino;
    return reference;
}

std::optional<QString> KitFolderLocator::resolve(const KitFolderReference &reference) const
{
    std::optional<QString> mountPoint;
    if (reference.volume) {
        // The file system may be mounted elsewhere now; a later mount over the same place wins.
        const QStringList points = mountPoints();
        // The search runs from the end of the table and stops at the first match. A mount whose
        // identity cannot be read never matches, because the reference's volume has a value here.
        for (auto point = points.crbegin(); point != points.crend() && !mountPoint; ++point) {
            if (volumeIdentity(*point) == reference.volume)
                mountPoint = *point;
        }
    } else if (QFileInfo(reference.mountPoint).isDir()) {
        mountPoint = reference.mountPoint;
    }
    if (!mountPoint)
        return std::nullopt;
    // Cleaning also handles a reference to the mount point itself, whose relative path is ".".
    const QString atPath = QDir::cleanPath(*mountPoint + QLatin1Char('/') + reference.relativePath);
    struct stat status = {};
    // Finding an item here ends the work, so the costly inode search runs only when the old path
    // gives nothing.
    if (::lstat(QFile::encodeName(atPath).constData(), &status) == 0)
        return atPath;
    return findByInode(*mountPoint, reference.inode);
}

std::optional<QString> KitFolderLocator::findByInode(const QString &mountPoint, quint64 inode) const
{
    // Breadth first, so the shallowest match is found and a deep tree cannot hide a near one;
    // links are not followed and other file systems are not entered.
    std::optional<QString> found;
    (void)walkFileTree(
        mountPoint,
        {.maximumEntries = kMaximumSearchedEntries, .maximumDepth = kMaximumSearchDepth, .sameFileSystem = true},
        [&](const FileTreeEntry &entry) {
            // An inode number is unique only within one file system, so an entry from another one
            // must not match even if its number is equal.
            if (entry.status && S_ISDIR(entry.status->st_mode) && entry.onRootFileSystem
                && entry.status->st_ino == inode)
                found = QFile::decodeName(entry.path);
            return !found;
        });
    // A search that reached its limits and one that saw everything without a match both give
    // nothing.
    return found;
}

} // namespace corbelan
