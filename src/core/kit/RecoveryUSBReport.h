#pragma once

#include "foundation/USBEvidence.h"
#include "kit/OpenCoreBuildInfo.h"
#include "kit/RecoveryKitFolderReport.h"
#include "system/USBObservationIdentity.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace corbelan {

struct OfflineKitIntegrity;

// One read-only inspection of a connected external whole disk. The first fifteen fields are
// fixed when the report is made; the kit-related ones change when a kit is verified again.
struct RecoveryUSBReport
{
    // The whole-disk identifier ("disk" and 1 to 5 digits), the same as the external disk's; the
    // report's identity.
    QString id;
    // The media name without surrounding white space, or "Unidentified drive".
    QString name;
    std::optional<qint64> sizeBytes;
    // The bus protocol the disk utility reports.
    std::optional<QString> connection;
    // Present when the drive must be left unchanged (a Time Machine disk, an unverified identity);
    // says why.
    std::optional<QString> protectedReason;
    // A GUID partition map.
    USBEvidence gptLayout = USBEvidence::Unknown;
    // A partition map of any kind; missing when a file system is written onto the whole disk.
    USBEvidence partitionMap = USBEvidence::Unknown;
    USBEvidence efiPartition = USBEvidence::Unknown;
    // OpenCore's boot files on an accessible EFI partition.
    USBEvidence openCoreFiles = USBEvidence::Unknown;
    // A complete, bootable macOS installer.
    USBEvidence installerFiles = USBEvidence::Unknown;
    USBEvidence offlineKit = USBEvidence::Unknown;
    // A found kit passed its checksum verification.
    USBEvidence kitChecksums = USBEvidence::Unknown;
    USBEvidence patcherPackage = USBEvidence::Unknown;
    // The package verified against the reviewed patcher offer.
    USBEvidence patcherIntegrity = USBEvidence::Unknown;
    USBEvidence tessaryApp = USBEvidence::Unknown;
    // The macOS name of the one installer app found, such as Sonoma.
    std::optional<QString> installerName;
    // The recovery-kit folders found on the tools and installer volumes, in the order found;
    // absent when they could not be looked at.
    std::optional<QList<RecoveryKitFolderReport>> kits;
    // Absent without an EFI partition; whether it is mounted inside the mount root.
    std::optional<bool> efiMounted;
    // The drive's physical identity when it was inspected.
    std::optional<USBObservationIdentity> observationIdentity;
    std::optional<OpenCoreBuildInfo> openCoreBuild;

    // The (`offlineKit`, `kitChecksums`) values a list of kit folders implies.
    [[nodiscard]] static std::pair<USBEvidence, USBEvidence> legacyKitEvidence(
        const QList<RecoveryKitFolderReport> &kits);

    // A copy in which the first kit at `path` (exact text) carries a fresh checksum verification,
    // with the kit evidence recomputed from the whole list; unchanged when no kit is at `path`.
    [[nodiscard]] RecoveryUSBReport updatingKit(const QString &path, const OfflineKitIntegrity &integrity) const;

    // `efiPartition` as the layout settles it: also missing where a partition map was read, is not
    // GUID and showed no EFI partition (the scan leaves that unknown), since OpenCore could use none.
    [[nodiscard]] USBEvidence efiPartitionSettled() const;

    // One status line for the drive.
    [[nodiscard]] QString summary() const;

    bool operator==(const RecoveryUSBReport &) const = default;
};

// One scan of every external drive: the reports in the disk utility's order, or, when the scan as
// a whole failed, no drives and a sentence saying so.
struct RecoveryUSBScan
{
    QList<RecoveryUSBReport> drives;
    std::optional<QString> limitation;

    bool operator==(const RecoveryUSBScan &) const = default;
};

} // namespace corbelan
