/*
 * Builds one report per external physical disk by running the disk utility and reading the
 * property lists it prints. scan() lists the disks once and hands the shared partition entries to
 * inspect(), which gathers a disk's details, widens its partitions with the volumes of their APFS
 * containers, and looks in those volumes for OpenCore, a kit and an installer. The order inside
 * inspect() matters: the size and the volume list must exist before protection is decided, and the
 * partition layout before the OpenCore check. Evidence that couldn't be read is kept apart from
 * evidence known to be missing. The object's members are set in the constructor, and both scan()
 * and inspect() are const.
 */
#include "kit/RecoveryUSBVerifier.h"

#include "foundation/PropertyList.h"
#include "kit/KitScanDefaults.h"
#include "media/PatcherDownloadOffer.h"
#include "process/ToolRunning.h"
#include "system/DiskIdentifier.h"
#include "system/StorageScanner.h"
#include "system/USBObservationIdentity.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corbelan {
namespace {

const QString kScanFailed = QStringLiteral("External drives couldn’t be inspected.");
const QString kUnidentifiedDrive = QStringLiteral("Unidentified drive");
const QString kTimeMachineDisk = QStringLiteral("Time Machine destination · protect this disk");
const QString kIdentityNotVerified = QStringLiteral("Drive identity not verified · do not modify");

// Turns an absent list into an empty one, for places where having no entries is an ordinary
// answer. scan() calls propertyDictionaryList directly instead, because there an absent list has
// to fail the whole scan.
QList<QVariantMap> dictionariesAt(const QVariantMap &dictionary, const QString &key)
{
    return propertyDictionaryList(dictionary, key).value_or(QList<QVariantMap>());
}

template <typename T> QList<T> firstOf(const QList<T> &list, qsizetype count)
{
    // QList::first(n) requires n to be no larger than the list, so the count is clamped; a list of
    // 3 with a limit of 8 comes back whole.
    return list.first(qMin(list.size(), count));
}

// The evidence of the partition map, and the EFI value before an EFI volume is looked for.
std::pair<USBEvidence, USBEvidence> layoutOf(const std::optional<QVariantMap> &entry)
{
    if (!entry)
        return {USBEvidence::Unknown, USBEvidence::Unknown};
    const std::optional<QString> content = propertyText(*entry, QStringLiteral("Content"));
    if (!content)
        return {USBEvidence::Unknown, USBEvidence::Unknown};
    // With a GUID map the partitions can be listed, so the EFI value starts as Missing and
    // inspect() raises it to Found once an EFI volume turns up.
    if (*content == QLatin1String("GUID_partition_scheme"))
        return {USBEvidence::Found, USBEvidence::Missing};
    // Another content text settles that there is no GUID map, but says nothing about EFI. For
    // example, "FDisk_partition_scheme" gives Missing for the map and Unknown for EFI.
    return {USBEvidence::Missing, USBEvidence::Unknown};
}

// Whether the disk has a partition map of any kind; a file system written onto the whole disk
// (most USB sticks) has none.
USBEvidence partitionMapOf(const std::optional<QVariantMap> &entry)
{
    const std::optional<QString> content = entry ? propertyText(*entry, QStringLiteral("Content")) : std::nullopt;
    if (!content)
        return USBEvidence::Unknown;
    return isPartitionScheme(*content) ? USBEvidence::Found : USBEvidence::Missing;
}

// True only on positive evidence: the disk must be reported as physical and explicitly as not
// internal. Absent details count as unconfirmed, which makes protectionOf() protect the drive.
bool isConfirmedPhysical(const std::optional<QVariantMap> &info)
{
    if (!info)
        return false;
    const QVariant internal = info->value(QStringLiteral("Internal"));
    // The type check matters because a missing "Internal" key yields an invalid QVariant whose
    // toBool() is false, which would otherwise pass for an external disk.
    return propertyText(*info, QStringLiteral("VirtualOrPhysical")) == QStringLiteral("Physical")
           && internal.typeId() == QMetaType::Bool && !internal.toBool();
}

// A Time Machine disk first; then a drive whose identity or size is not confirmed.
std::optional<QString> protectionOf(const QList<QVariantMap> &volumes, const std::optional<QVariantMap> &info,
                                    const std::optional<qint64> &sizeBytes, const QSet<QString> &backupMountPoints,
                                    const QSet<QString> &backupNames)
{
    // One matching volume is enough to protect the whole disk. The name is compared as well as the
    // mount point, so a backup volume that is not mounted can still be recognized.
    const bool isBackupDisk = std::any_of(volumes.cbegin(), volumes.cend(), [&](const QVariantMap &volume) {
        const std::optional<QString> mountPoint = propertyText(volume, QStringLiteral("MountPoint"));
        return backupNames.contains(propertyText(volume, QStringLiteral("VolumeName")).value_or(QString()))
               || (mountPoint && backupMountPoints.contains(*mountPoint));
    });
    if (isBackupDisk)
        return kTimeMachineDisk;
    // A size of zero or below is treated like an unknown size.
    if (!isConfirmedPhysical(info) || !sizeBytes || *sizeBytes <= 0)
        return kIdentityNotVerified;
    return std::nullopt;
}

// Returns the first volume whose content is exactly "EFI"; a volume without a content text never
// matches.
std::optional<QVariantMap> efiVolume(const QList<QVariantMap> &volumes)
{
    for (const QVariantMap &volume : volumes) {
        if (propertyText(volume, QStringLiteral("Content")) == QStringLiteral("EFI"))
            return volume;
    }
    return std::nullopt;
}

} // namespace

