/*
 * Copies the values of two live models into one PreparationInputs snapshot and derives from it the
 * route, the drive to follow, the review rules and the state of each area. The derivations build
 * on one another: route() and usbProgress() feed installationDrive(), reviewKey() and the review
 * checks, and state() combines them into one label per area. Nothing is cached, so the answers
 * agree with each other as long as they come from the same snapshot. The jump code is the part
 * that changes anything, and it writes to the selection and view state its caller passes in, not
 * to the snapshot.
 */
#include "views/preparation/PreparationState.h"

#include "views/common/USBPanelConfig.h"

#include "compat/plan/PlannerEnvironment.h"
#include "models/LiveValues.h"
#include "models/PlannerModel.h"
#include "models/PreflightModel.h"
#include "system/BackupReviewState.h"
#include "views/common/TargetTitle.h"
#include "views/preparation/InstallationNextStep.h"

#include <array>

namespace corbelan {

// Reads each value once, so the result stays fixed while the models go on changing. The order
// matters in one place: the assessment has to be filled in before the saved package is looked up,
// because the offer is derived from it.
PreparationInputs PreparationInputs::from(const PlannerModel &planner, const PreflightModel &preflight)
{
    PreparationInputs in;
    const QDateTime now = preflight.now();
    // Drops the seconds and milliseconds: at 12:34:56.789 the remainder is 56789 ms, which leaves
    // 12:34:00.000. Without this, two snapshots taken within the same minute would compare unequal
    // and cause a redraw.
    in.now = now.addMSecs(-(now.toMSecsSinceEpoch() % 60000));
    in.assessment = planner.assessment();
    in.document = planner.document();
    // The plan was made for the Mac shown: its mode and macOS are the Mac's reading or entry.
    const PlannerEnvironment &environment = planner.environment();
    in.manual = environment.mode == QLatin1String(PlannerEnvironment::kManualMode);
    in.osVersion = environment.osVersion;
    in.osBuild = environment.osBuild;
    in.timeMachine = preflight.timeMachine();
    in.backupMessage = preflight.backupMessage();
    in.softwareUpdateMessage = preflight.softwareUpdateMessage();
    in.startingBackup = preflight.startingBackup();
    in.verifyingRecoveryUSB = preflight.verifyingRecoveryUSB();
    in.storage = preflight.storage();
    in.recoveryUSB = preflight.recoveryUSB();
    in.recheckedUSB = preflight.recheckedUSB();
    in.installers = preflight.installers();
    in.appleInstallers = preflight.appleInstallers();
    in.savedLocalKit = preflight.savedLocalKit();
    // Without a job the field stays empty, which state() treats like a job that has no result yet.
    if (const std::optional<KitOperation> &job = preflight.kitOperation())
        in.kitOperation = controlsOf(*job);
    in.installerCreationRevision = preflight.installerCreationRevision();
    in.usbDestinations = preflight.usbDestinations();
    in.installationReviewedFor = planner.installationReviewedFor();
    in.handoffReviewedFor = planner.handoffReviewedFor();
    in.offlineReviewedFor = planner.offlineReviewedFor();
    // Builds a temporary state from a copy of the half-filled snapshot. That works because
    // reviewedOffer() reads the assessment alone; if it came to depend on a field assigned further
    // down, it would see that field's default here.
    in.savedPackage = preflight.savedPackageFor(PreparationState(in).reviewedOffer());
    in.hasSavedPackage = in.savedPackage.has_value();
    in.checkingLocalKit = preflight.checkingLocalKit();
    in.localKitMessage = preflight.localKitMessage();
    in.kitError = preflight.kitError();
    in.download = controlsOf(preflight.download());
    in.downloadVersion = preflight.downloadVersion();
    in.shareStatus = planner.shareStatus();
    in.exportedURL = planner.exportedURL();
    in.exportError = planner.exportError();
    in.checkingAppleInstallers = preflight.checkingAppleInstallers();
    in.appleInstallerError = preflight.appleInstallerError();
    in.fetchingAppleInstaller = preflight.fetchingAppleInstaller();
    in.patcher = preflight.patcher();
    in.releaseCheck = preflight.releaseCheck();
    in.newerReleasePage = preflight.newerReleasePage();
    in.checkingReleases = preflight.checkingReleases();
    in.scanning = preflight.scanning();
    in.kitFolder = preflight.kitFolder();
    in.plannerNotice = planner.notice();
    in.plannerError = planner.error();
    // This flag and the next are both false in any other save state, so neither is the opposite of
    // the other.
    in.saveIdle = planner.saveState() == PlannerModel::SaveState::Idle;
    in.saved = planner.saveState() == PlannerModel::SaveState::Saved;
    in.saveStatus = planner.saveStatus();
    return in;
}

namespace {

// An unknown current or target version counts as not being on the target, so missing data leads to
// the ordinary routes.
bool onTarget(const CompatibilityAssessment &assessment)
{
    return assessment.currentOs && assessment.targetMajor && *assessment.currentOs == *assessment.targetMajor;
}

} // namespace

bool PreparationState::reportedHardware() const
{
    return m_in.assessment.assessmentScope == QLatin1String("reported-hardware");
}

// The first match wins, so the order is the rule. The on-target cases precede the
// reported-hardware check, so a Mac already on its target gets its route even when that check
// would fail. Off target, needing OpenCore outranks an official status.
PreparationState::Route PreparationState::route() const
{
    const CompatibilityAssessment &a = m_in.assessment;
    const bool official = a.status == QLatin1String("official");
    if (official && onTarget(a))
        return Route::OfficialOnTarget;
    if (onTarget(a) && needsOpenCore())
        return Route::OpenCoreOnTarget;
    if (!reportedHardware())
        return Route::Unconfirmed;
    if (needsOpenCore())
        return Route::OpenCore;
    if (official)
        return Route::Official;
    if (a.status == QLatin1String("downgrade"))
        return Route::Downgrade;
    // An experimental status takes this route even when needsOpenCore() is false. Code that
    // depends on the OpenCore requirement must therefore ask needsOpenCore() and not infer it from
    // the route.
    if (a.status == QLatin1String("experimental"))
        return Route::OpenCore;
    return Route::Unconfirmed;
}

std::optional<PatcherDownloadOffer> PreparationState::reviewedOffer() const
{
    if (!reportedHardware() || !m_in.assessment.compatibility)
        return std::nullopt;
    return m_in.assessment.compatibility->oclp.download;
}

std::optional<QString> PreparationState::offerVersion() const
{
    const std::optional<PatcherDownloadOffer> offer = reviewedOffer();
    return offer ? std::optional<QString>(offer->version) : std::nullopt;
}

// A missing scan and a scan without drives both give an empty list. Callers that must tell them
// apart read recoveryUSB itself, as the installation case of state() does.
QList<RecoveryUSBReport> PreparationState::drives() const
{
    return m_in.recoveryUSB ? m_in.recoveryUSB->drives : QList<RecoveryUSBReport>{};
}

// Judges the connected drives together against the target, the model and the offered patcher
// version. When the evaluation has no answer the result is none(), so callers can read its fields
// without a check.
RecoveryUSBProgress PreparationState::usbProgress() const
{
    return RecoveryUSBProgress::evaluate(drives(), needsOpenCore(), m_in.assessment.targetName, m_in.assessment.modelId,
                                         offerVersion())
        .value_or(RecoveryUSBProgress::none());
}

// Prefers the drive that usbProgress() names. If it names none, the first drive without a
// protection reason is taken: with a protected drive listed before an unprotected one, the second
// is returned. The result can therefore be a drive on which nothing has been found yet.
std::optional<RecoveryUSBReport> PreparationState::installationDrive() const
{
    const std::optional<QString> id = usbProgress().driveID;
    for (const RecoveryUSBReport &drive : drives()) {
        if (id ? drive.id == *id : !drive.protectedReason)
            return drive;
    }
    return std::nullopt;
}

// Unlike installationDrive() this has no fallback: unless the progress names a drive, there is no
// summary.
std::optional<RecoveryUSBSummary> PreparationState::followedUSB() const
{
    const std::optional<QString> id = usbProgress().driveID;
    if (!id)
        return std::nullopt;
    for (const RecoveryUSBReport &drive : drives()) {
        if (drive.id != *id)
            continue;
        RecoveryUSBSummary::Context context;
        context.targetName = chosenTarget(m_in.assessment);
        context.needsOpenCore = needsOpenCore();
        context.modelId = m_in.assessment.modelId;
        context.patcherAvailable = m_in.hasSavedPackage;
        context.destinations = m_in.usbDestinations;
        return RecoveryUSBSummary::make(drive, context);
    }
    return std::nullopt;
}

// Yields a destination when the drive being followed is unprotected, holds installer files whose
// name matches the target regardless of case, and has a summary that offers a volume. If one of
// these fails the result is empty.
std::optional<PreparationState::KitDestination> PreparationState::kitDestination() const
{
    const std::optional<RecoveryUSBReport> followed = installationDrive();
    if (!followed)
        return std::nullopt;
    for (const RecoveryUSBReport &drive : drives()) {
        if (drive.id != followed->id || drive.protectedReason || drive.installerFiles != USBEvidence::Found)
            continue;
        if (!drive.installerName || drive.installerName->compare(m_in.assessment.targetName, Qt::CaseInsensitive) != 0)
            continue;
        RecoveryUSBSummary summary = usbSummary(drive);
        if (!summary.destination)
            continue;
        // Copied out before the summary is moved into the result; reading it after the move would
        // look into a moved-from object.
        RecoveryToolsVolumeSelection destination = *summary.destination;
        return KitDestination{drive, std::move(summary), std::move(destination)};
    }
    return std::nullopt;
}

std::optional<RecoveryUSBReport> PreparationState::shownOfSeveralDrives(const std::optional<QString> &picked) const
{
    const std::optional<RecoveryUSBScan> &scan = m_in.recoveryUSB;
    if (!scan || scan->limitation || scan->drives.size() < 2)
        return std::nullopt;
    // The index refers to this scan's own list, so the lookup below must use the same list and not
    // a filtered or reordered one.
    const std::optional<qsizetype> index = shownDrive(scan->drives, m_in.kitOperation, picked);
    return index ? std::optional(scan->drives.at(*index)) : std::nullopt;
}

RecoveryUSBSummary PreparationState::usbSummary(const RecoveryUSBReport &drive) const
{
    RecoveryUSBSummary::Context context;
    context.targetName = chosenTarget(m_in.assessment);
    context.needsOpenCore = needsOpenCore();
    context.modelId = m_in.assessment.modelId;
    context.requiredPatcherVersion = offerVersion();
    context.patcherAvailable = m_in.hasSavedPackage;
    context.destinations = m_in.usbDestinations;
    return RecoveryUSBSummary::make(drive, context);
}

// Same evaluation as usbProgress(), but over a list holding this one drive, so progress made on
// another connected drive cannot show up in the answer.
RecoveryUSBProgress PreparationState::progressOf(const RecoveryUSBReport &drive) const
{
    return RecoveryUSBProgress::evaluate({drive}, needsOpenCore(), m_in.assessment.targetName, m_in.assessment.modelId,
                                         offerVersion())
        .value_or(RecoveryUSBProgress::none());
}

// Apple's list is searched before the installers found locally, and the first entry with the
// target's major version decides. A hand-entered Mac gets no size, as does a plan without a target
// version.
std::optional<qint64> PreparationState::targetInstallerSize() const
{
    const std::optional<double> major = m_in.assessment.targetMajor;
    if (!major || m_in.manual)
        return std::nullopt;
    if (m_in.appleInstallers) {
        for (const AppleFullInstaller &installer : *m_in.appleInstallers) {
            if (installer.major() == major)
                return installer.sizeBytes;
        }
    }
    for (const LocalInstaller &installer : m_in.installers) {
        if (installer.major() == major)
            return installer.sizeBytes;
    }
    return std::nullopt;
}

// The pointer leads into this object's own snapshot, so it must not outlive the state it came
// from. The same holds for task().
const DetectedPreparationRow *PreparationState::detected(const QString &id) const
{
    for (const DetectedPreparationRow &row : m_in.document.detectedPreparation.rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

const PreparationTask *PreparationState::task(const QString &id) const
{
    for (const PreparationTask &entry : m_in.document.checklist) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// An identifier without a saved answer counts as not confirmed. A pending review suspends all
// saved answers at once without erasing them.
bool PreparationState::confirmed(const QString &id) const
{
    return m_in.document.progress.checks.value(id, false) && !m_in.document.progress.reviewRequired;
}

// Stored reviews are compared with a freshly computed key, so a review stops counting once the key
// differs from the one it was given under. The followed drive goes into the computation along with
// the inputs, or null when there is none.
QString PreparationState::reviewKey() const
{
    const std::optional<RecoveryUSBReport> drive = installationDrive();
    return InstallationNextStep::reviewKey(m_in, drive ? &*drive : nullptr);
}

// A Mac already on its target passes at once. Otherwise an installer must be found, and a plan
// that needs OpenCore also requires either OpenCore found on the followed drive or a hand-off
// completed under the current key.
bool PreparationState::canReviewInstallation() const
{
    const Route current = route();
    if (current == Route::OfficialOnTarget || current == Route::OpenCoreOnTarget)
        return true;
    if (!usbProgress().installerFound)
        return false;
    if (!needsOpenCore())
        return true;
    const std::optional<RecoveryUSBSummary> followed = followedUSB();
    if (followed && followed->openCore.kind == USBOpenCoreFinding::Kind::Found)
        return true;
    return m_in.handoffReviewedFor == reviewKey();
}

bool PreparationState::addOpenCoreFirst() const
{
    if (!usbProgress().installerFound || !needsOpenCore())
        return false;
    const std::optional<RecoveryUSBSummary> followed = followedUSB();
    // Tested before the hand-off key, so a completed hand-off does not hide an OpenCore that was
    // built for a different Mac.
    if (followed && followed->openCore.kind == USBOpenCoreFinding::Kind::BuiltForAnotherMac)
        return true;
    if (followed && followed->openCore.kind == USBOpenCoreFinding::Kind::Found)
        return false;
    // An unset hand-off differs from any key, so the step is still due until the user completes
    // it.
    return m_in.handoffReviewedFor != reviewKey();
}

PreparationState::AreaState PreparationState::state(PreparationArea area) const
{
    switch (area) {
    case PreparationArea::Backup: {
        const bool backupConfirmed = confirmed(QStringLiteral("backup"));
        switch (evaluateBackupReview(m_in.timeMachine, m_in.manual, backupConfirmed, m_in.now)) {
        case BackupReviewState::Ready:
            // The user's confirmation turns a ready backup into a reviewed one; the evaluation's
            // other outcomes map straight to a state.
            return backupConfirmed ? AreaState::Reviewed : AreaState::Ready;
        case BackupReviewState::Reviewed:
            return AreaState::Reviewed;
        case BackupReviewState::Attention:
            return AreaState::NeedsAttention;
        case BackupReviewState::Unchecked:
            return AreaState::NotChecked;
        case BackupReviewState::Review:
            return AreaState::ReviewNeeded;
        }
        return AreaState::NotChecked;
    }
    case PreparationArea::Storage: {
        const DetectedPreparationRow *row = detected(QStringLiteral("storage"));
        // Comes before the user's confirmation is considered, so confirming storage cannot clear
        // this warning.
        if (row && row->comparison == QLatin1String("below-reference"))
            return AreaState::NeedsAttention;
        const bool storageConfirmed = confirmed(QStringLiteral("storage"));
        if (!m_in.manual && m_in.storage && m_in.storage->startupAvailableBytes) {
            const qint64 free = *m_in.storage->startupAvailableBytes;
            const std::optional<qint64> size = targetInstallerSize();
            // Asks for free space of at least twice the installer's size. For a 13 GB installer,
            // 25 GB free gives 12.5 and needs attention, while 26 GB gives 13 and passes. Halving
            // the free space avoids the overflow that doubling the size could cause. An unknown or
            // zero size skips the test.
            if (size && *size > 0 && free / 2 < *size)
                return AreaState::NeedsAttention;
            if (storageConfirmed)
                return AreaState::Reviewed;
            return task(QStringLiteral("storage")) ? AreaState::ReviewNeeded : AreaState::Ready;
        }
        // Reached for a hand-entered Mac or when free space is unknown: with nothing measured, the
        // user's answer is all there is to go by.
        return storageConfirmed ? AreaState::Reviewed : AreaState::NotChecked;
    }
    case PreparationArea::Recovery: {
        const RecoveryUSBProgress progress = usbProgress();
        // A kit without the patcher the route needs is incomplete, also where this version could
        // not have supplied the package.
        if (m_in.savedLocalKit && m_in.savedLocalKit->state == RecoveryKitState::Verified) {
            // A folder kit lacking the patcher still counts as ready if a verified kit exists on a
            // USB drive.
            if (!needsOpenCore() || m_in.savedLocalKit->includesPatcher || progress.kitVerified)
                return AreaState::Ready;
            return AreaState::NeedsAttention;
        }
        if (progress.kitVerified)
            return AreaState::Ready;
        // Having no kit is not a problem in itself, so the area stays optional until a job has
        // ended with a result.
        if (!m_in.kitOperation || !m_in.kitOperation->result)
            return AreaState::Optional;
        const KitOperation::Result &result = *m_in.kitOperation->result;
        if (const auto *copied = std::get_if<KitCopySuccess>(&result)) {
            if (!needsOpenCore() || copied->includesPatcher)
                return AreaState::Ready;
            return AreaState::NeedsAttention;
        }
        if (std::holds_alternative<RecoveryKitFailure>(result))
            return AreaState::NeedsAttention;
        return AreaState::Optional;
    }
    case PreparationArea::Apps:
        return confirmed(QStringLiteral("apps")) ? AreaState::Reviewed : AreaState::ReviewNeeded;
    case PreparationArea::Installation: {
        const Route current = route();
        const bool installerFound = usbProgress().installerFound;
        if (current == Route::OfficialOnTarget)
            return AreaState::Ready;
        // Apple's route can do without an installer USB, so a missing one asks for review here,
        // where other routes would report a need for attention.
        if (current == Route::Official && !installerFound)
            return AreaState::ReviewNeeded;
        if (current == Route::OpenCoreOnTarget) {
            const bool reviewed =
                m_in.installationReviewedFor && *m_in.installationReviewedFor == reviewKey() && canReviewInstallation();
            return reviewed ? AreaState::Reviewed : AreaState::ReviewNeeded;
        }
        if (installerFound)
            return addOpenCoreFirst() ? AreaState::ReviewNeeded : AreaState::FilesFound;
        // A scan that could not read the drives found nothing wanting either.
        return m_in.recoveryUSB && !m_in.recoveryUSB->limitation ? AreaState::NeedsAttention : AreaState::NotChecked;
    }
    }
    return AreaState::NotChecked;
}

// Identifiers not listed here fall through to the installation area, among them "installer",
// "usb-create" and "patcher".
PreparationArea PreparationState::areaForJump(const QString &id)
{
    if (id == QLatin1String("backup"))
        return PreparationArea::Backup;
    if (id == QLatin1String("storage"))
        return PreparationArea::Storage;
    if (id == QLatin1String("apps"))
        return PreparationArea::Apps;
    if (id == QLatin1String("recovery") || id == QLatin1String("usb") || id == QLatin1String("kit-contents"))
        return PreparationArea::Recovery;
    return PreparationArea::Installation;
}

// Sections are opened but never closed here, so whatever the user has already expanded stays open.
void PreparationState::jump(const QString &id, PreparationArea &selected, PreparationViewState &view) const
{
    selected = areaForJump(id);
    const Route current = route();
    const bool installer = id == QLatin1String("installer");
    const bool usbCreate = id == QLatin1String("usb-create");
    if (current == Route::Official && (installer || id == QLatin1String("usb")))
        view.appleOptionsExpanded = true;
    // The installer steps must be drawn for the jump to land on them: on Apple's route they sit
    // behind "Use an installer USB instead", and once a USB holds the installer behind "Review
    // preparation steps"; the patcher's card sits there too.
    const bool stepTarget = installer || usbCreate || (id == QLatin1String("patcher") && needsOpenCore());
    if (current == Route::Official && (installer || usbCreate))
        view.usbAlternativeExpanded = true;
    if (stepTarget && usbProgress().installerFound
        && (current == Route::Official || current == Route::Downgrade || current == Route::OpenCore))
        view.preparationStepsExpanded = true;
    view.jumpTarget = id;
    // Raised on each call, so a second jump to the same identifier still changes the value that
    // anchor() returns, for example from 1 to 2.
    ++view.jumpRequest;
}

std::optional<PreparationArea> PreparationState::moveArea(PreparationArea selected, int offset)
{
    for (std::size_t index = 0; index < kPreparationAreas.size(); ++index) {
        if (kPreparationAreas[index] != selected)
            continue;
        // Computed in a signed type: from index 0 an offset of -1 gives -1 and is rejected, where
        // unsigned arithmetic would wrap to a huge index.
        const long long moved = static_cast<long long>(index) + offset;
        if (moved < 0 || moved >= static_cast<long long>(kPreparationAreas.size()))
            return std::nullopt;
        return kPreparationAreas[static_cast<std::size_t>(moved)];
    }
    return std::nullopt;
}

// Zero means no highlight. Since jump() raises the counter from its initial 0, the first target
// already receives 1.
int PreparationState::anchor(const PreparationViewState &view, const QString &id)
{
    return view.jumpTarget == id ? view.jumpRequest : 0;
}

QString PreparationState::text(AreaState state)
{
    switch (state) {
    case AreaState::Reviewed:
        return QStringLiteral("User reviewed");
    case AreaState::Optional:
        return QStringLiteral("Optional");
    case AreaState::FilesFound:
        return QStringLiteral("Files found");
    case AreaState::Ready:
        return QStringLiteral("Ready");
    case AreaState::NeedsAttention:
        return QStringLiteral("Needs attention");
    case AreaState::ReviewNeeded:
        return QStringLiteral("Review needed");
    case AreaState::NotChecked:
        return QStringLiteral("Not checked");
    }
    return {};
}

} // namespace corbelan
