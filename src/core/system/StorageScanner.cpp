#include "system/StorageScanner.h"

#include "foundation/PropertyList.h"
#include "platform/MountedVolumes.h"
#include "process/ToolRunning.h"
#include "system/DiskIdentifier.h"

#include <cmath>
#include <limits>

namespace corbelan {
namespace {

const QString kConnectedDrivesUnreadable = QStringLiteral("The list of connected drives couldn’t be read.");
const QString kMountedVolumesUnreadable = QStringLiteral("Mounted volumes couldn’t be read.");
const QString kUnnamedDisk = QStringLiteral("External disk");

template <typename T> QList<T> firstOf(const QList<T> &list, qsizetype count)
{
    return list.first(qMin(list.size(), count));
}

QString pathOf(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded);
}

QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar character) {
        return character == QLatin1Char(' ') || character == QLatin1Char('\t');
    };
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// One disk-utility partition or volume dictionary as a mounted volume, matched to the
// mounted-volume list by its mount point.
std::optional<ExternalDisk::Volume> volumeOf(const QVariantMap &dictionary,
                                             const std::optional<QList<MountedVolume>> &mounted)
{
    const std::optional<QString> mountPoint = propertyText(dictionary, QStringLiteral("MountPoint"));
    if (!mountPoint || mountPoint->isEmpty())
        return std::nullopt;
    const MountedVolume *match = nullptr;
    if (mounted) {
        for (const MountedVolume &entry : *mounted) {
            if (pathOf(entry.url) == *mountPoint) {
                match = &entry;
                break;
            }
        }
    }
    ExternalDisk::Volume volume;
    volume.mountPoint = *mountPoint;
    if (const auto name = propertyText(dictionary, QStringLiteral("VolumeName")))
        volume.name = *name;
    else
        volume.name = match ? match->name : *mountPoint;
    if (match) {
        volume.availableBytes = match->available;
        volume.fileSystem = match->fileSystem;
    }
    return volume;
}

bool hasMountPoint(const QList<ExternalDisk::Volume> &volumes, const QString &mountPoint)
{
    return std::any_of(volumes.cbegin(), volumes.cend(),
                       [&](const ExternalDisk::Volume &volume) { return volume.mountPoint == mountPoint; });
}

bool isBackupVolume(const ExternalDisk::Volume &volume, const TimeMachineMarks &timeMachine)
{
    return timeMachine.mountPoints.contains(volume.mountPoint) || timeMachine.names.contains(volume.name);
}

bool isNetworkShare(const MountedVolume &entry)
{
    static const QStringList schemes{
        QStringLiteral("smb"),   QStringLiteral("afp"),  QStringLiteral("nfs"),  QStringLiteral("webdav"),
        QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("cifs"),
    };
    if (entry.local || !pathOf(entry.url).startsWith(QLatin1String("/Volumes/")))
        return false;
    const QString scheme = entry.remount ? entry.remount->scheme().toLower() : QString();
    return schemes.contains(scheme);
}

QList<NetworkVolume> networkVolumesOf(const QList<MountedVolume> &mounted, const TimeMachineMarks &timeMachine)
{
    QList<NetworkVolume> result;
    for (const MountedVolume &entry : mounted) {
        if (!isNetworkShare(entry))
            continue;
        NetworkVolume volume;
        volume.name = entry.name;
        if (const QString host = entry.remount->host(); !host.isEmpty())
            volume.server = host;
        volume.isTimeMachineDestination =
            timeMachine.mountPoints.contains(pathOf(entry.url)) || timeMachine.names.contains(entry.name);
        result.append(volume);
    }
    return result;
}

// "/" is named by itself, other mount points by their last path component.
QString lastPathComponent(const QString &path)
{
    const QString component = path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    return component.isEmpty() ? path : component;
}

} // namespace

StorageScanner::StorageScanner(std::shared_ptr<const ToolRunning> runner, std::shared_ptr<const MountedVolumes> volumes,
                               Clock now)
    : StorageScanner(std::move(runner), VolumeRead([volumes] { return mountedVolumes(*volumes); }), std::move(now))
{
}

