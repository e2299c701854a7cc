#pragma once

#include "foundation/USBEvidence.h"
#include "kit/RecoveryKitInspector.h"
#include "kit/RecoveryUSBReport.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class ToolRunning;
struct PatcherDownloadOffer;
struct TimeMachineStatus;

// What the tools and installer volumes of one drive hold: the values the scan copies into the
// report's kit, package, app, integrity and checksum fields, and the kit folders found.
struct ToolsEvidence
{
    USBEvidence kit = USBEvidence::Missing;
    USBEvidence package = USBEvidence::Missing;
    USBEvidence app = USBEvidence::Missing;
    USBEvidence integrity = USBEvidence::Unknown;
    USBEvidence checksums = USBEvidence::Missing;
    std::optional<QList<RecoveryKitFolderReport>> kits;

    bool operator==(const ToolsEvidence &) const = default;
};

// Whether a volume of the drive holds a complete, bootable macOS installer, and its macOS name
// when exactly one installer app counts.
struct InstallerEvidence
{
    USBEvidence status = USBEvidence::Missing;
    std::optional<QString> name;

    bool operator==(const InstallerEvidence &) const = default;
};

// Inspects every external physical disk, read-only. The only tool it runs is the disk utility's
// `list` and `info` verbs; nothing is mounted, unmounted or written, and a volume is looked into
// only when the disk utility reports it mounted inside the mount root. Holds no state besides its
// collaborators; synchronous, so call it off the main thread. Collaborators must be callable from
// any thread.
class RecoveryUSBVerifier final
{
public:
    static constexpr const char *kDiskUtility = "/usr/sbin/diskutil";
    static constexpr double kDiskUtilityTimeout = 20;
    static constexpr int kMaximumWholeDisks = 32;
    static constexpr int kMaximumPartitions = 32;
    static constexpr int kMaximumInstallerApps = 8;
    static constexpr qint64 kMinimumInstallerImageBytes = 1'000'000'000;

    // Whether a file or folder exists at a path (links followed).
    using Exists = std::function<bool(const QString &path)>;
    // The entry names of a folder; nothing when it cannot be listed.
    using Names = std::function<std::optional<QStringList>(const QString &folder)>;
    // The size of a regular file; nothing for anything else.
    using FileSize = std::function<std::optional<qint64>(const QString &path)>;
    // The verdict on a patcher package file against the reviewed offer.
    using VerifyPackage = std::function<USBEvidence(const QString &path, const PatcherDownloadOffer &offer)>;
    // The checksum verification of a kit folder; nothing when none is at hand.
    using VerifyKit = RecoveryKitInspector::VerifyFunction;

    // `runner` must not be null. Empty collaborators take KitScanDefaults: the file system for
    // `exists`, `names` and `fileSize`, the official package check, and no kit verification (kits
    // stay unverified).
    explicit RecoveryUSBVerifier(std::shared_ptr<const ToolRunning> runner,
                                 QString mountRoot = QStringLiteral("/Volumes"), Exists exists = {}, Names names = {},
                                 FileSize fileSize = {}, VerifyPackage verifyPackage = {}, VerifyKit verifyKit = {});

    // One report per whole disk of `diskutil list -plist external physical`, in its order; when
    // that list cannot be read or names more than 32 disks, no drives and a limitation. Never
    // throws.
    [[nodiscard]] RecoveryUSBScan scan(const std::optional<TimeMachineStatus> &timeMachine,
                                       const std::optional<PatcherDownloadOffer> &offer) const;

    // The size of a regular file that is not a symbolic link; nothing otherwise.
    [[nodiscard]] static std::optional<qint64> regularFileSize(const QString &path);

    // The drive content checks, used by the scan on the volume list of one disk.
    [[nodiscard]] USBEvidence checkFiles(const std::optional<QString> &folder, const QStringList &paths) const;
    [[nodiscard]] USBEvidence openCore(const std::optional<QVariantMap> &efi, const std::optional<QString> &root,
                                       USBEvidence scheme) const;
    [[nodiscard]] InstallerEvidence installer(const QList<QVariantMap> &volumes) const;
    [[nodiscard]] ToolsEvidence tools(const QList<QVariantMap> &volumes,
                                      const std::optional<PatcherDownloadOffer> &offer) const;

    // The disk utility's property list for `arguments`; nothing on any failure.
    [[nodiscard]] std::optional<QVariantMap> plist(const QStringList &arguments) const;
    // The disk's partitions followed by the volumes of the APFS containers among them.
    [[nodiscard]] QList<QVariantMap> allVolumes(const QList<QVariantMap> &partitions) const;
    // The mount folder of a volume dictionary: mounted inside the mount root, without a ".."
    // component, and existing; nothing otherwise.
    [[nodiscard]] std::optional<QString> mounted(const QVariantMap &volume) const;

private:
    [[nodiscard]] RecoveryUSBReport inspect(const QString &identifier, const QList<QVariantMap> &entries,
                                            const QSet<QString> &backupMountPoints, const QSet<QString> &backupNames,
                                            const std::optional<PatcherDownloadOffer> &offer) const;
    // Whether `path` with links resolved lies inside the resolved `folder`.
    [[nodiscard]] static bool staysInside(const QString &path, const QString &folder);
    // The package named for the offer among the entries of a folder.
    struct OfferedPackage
    {
        bool listed = false;
        // The package verdict; absent when the file leads out of the folder or does not exist.
        std::optional<USBEvidence> verdict;
    };
    [[nodiscard]] OfferedPackage offeredPackage(const QString &folder, const QStringList &entries,
                                                const PatcherDownloadOffer &offer) const;

    std::shared_ptr<const ToolRunning> m_runner;
    QString m_mountRoot;
    Exists m_exists;
    Names m_names;
    FileSize m_fileSize;
    VerifyPackage m_verifyPackage;
    VerifyKit m_verifyKit;
};

} // namespace corbelan
