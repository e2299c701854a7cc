#pragma once

#include "kit/RecoveryKitFolderReport.h"
#include "kit/USBEvidence.h"
#include "system/USBObservationIdentity.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// One read-only inspection of a connected external drive.
struct RecoveryUSBReport
{
    // The drive's identifier, the same as the external disk's; the report's identity.
    QString id;
    QString name;
    std::optional<qint64> sizeBytes;
    // Present when the drive must be left unchanged (a Time Machine disk, for example); says why.
    std::optional<QString> protectedReason;
    USBEvidence gptLayout = USBEvidence::Unknown;
    USBEvidence efiPartition = USBEvidence::Unknown;
    // OpenCore files on an accessible EFI partition.
    USBEvidence openCoreFiles = USBEvidence::Unknown;
    // A complete-looking macOS installer.
    USBEvidence installerFiles = USBEvidence::Unknown;
    USBEvidence offlineKit = USBEvidence::Unknown;
    // Kit files that match their checksum list.
    USBEvidence kitChecksums = USBEvidence::Unknown;
    // The macOS name of the installer on the drive, such as Sonoma.
    std::optional<QString> installerName;
    // The recovery-kit folders found on the drive; absent when none were looked at.
    std::optional<QList<RecoveryKitFolderReport>> kits;
    // The drive's physical identity when it was inspected.
    std::optional<USBObservationIdentity> observationIdentity;

    bool operator==(const RecoveryUSBReport &) const = default;
};

} // namespace corbelan