StorageScanner::StorageScanner(std::shared_ptr<const ToolRunning> runner, VolumeRead volumes, Clock now)
    : m_runner(std::move(runner))
    , m_volumes(std::move(volumes))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    Q_ASSERT(m_runner);
}

TimeMachineMarks TimeMachineMarks::from(const std::optional<TimeMachineStatus> &status)
{
    TimeMachineMarks marks;
    if (!status)
        return marks;
    for (const TimeMachineDestination &destination : status->destinations) {
        if (destination.mountPoint)
            marks.mountPoints.insert(*destination.mountPoint);
        if (destination.name)
            marks.names.insert(*destination.name);
    }
    return marks;
}

StorageInventory StorageScanner::read(const TimeMachineMarks &timeMachine) const
{
    const std::optional<QList<MountedVolume>> mounted = m_volumes();
    const MountedVolume *startup = nullptr;
    if (mounted) {
        for (const MountedVolume &entry : *mounted) {
            if (pathOf(entry.url) == QLatin1String("/")) {
                startup = &entry;
                break;
            }
        }
    }

    StorageInventory inventory;
    const std::optional<QVariantMap> list = plist(
        {QStringLiteral("list"), QStringLiteral("-plist"), QStringLiteral("external"), QStringLiteral("physical")});
    if (list)
        inventory.externalDisks = externalDisks(*list, mounted, timeMachine);
    if (mounted)
        inventory.networkVolumes = networkVolumesOf(*mounted, timeMachine);

    inventory.checkedAt = m_now();
    if (startup) {
        inventory.startupAvailableBytes = startup->available;
        inventory.startupTotalBytes = startup->total;
    }
    if (!mounted)
        inventory.limitation = kMountedVolumesUnreadable;
    else if (!list)
        inventory.limitation = kConnectedDrivesUnreadable;
    return inventory;
}

QList<ExternalDisk> StorageScanner::externalDisks(const QVariantMap &list,
                                                  const std::optional<QList<MountedVolume>> &mounted,
                                                  const TimeMachineMarks &timeMachine) const
{
    const QList<QVariantMap> all =
        propertyDictionaryList(list, QStringLiteral("AllDisksAndPartitions")).value_or(QList<QVariantMap>());
    const QStringList wholeDisks = propertyTextList(list, QStringLiteral("WholeDisks")).value_or(QStringList());
    QList<ExternalDisk> disks;
    for (const QString &identifier : firstOf(wholeDisks, kMaximumWholeDisks)) {
        if (!isWholeDiskIdentifier(identifier))
            continue;
        QVariantMap entry;
        for (const QVariantMap &candidate : all) {
            if (propertyText(candidate, QStringLiteral("DeviceIdentifier")) == identifier) {
                entry = candidate;
                break;
            }
        }
        if (auto disk = readDisk(identifier, entry, mounted, timeMachine))
            disks.append(*disk);
    }
    return disks;
}

std::optional<ExternalDisk> StorageScanner::readDisk(const QString &identifier, const QVariantMap &entry,
                                                     const std::optional<QList<MountedVolume>> &mounted,
                                                     const TimeMachineMarks &timeMachine) const
{
    const QVariantMap info =
        plist({QStringLiteral("info"), QStringLiteral("-plist"), identifier}).value_or(QVariantMap());
    // Disk images and other virtual disks.
    if (propertyText(info, QStringLiteral("VirtualOrPhysical")) == QStringLiteral("Virtual"))
        return std::nullopt;
    const QList<QVariantMap> partitions =
        propertyDictionaryList(entry, QStringLiteral("Partitions")).value_or(QList<QVariantMap>());

    ExternalDisk disk;
    disk.id = identifier;
    // A file system written straight onto the whole disk comes first.
    if (auto volume = volumeOf(entry, mounted))
        disk.volumes.append(*volume);
    for (const QVariantMap &partition : firstOf(partitions, kMaximumPartitions)) {
        if (auto volume = volumeOf(partition, mounted))
            disk.volumes.append(*volume);
        else if (propertyText(partition, QStringLiteral("Content")) == QStringLiteral("Apple_APFS"))
            appendContainerVolumes(partition, mounted, disk.volumes);
    }
    disk.isTimeMachineDestination =
        std::any_of(disk.volumes.cbegin(), disk.volumes.cend(),
                    [&](const ExternalDisk::Volume &volume) { return isBackupVolume(volume, timeMachine); });
    const std::optional<QString> mediaName = propertyText(info, QStringLiteral("MediaName"));
    disk.name = mediaName ? trimmedBlanks(*mediaName) : kUnnamedDisk;
    disk.sizeBytes = propertyInteger(info, QStringLiteral("Size"));
    if (!disk.sizeBytes)
        disk.sizeBytes = propertyInteger(info, QStringLiteral("TotalSize"));
    disk.connection = propertyText(info, QStringLiteral("BusProtocol"));
    disk.observationIdentity = USBObservationIdentity::read(info, partitions);
    return disk;
}

