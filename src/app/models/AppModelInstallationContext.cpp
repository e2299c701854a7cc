/*
 * Works out, from the current planner's assessment and the preparation controller's last USB scan,
 * which installation route applies, which connected drive can serve it, and what a recovery kit is
 * to contain. Each method asks for the planner first and gives "unknown" or none without one. The
 * drive questions go through one shared evaluation of the scan, so the route, the matching drive
 * and the guide's snapshot judge the media alike. No result is stored here, so a caller that needs
 * current answers must ask again after the plan or the scan changes.
 */
#include "models/AppModel.h"
#include "models/PreflightModel.h"

#include "compat/advice/HardwareFormatting.h"
#include "compat/advice/VerdictPresentation.h"
#include "foundation/Error.h"
#include "kit/RecoveryUSBProgress.h"

#include <QStringList>

namespace corbelan {
namespace {

// Serves both as the route key without a planner and as the kit's text for a missing model
// identifier or macOS version, so changing it affects both.
const QString kUnknown = QStringLiteral("unknown");

// An assessment of the reported hardware whose verdict names a way to install.
bool isRoutable(const CompatibilityAssessment &assessment)
{
    static const QStringList statuses{QStringLiteral("official"), QStringLiteral("experimental"),
                                      QStringLiteral("downgrade")};
    return assessment.assessmentScope == QLatin1String("reported-hardware") && statuses.contains(assessment.status);
}

// Both values must be known: with 14 installed and 14 as target this is true, with 13 and 14
// false, and an unknown installed version counts as not on the target.
bool isOnTarget(const CompatibilityAssessment &assessment)
{
    return assessment.currentOs && assessment.targetMajor && *assessment.currentOs == *assessment.targetMajor;
}

std::optional<PatcherDownloadOffer> planOffer(const CompatibilityAssessment &assessment)
{
    if (!assessment.compatibility)
        return std::nullopt;
    return assessment.compatibility->oclp.download;
}

// A missing scan is evaluated like one that found no drives, and an evaluation without a result
// becomes none(), so callers can read the fields without checking first.
RecoveryUSBProgress progressOf(const CompatibilityAssessment &assessment, const std::optional<RecoveryUSBScan> &scan)
{
    const std::optional<PatcherDownloadOffer> offer = planOffer(assessment);
    return RecoveryUSBProgress::evaluate(scan ? scan->drives : QList<RecoveryUSBReport>{},
                                         assessment.requiresOpenCore(), assessment.targetName, assessment.modelId,
                                         offer ? std::optional<QString>(offer->version) : std::nullopt)
        .value_or(RecoveryUSBProgress::none());
}

// Returns a copy of the first drive with that ID, so the result does not depend on the scan
// staying in place.
std::optional<RecoveryUSBReport> driveOf(const std::optional<RecoveryUSBScan> &scan,
                                         const std::optional<QString> &driveID)
{
    if (!scan || !driveID)
        return std::nullopt;
    for (const RecoveryUSBReport &drive : scan->drives) {
        if (drive.id == *driveID)
            return drive;
    }
    return std::nullopt;
}

} // namespace

QString AppModel::installationGuideKey() const
{
    const PlannerModel *plan = planner();
    if (!plan)
        return kUnknown;
    const CompatibilityAssessment &assessment = plan->assessment();
    const bool installed = isOnTarget(assessment);
    // The drive check comes last, so it runs only for an official target that is not installed
    // yet. Going from 13 to 14 officially, this is true until a drive with the installer is found,
    // then false.
    const bool directAppleUpgrade =
        assessment.status == QLatin1String("official") && !installed && !matchingInstallerUSB();
    return InstallationGuide::routeKey(isRoutable(assessment), installed, assessment.requiresOpenCore(),
                                       m_scenario->scenarioArchitecture(assessment), directAppleUpgrade);
}

std::optional<RecoveryUSBReport> AppModel::matchingInstallerUSB() const
{
    const PlannerModel *plan = planner();
    if (!plan)
        return std::nullopt;
    const std::optional<RecoveryUSBScan> &scan = m_preflight->recoveryUSB();
    const RecoveryUSBProgress progress = progressOf(plan->assessment(), scan);
    // Kit files alone do not make a drive to install from: the installer must be on it.
    if (!progress.installerFound)
        return std::nullopt;
    return driveOf(scan, progress.driveID);
}

std::optional<InstallationGuideSnapshot> AppModel::installationGuideSnapshot() const
{
    const PlannerModel *plan = planner();
    if (!plan)
        return std::nullopt;
    const CompatibilityAssessment &assessment = plan->assessment();
    const std::optional<RecoveryUSBScan> &scan = m_preflight->recoveryUSB();
    const RecoveryUSBProgress progress = progressOf(assessment, scan);
    InstallationGuideSnapshot snapshot;
    // The installation media: the drive that holds the installer (a drive with only a kit on it
    // is furthest along too, but no one installs from it).
    if (const std::optional<RecoveryUSBReport> drive = driveOf(scan, progress.driveID);
        drive && progress.installerFound) {
        snapshot.efi = drive->efiPartition;
        snapshot.openCore = drive->openCoreFiles;
    }
    // Set outside the block above, which fills the EFI and OpenCore evidence only when the drive
    // itself was found in the scan.
    snapshot.installer = progress.installerFound;
    const std::optional<PatcherDownloadOffer> offer =
        assessment.requiresOpenCore() ? planOffer(assessment) : std::nullopt;
    // A verified kit counts only together with the installer; otherwise the answer rests on a
    // saved package for the offer, which is empty when OpenCore is not needed.
    snapshot.package =
        (progress.installerFound && progress.kitVerified) || m_preflight->savedPackageFor(offer).has_value();
    return snapshot;
}

std::optional<OfflineKit::Context> AppModel::recoveryKitContext(const std::optional<PatcherDownloadOffer> &offer,
                                                                const std::optional<PatcherDownloadRecord> &saved) const
{
    const PlannerModel *plan = planner();
    if (!plan)
        return std::nullopt;
    QString html;
    // Made before the context is filled, so a failed plan never yields a half-filled kit. Only
    // Error is turned into none; other exceptions reach the caller.
    try {
        html = plan->phoneHTML();
    } catch (const Error &) {
        // The caller says that the kit could not be prepared.
        return std::nullopt;
    }
    const CompatibilityAssessment &assessment = plan->assessment();
    OfflineKit::Context context;
    context.modelName = displayName();
    context.modelId = assessment.modelId.value_or(kUnknown);
    context.currentOS =
        HardwareFormatting::macOS(profile() ? profile()->osVersion : std::nullopt, releases()).value_or(kUnknown);
    context.targetName = assessment.targetName;
    context.targetChosen = assessment.targetMajor.has_value();
    context.routeLabel = presentation(assessment).label;
    context.planHTML = html;
    context.planFileName = plan->suggestedFileName();
    // Both come from the caller and are not compared with the plan here, so they must belong to
    // the current one.
    context.patcher = saved;
    context.offer = offer;
    context.packageUnreviewed = assessment.patcherPackageUnreviewed();
    context.knowledgeVersion = assessment.knowledgeVersion;
    context.appBundle = m_kitAppBundle;
    context.appVersion = m_kitAppVersion;
    context.guideRoute = installationGuideKey();
    context.guideSnapshot = installationGuideSnapshot();
    context.manualDestination = manual();
    return context;
}

} // namespace corbelan