// Each probe of the file system can be replaced by the caller; an empty one falls back to its
// KitScanDefaults counterpart. The runner has no fallback and must not be null, since plist()
// dereferences it.
RecoveryUSBVerifier::RecoveryUSBVerifier(std::shared_ptr<const ToolRunning> runner, QString mountRoot, Exists exists,
                                         Names names, FileSize fileSize, VerifyPackage verifyPackage,
                                         VerifyKit verifyKit)
    : m_runner(std::move(runner))
    , m_mountRoot(std::move(mountRoot))
    , m_exists(exists ? std::move(exists) : Exists(&KitScanDefaults::exists))
    , m_names(names ? std::move(names) : Names(&KitScanDefaults::names))
    , m_fileSize(fileSize ? std::move(fileSize) : FileSize(&KitScanDefaults::fileSize))
    , m_verifyPackage(verifyPackage ? std::move(verifyPackage) : VerifyPackage(&KitScanDefaults::verifyPackage))
    , m_verifyKit(verifyKit ? std::move(verifyKit) : VerifyKit(&KitScanDefaults::verifyKit))
{
    Q_ASSERT(m_runner);
}

RecoveryUSBScan RecoveryUSBVerifier::scan(const std::optional<TimeMachineStatus> &timeMachine,
                                          const std::optional<PatcherDownloadOffer> &offer) const
{
    RecoveryUSBScan result;
    const std::optional<QVariantMap> list = plist(
        {QStringLiteral("list"), QStringLiteral("-plist"), QStringLiteral("external"), QStringLiteral("physical")});
    // Absent and empty differ here: an empty list of disks is a successful scan with no drives,
    // while an absent one means the answer couldn't be read and sets the limitation.
    const std::optional<QStringList> wholeDisks =
        list ? propertyTextList(*list, QStringLiteral("WholeDisks")) : std::nullopt;
    const std::optional<QList<QVariantMap>> entries =
        list ? propertyDictionaryList(*list, QStringLiteral("AllDisksAndPartitions")) : std::nullopt;
    // A partial list would read as "no other drive", so a list too long to inspect fails whole.
    if (!wholeDisks || !entries || wholeDisks->size() > kMaximumWholeDisks) {
        result.limitation = kScanFailed;
        return result;
    }
    const TimeMachineMarks marks = TimeMachineMarks::from(timeMachine);
    for (const QString &identifier : *wholeDisks) {
        // The identifier becomes an argument of the disk utility in inspect(), so text that
        // doesn't have the form of a whole disk is skipped before any command is run with it.
        if (isWholeDiskIdentifier(identifier))
            result.drives.append(inspect(identifier, *entries, marks.mountPoints, marks.names, offer));
    }
    return result;
}