// An APFS physical store holds no mounted file system itself; the volumes of its container
// are what is mounted. A container spread over several stores is listed once.
void StorageScanner::appendContainerVolumes(const QVariantMap &partition,
                                            const std::optional<QList<MountedVolume>> &mounted,
                                            QList<ExternalDisk::Volume> &volumes) const
{
    const std::optional<QString> store = propertyText(partition, QStringLiteral("DeviceIdentifier"));
    if (!store || !isSliceIdentifier(*store))
        return;
    const std::optional<QVariantMap> storeInfo = plist({QStringLiteral("info"), QStringLiteral("-plist"), *store});
    if (!storeInfo)
        return;
    const std::optional<QString> container = propertyText(*storeInfo, QStringLiteral("APFSContainerReference"));
    if (!container || !isWholeDiskIdentifier(*container))
        return;
    const std::optional<QVariantMap> containerList =
        plist({QStringLiteral("list"), QStringLiteral("-plist"), *container});
    if (!containerList)
        return;
    const QList<QVariantMap> entries =
        propertyDictionaryList(*containerList, QStringLiteral("AllDisksAndPartitions")).value_or(QList<QVariantMap>());
    for (const QVariantMap &entry : entries) {
        const QList<QVariantMap> apfsVolumes =
            propertyDictionaryList(entry, QStringLiteral("APFSVolumes")).value_or(QList<QVariantMap>());
        for (const QVariantMap &apfsVolume : firstOf(apfsVolumes, kMaximumContainerVolumes)) {
            const std::optional<ExternalDisk::Volume> volume = volumeOf(apfsVolume, mounted);
            if (volume && !hasMountPoint(volumes, volume->mountPoint))
                volumes.append(*volume);
        }
    }
}

std::optional<QVariantMap> StorageScanner::plist(const QStringList &arguments) const
{
    const CommandResult result = m_runner->run(QString::fromLatin1(kDiskUtility), arguments, kDiskUtilityTimeout);
    if (!result.succeeded())
        return std::nullopt;
    return parsePropertyListDictionary(result.output);
}

std::optional<QList<MountedVolume>> StorageScanner::mountedVolumes(const MountedVolumes &source)
{
    const std::optional<QList<VolumeMount>> mounts = source.mounts();
    if (!mounts)
        return std::nullopt;
    QList<MountedVolume> result;
    for (const VolumeMount &mount : firstOf(*mounts, kMaximumMountedVolumes)) {
        MountedVolume entry;
        entry.url = QUrl::fromLocalFile(mount.mountPoint);
        entry.name = mount.name.value_or(lastPathComponent(mount.mountPoint));
        entry.local = mount.local.value_or(true);
        entry.remount = mount.remount;
        entry.fileSystem = mount.fileSystem;
        // A network server that stopped answering would block a capacity query indefinitely,
        // and nothing here uses the capacity of a share.
        if (entry.local) {
            if (const std::optional<VolumeCapacity> capacity = source.capacity(mount.mountPoint)) {
                entry.available = capacity->available;
                entry.total = capacity->total;
            }
        }
        result.append(entry);
    }
    return result;
}

} // namespace corbelan
