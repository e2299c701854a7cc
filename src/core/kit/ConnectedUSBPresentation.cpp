#include "ConnectedUSBPresentation.h"

#include "RecoveryUSBReport.h"
#include "system/StorageInventory.h"

namespace corbelan {

namespace {

// A report may be older than the drive now plugged in under the same identifier; sizes that can't
// be compared never count as equal. A drive with no partition identifiers (a file system written
// onto the whole disk) has no identity in either reading, so two readings without one agree;
// an identity read on one side only does not.
bool describes(const RecoveryUSBReport &report, const ExternalDisk &disk)
{
    return report.id == disk.id && report.name == disk.name && report.sizeBytes && disk.sizeBytes
           && *report.sizeBytes == *disk.sizeBytes && report.observationIdentity == disk.observationIdentity
           && !report.protectedReason;
}

QString installerTitle(const RecoveryUSBReport &report)
{
    if (report.installerName)
        return QStringLiteral("macOS ") + *report.installerName + QStringLiteral(" installer USB");
    return QStringLiteral(u"macOS installer USB · version not checked");
}

QString installerDetail(const RecoveryUSBReport &report, bool needsOpenCore)
{
    if (!needsOpenCore)
        return QStringLiteral(u"Installer files found · boot not tested");
    switch (report.openCoreFiles) {
    case USBEvidence::Found:
        return QStringLiteral(u"OpenCore files found · configuration not verified · boot not tested");
    case USBEvidence::Missing:
        return QStringLiteral(u"OpenCore files not found · boot not tested");
    case USBEvidence::Unknown:
        break;
    }
    return QStringLiteral(u"OpenCore not checked · EFI unavailable · boot not tested");
}

} // namespace

ConnectedUSBPresentation ConnectedUSBPresentation::make(const ExternalDisk &disk,
                                                        const std::optional<RecoveryUSBReport> &report,
                                                        bool needsOpenCore)
{
    if (!report || !describes(*report, disk)) {
        return {QStringLiteral(u"External drive · installer not checked"),
                QStringLiteral("Check USB to inspect its files.")};
    }
    if (report->installerFiles != USBEvidence::Found) {
        return {QStringLiteral(u"External drive · installer unverified"),
                QStringLiteral("No readable macOS installer confirmed.")};
    }
    return {installerTitle(*report), installerDetail(*report, needsOpenCore)};
}

} // namespace corbelan