// Failure of a single query doesn't end the inspection. Without the info dictionary the drive
// keeps a placeholder name and no size, and protectionOf() then always gives a reason; without a
// list entry the layout evidence is Unknown and there are no volumes to search.
RecoveryUSBReport RecoveryUSBVerifier::inspect(const QString &identifier, const QList<QVariantMap> &entries,
                                               const QSet<QString> &backupMountPoints, const QSet<QString> &backupNames,
                                               const std::optional<PatcherDownloadOffer> &offer) const
{
    const std::optional<QVariantMap> info = plist({QStringLiteral("info"), QStringLiteral("-plist"), identifier});
    std::optional<QVariantMap> entry;
    for (const QVariantMap &candidate : entries) {
        if (propertyText(candidate, QStringLiteral("DeviceIdentifier")) == identifier) {
            entry = candidate;
            break;
        }
    }
    const QList<QVariantMap> partitions =
        entry ? dictionariesAt(*entry, QStringLiteral("Partitions")) : QList<QVariantMap>();
    // Both lists are needed later: the searches use the widened volumes, while the observation
    // identity is read from the plain partitions.
    QList<QVariantMap> volumes = allVolumes(partitions);
    // A file system written straight onto the whole disk (most USB sticks) is listed with its
    // mount point on the disk's own entry; it is looked into like any other volume.
    if (entry && propertyText(*entry, QStringLiteral("MountPoint")))
        volumes.prepend(*entry);

    RecoveryUSBReport report;
    report.id = identifier;
    std::tie(report.gptLayout, report.efiPartition) = layoutOf(entry);
    report.partitionMap = partitionMapOf(entry);
    const std::optional<QString> mediaName = info ? propertyText(*info, QStringLiteral("MediaName")) : std::nullopt;
    report.name = mediaName ? mediaName->trimmed() : kUnidentifiedDrive;
    if (info) {
        report.sizeBytes = propertyInteger(*info, QStringLiteral("Size"));
        // "TotalSize" is consulted only when "Size" gives no integer. A "Size" of 0 is kept, and
        // the drive is then protected.
        if (!report.sizeBytes)
            report.sizeBytes = propertyInteger(*info, QStringLiteral("TotalSize"));
        report.connection = propertyText(*info, QStringLiteral("BusProtocol"));
    }

    report.protectedReason = protectionOf(volumes, info, report.sizeBytes, backupMountPoints, backupNames);

    const std::optional<QVariantMap> efi = efiVolume(volumes);
    std::optional<QString> efiFolder;
    if (efi) {
        // Overrides the starting value from layoutOf(), so an EFI volume counts as Found even
        // where the map left it Unknown. An EFI partition that is present but not mounted has no
        // folder, and efiMounted records that difference.
        report.efiPartition = USBEvidence::Found;
        efiFolder = mounted(*efi);
        report.efiMounted = efiFolder.has_value();
    }

    report.openCoreFiles = openCore(efi, efiFolder, report.gptLayout);
    // The local variable hides the member function of the same name, so the call needs this->.
    const ToolsEvidence tools = this->tools(volumes, offer);
    report.offlineKit = tools.kit;
    report.kitChecksums = tools.checksums;
    report.patcherPackage = tools.package;
    report.patcherIntegrity = tools.integrity;
    report.tessaryApp = tools.app;
    report.kits = tools.kits;
    const InstallerEvidence installerFound = installer(volumes);
    report.installerFiles = installerFound.status;
    report.installerName = installerFound.name;
    report.observationIdentity = USBObservationIdentity::read(info, partitions);
    // The build details are read from the mounted EFI folder, so they need both a folder and
    // OpenCore files already found there.
    if (report.openCoreFiles == USBEvidence::Found && efiFolder)
        report.openCoreBuild = OpenCoreBuildInfo::read(*efiFolder);
    return report;
}

// A failed command and output that can't be parsed both come back as nullopt, so callers handle
// one kind of failure.
std::optional<QVariantMap> RecoveryUSBVerifier::plist(const QStringList &arguments) const
{
    const CommandResult result = m_runner->run(QString::fromLatin1(kDiskUtility), arguments, kDiskUtilityTimeout);
    if (!result.succeeded())
        return std::nullopt;
    return parsePropertyListDictionary(result.output);
}

