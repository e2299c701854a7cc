#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace corbelan {

class VolumeIdentityReading;

// Where a kit folder was, in a form that survives a move within its file system and resolves
// without mounting anything or asking the person: the identity of the file system, where it was
// mounted, the folder's path relative to that mount, and the folder's inode. It stands in for the
// file-system bookmarks of macOS and is stored as opaque bytes.
struct KitFolderReference
{
    std::optional<QString> volume;
    QString mountPoint;
    QString relativePath;
    quint64 inode = 0;

    [[nodiscard]] QByteArray toBytes() const;
    // Nothing for bytes that are not a reference.
    [[nodiscard]] static std::optional<KitFolderReference> fromBytes(const QByteArray &bytes);

    bool operator==(const KitFolderReference &) const = default;
};

// Makes and resolves folder references on this computer's mounts. Reads the mount table and the
// file system afresh on every call; blocks on file-system metadata, so call it off the main thread.
class KitFolderLocator final
{
public:
    // A folder moved elsewhere on its file system is looked for among at most this many entries.
    static constexpr int kMaximumSearchedEntries = 200'000;
    static constexpr int kMaximumSearchDepth = 24;

    // `volumes` must not be null; `mountTable` is a file in the form of /proc/self/mountinfo.
    explicit KitFolderLocator(std::shared_ptr<const VolumeIdentityReading> volumes,
                              QString mountTable = QStringLiteral("/proc/self/mountinfo"));

    // The identity of the file system that holds `path`.
    [[nodiscard]] std::optional<QString> volumeIdentity(const QString &path) const;
    // A reference to the folder at `path` (links resolved); nothing when there is no folder there.
    [[nodiscard]] std::optional<KitFolderReference> reference(const QString &path) const;
    // The folder's path now: its relative path on the mount of its file system when something is
    // there, else the directory with its inode found on that mount (never crossing into another
    // file system or following a link); nothing when the file system is not mounted or the
    // folder is gone.
    [[nodiscard]] std::optional<QString> resolve(const KitFolderReference &reference) const;

    // The mount points of a mount table's text, in table order, with escapes decoded.
    [[nodiscard]] static QStringList mountPoints(const QByteArray &mountTable);

private:
    [[nodiscard]] QStringList mountPoints() const;
    [[nodiscard]] std::optional<QString> findByInode(const QString &mountPoint, quint64 inode) const;

    std::shared_ptr<const VolumeIdentityReading> m_volumes;
    QString m_mountTable;
};

} // namespace corbelan
