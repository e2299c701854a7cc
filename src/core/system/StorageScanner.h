#pragma once

#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"

#include <QDateTime>
#include <QSet>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class MountedVolumes;
class ToolRunning;

// One entry of the mounted-volume list the storage scanner reads.
struct MountedVolume
{
    QUrl url; // the mount location, a file URL
    QString name;
    bool local = true;
    std::optional<QUrl> remount; // where a network share is mounted from
    std::optional<qint64> available;
    std::optional<qint64> total;
    std::optional<QString> fileSystem;

    bool operator==(const MountedVolume &) const = default;
};

// What the inventory needs of a Time Machine reading to mark backup disks and shares: the
// mount points and the names of its destinations (those that have one).
struct TimeMachineMarks
{
    QSet<QString> mountPoints;
    QSet<QString> names;

    // The marks of a Time Machine reading; both sets are empty without one.
    [[nodiscard]] static TimeMachineMarks from(const std::optional<TimeMachineStatus> &status);

    bool operator==(const TimeMachineMarks &) const = default;
};

// Reads the storage inventory from the mounted-volume list and the disk utility. Synchronous;
// every disk-utility call runs one after another on the caller's thread, so call it off the
// main thread.
class StorageScanner final
{
public:
    static constexpr const char *kDiskUtility = "/usr/sbin/diskutil";
    static constexpr double kDiskUtilityTimeout = 20;
    static constexpr int kMaximumMountedVolumes = 256;
    static constexpr int kMaximumWholeDisks = 32;
    static constexpr int kMaximumPartitions = 32;
    static constexpr int kMaximumContainerVolumes = 32;

    using VolumeRead = std::function<std::optional<QList<MountedVolume>>()>;
    using Clock = std::function<QDateTime()>;

    // Neither `runner` nor `volumes` may be null; an empty `now` reads the current time.
    StorageScanner(std::shared_ptr<const ToolRunning> runner, std::shared_ptr<const MountedVolumes> volumes,
                   Clock now = {});
    StorageScanner(std::shared_ptr<const ToolRunning> runner, VolumeRead volumes, Clock now = {});

    // Never fails: what could not be read is left out and `limitation` says so.
    [[nodiscard]] StorageInventory read(const TimeMachineMarks &timeMachine = {}) const;
    [[nodiscard]] StorageInventory read(const std::optional<TimeMachineStatus> &timeMachine) const
    {
        return read(TimeMachineMarks::from(timeMachine));
    }

    // The volumes `source` lists; nullopt when they cannot be listed.
    [[nodiscard]] static std::optional<QList<MountedVolume>> mountedVolumes(const MountedVolumes &source);

private:
    [[nodiscard]] std::optional<QVariantMap> plist(const QStringList &arguments) const;
    [[nodiscard]] QList<ExternalDisk> externalDisks(const QVariantMap &list,
                                                    const std::optional<QList<MountedVolume>> &mounted,
                                                    const TimeMachineMarks &timeMachine) const;
    // One whole disk; nullopt for a virtual one.
    [[nodiscard]] std::optional<ExternalDisk> readDisk(const QString &identifier, const QVariantMap &entry,
                                                       const std::optional<QList<MountedVolume>> &mounted,
                                                       const TimeMachineMarks &timeMachine) const;
    void appendContainerVolumes(const QVariantMap &partition, const std::optional<QList<MountedVolume>> &mounted,
                                QList<ExternalDisk::Volume> &volumes) const;

    std::shared_ptr<const ToolRunning> m_runner;
    VolumeRead m_volumes;
    Clock m_now;
};

} // namespace corbelan