// Keeps the partitions first, in their order, and appends the APFS volumes found behind them. An
// APFS partition names only a store, so two further queries are made: info on the store gives its
// container, and list on the container gives the volumes. For example, store disk4s2 may lead to
// container disk5, whose volumes are added. A step that fails skips that partition's volumes and
// leaves the rest intact.
QList<QVariantMap> RecoveryUSBVerifier::allVolumes(const QList<QVariantMap> &partitions) const
{
    QList<QVariantMap> volumes = partitions;
    // The limit applies at each level, to partitions, container entries and volumes, which bounds
    // the number of commands: at most two per partition examined.
    for (const QVariantMap &partition : firstOf(partitions, kMaximumPartitions)) {
        const std::optional<QString> store = propertyText(partition, QStringLiteral("DeviceIdentifier"));
        if (propertyText(partition, QStringLiteral("Content")) != QStringLiteral("Apple_APFS") || !store
            || !isSliceIdentifier(*store)) {
            continue;
        }
        const std::optional<QVariantMap> storeInfo = plist({QStringLiteral("info"), QStringLiteral("-plist"), *store});
        const std::optional<QString> container =
            storeInfo ? propertyText(*storeInfo, QStringLiteral("APFSContainerReference")) : std::nullopt;
        if (!container || !isWholeDiskIdentifier(*container))
            continue;
        const std::optional<QVariantMap> containerList =
            plist({QStringLiteral("list"), QStringLiteral("-plist"), *container});
        if (!containerList)
            continue;
        for (const QVariantMap &entry :
             firstOf(dictionariesAt(*containerList, QStringLiteral("AllDisksAndPartitions")), kMaximumPartitions)) {
            volumes.append(firstOf(dictionariesAt(entry, QStringLiteral("APFSVolumes")), kMaximumPartitions));
        }
    }
    return volumes;
}

// Returns the mount point only if it lies below the mount root and exists. The slash added to the
// root keeps out both the root itself and siblings that share its prefix: with root /Volumes,
// /Volumes/KIT passes and /VolumesOld/KIT does not.
std::optional<QString> RecoveryUSBVerifier::mounted(const QVariantMap &volume) const
{
    const std::optional<QString> mountPoint = propertyText(volume, QStringLiteral("MountPoint"));
    if (!mountPoint || !mountPoint->startsWith(m_mountRoot + QLatin1Char('/')))
        return std::nullopt;
    // The prefix test compares text only, so /Volumes/../etc would satisfy it. Whole components
    // are compared, which still lets a volume named "a..b" through.
    if (mountPoint->split(QLatin1Char('/'), Qt::SkipEmptyParts).contains(QStringLiteral("..")))
        return std::nullopt;
    if (!m_exists(*mountPoint))
        return std::nullopt;
    return *mountPoint;
}

// Always uses the default probe; a FileSize function given to the constructor has no effect here.
std::optional<qint64> RecoveryUSBVerifier::regularFileSize(const QString &path)
{
    return KitScanDefaults::fileSize(path);
}

// Compares canonical paths, so a symbolic link inside the folder that points elsewhere is
// rejected. canonicalFilePath() is empty for something that doesn't exist, and either one being
// empty gives false. The folder itself is not inside itself.
bool RecoveryUSBVerifier::staysInside(const QString &path, const QString &folder)
{
    const QString resolvedFolder = QFileInfo(folder).canonicalFilePath();
    const QString resolvedPath = QFileInfo(path).canonicalFilePath();
    // The added slash stops /Volumes/KIT2/a from counting as inside /Volumes/KIT. The root folder
    // already ends in one, and a second would make "//", which no canonical path starts with.
    return !resolvedFolder.isEmpty() && !resolvedPath.isEmpty()
           && resolvedPath.startsWith(resolvedFolder == QLatin1String("/") ? resolvedFolder
                                                                           : resolvedFolder + QLatin1Char('/'));
}

} // namespace corbelan
