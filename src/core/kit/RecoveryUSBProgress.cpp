#include "RecoveryUSBProgress.h"

#include "RecoveryMediaAdvisor.h"
#include "RecoveryUSBReport.h"

#include <algorithm>

namespace corbelan {

namespace {

struct Target
{
    bool needsOpenCore;
    const std::optional<QString> &name;
    const std::optional<QString> &modelId;
    const std::optional<QString> &patcherVersion;
};

bool installerMatches(const RecoveryUSBReport &drive, const Target &target)
{
    if (drive.installerFiles != USBEvidence::Found || drive.gptLayout != USBEvidence::Found)
        return false;
    if (!target.name)
        return true;
    return drive.installerName && drive.installerName->compare(*target.name, Qt::CaseInsensitive) == 0;
}

// A kit on the drive that passed its checksums and was made for this plan: its folder names no
// other Mac or target, and it carries the verified patcher package when the route needs OpenCore.
// A report without a kit list (an older reading) has only the drive's evidence to go by.
bool kitMatches(const RecoveryUSBReport &drive, const Target &target)
{
    if (!drive.kits)
        return !target.needsOpenCore;
    return std::any_of(drive.kits->cbegin(), drive.kits->cend(), [&](const RecoveryKitFolderReport &kit) {
        if (target.needsOpenCore)
            return kit.completeForUnsupported(target.modelId, target.name, target.patcherVersion);
        return kit.state == RecoveryKitState::Verified && kit.matches(target.modelId, target.name) != false;
    });
}

RecoveryUSBProgress progressOf(const RecoveryUSBReport &drive, const Target &target)
{
    RecoveryUSBProgress progress;
    progress.driveID = drive.id;
    progress.installerFound = installerMatches(drive, target) && drive.efiPartition == USBEvidence::Found;
    // A verified kit counts on any drive that may be used, installer or not: a stick without a
    // partition map carries a kit as well as an installer USB does.
    progress.kitVerified =
        drive.offlineKit == USBEvidence::Found && drive.kitChecksums == USBEvidence::Found && kitMatches(drive, target);
    const RecoveryMediaStatus complete =
        target.needsOpenCore ? RecoveryMediaStatus::RecoveryFilesFound : RecoveryMediaStatus::InstallerFilesFound;
    progress.filesFound =
        progress.installerFound
        && RecoveryMediaAdvisor::advise(drive, target.needsOpenCore, target.name, target.modelId, target.patcherVersion)
                   .status
               == complete;
    return progress;
}

int scoreOf(const RecoveryUSBProgress &progress)
{
    return (progress.installerFound ? 4 : 0) + (progress.kitVerified ? 2 : 0) + (progress.filesFound ? 1 : 0);
}

} // namespace

std::optional<RecoveryUSBProgress> RecoveryUSBProgress::evaluate(const QList<RecoveryUSBReport> &drives,
                                                                 bool needsOpenCore,
                                                                 const std::optional<QString> &targetName,
                                                                 const std::optional<QString> &modelId,
                                                                 const std::optional<QString> &patcherVersion)
{
    const Target target{needsOpenCore, targetName, modelId, patcherVersion};
    std::optional<RecoveryUSBProgress> best;
    int bestScore = 0;
    for (const RecoveryUSBReport &drive : drives) {
        if (drive.protectedReason)
            continue;
        const RecoveryUSBProgress progress = progressOf(drive, target);
        // Only a strictly higher score replaces the choice, so the earlier of equal drives stays.
        if (const int score = scoreOf(progress); score > bestScore) {
            best = progress;
            bestScore = score;
        }
    }
    return best;
}

} // namespace corbelan
