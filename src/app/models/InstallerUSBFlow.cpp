/*
 * Takes a USB drive from the user's choice to a finished macOS installer, and on request copies
 * the recovery kit onto it. The guide held by the host is the shared state: a step copies it,
 * changes the copy and publishes it whole. The main path runs from confirm through applyChecks,
 * startCreation, finishCreation and afterCreation to startKitCopy. Background checks and scans
 * bring back the id of the guide they began with, and a result for a replaced guide does not
 * change the new one. The run, its polling timer and the kit watch are held here and end together
 * in endObservers.
 */
#include "InstallerUSBFlow.h"

#include "kit/RecoveryUSBSummary.h"
#include "models/Executor.h"
#include "models/MainThreadMailbox.h"
#include "models/ModelTimers.h"
#include "models/PreflightServices.h"
#include "process/DiagnosticsLog.h"
#include "system/TimeMachineScanner.h"

#include <QMetaObject>
#include <QStringList>

namespace corbelan {
namespace {

using Stage = InstallerUSBGuide::Stage;
using KitState = InstallerUSBGuide::KitState;
using Outcome = InstallerUSBGuide::Outcome;

// Both the one-line result of a run and the output of a failed one are logged under this category.
const QString kCategory = QStringLiteral("installer-usb");

// Two reads from one background pass, both made with the same Time Machine status so that they can
// be published together.
struct USBReading
{
    RecoveryUSBScan scan;
    StorageInventory storage;
};

// Words a result for the diagnostics log, not for the screen. A created USB without a mount path
// reads "created(nil)".
QString describe(const InstallerUSBResult &result)
{
    using Kind = InstallerUSBResult::Kind;
    switch (result.kind) {
    case Kind::Created:
        return QStringLiteral("created(%1)").arg(result.mountedAt.value_or(QStringLiteral("nil")));
    case Kind::Refused:
        return QStringLiteral("refused(%1)").arg(result.text);
    case Kind::Failed:
        return QStringLiteral("failed(%1)").arg(result.text);
    case Kind::CouldNotStart:
        return QStringLiteral("couldNotStart(%1)").arg(result.text);
    case Kind::AuthorizationDeclined:
        return QStringLiteral("authorizationDeclined");
    case Kind::Stopped:
        return QStringLiteral("stopped");
    }
    return {};
}

} // namespace

// What confirm's background checks bring back to applyChecks. The defaults all refuse, so a check
// that could not run counts as failed.
struct InstallerUSBFlow::Findings
{
    // Also true when no package is wanted, so that a run without the patcher is not held up by it.
    bool packageGood = false;
    std::optional<InstallerUSBTarget> target;
    std::optional<AppleInstallerUSBCommand::Choice> revalidated;
    // The disk was refused because it has no partition map.
    bool noPartitionMap = false;
    // The fresh reading the drive was checked against; it also rebuilds the choices when the drive
    // is refused.
    StorageInventory storage;
    bool trusted = false;
};

// The mailbox is shared because a run's callback keeps its own reference to it and may outlive
// this object.
InstallerUSBFlow::InstallerUSBFlow(const PreflightServices &services, InstallerUSBFlowHost &host, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_host(host)
    , m_mailbox(std::make_shared<MainThreadMailbox>(this))
{
}

InstallerUSBFlow::~InstallerUSBFlow()
{
    // The run's callback captures a bare this next to the mailbox, so the mailbox closes before
    // anything else here goes away.
    m_mailbox->close();
    m_timer.reset();
}

// True only while the privileged run is under way. Checking, Verifying and AddingKit do not count,
// so stop and stopBeforeQuit do nothing in those stages.
bool InstallerUSBFlow::running() const
{
    const auto &guide = m_host.guide();
    return guide && (guide->stage == Stage::Authorizing || guide->stage == Stage::Creating);
}

// None means that no run is held. A run that has written nothing gives the placeholder text from
// logTail instead.
std::optional<QString> InstallerUSBFlow::logText() const
{
    if (!m_session)
        return std::nullopt;
    return logTail(m_session->logText().value_or(QString()));
}

// Keeps the last kLogLines lines that are not empty. Carriage returns count as line ends, so
// progress written as "10%\r20%\r" becomes the two lines "10%" and "20%" instead of one long one.
QString InstallerUSBFlow::logTail(const QString &log)
{
    QString text = log;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > kLogLines)
        lines = lines.mid(lines.size() - kLogLines);
    const QString joined = lines.join(QLatin1Char('\n'));
    return joined.isEmpty() ? kNoOutput : joined;
}

// Without a storage reading the list is empty, the same as when no volume qualifies.
QList<AppleInstallerUSBCommand::Choice> InstallerUSBFlow::eligibleChoices(
    const std::optional<StorageInventory> &storage) const
{
    if (!storage)
        return {};
    return AppleInstallerUSBCommand::eligibleVolumes(*storage, m_services.installerUSB.hasBackup);
}

// The lookup service is optional; without it, or without an offer, the package counts as not
// saved.
std::optional<PatcherDownloadRecord> InstallerUSBFlow::savedDownload(
    const std::optional<PatcherDownloadOffer> &offer) const
{
    if (!offer || !m_services.installerUSB.savedDownload)
        return std::nullopt;
    return m_services.installerUSB.savedDownload(*offer);
}

// Publishes before announcing, so the guide already shows the new state when the text is spoken.
// Empty text is published without an announcement.
void InstallerUSBFlow::publishSaying(InstallerUSBGuide guide, const std::optional<QString> &text)
{
    m_host.publishGuide(std::move(guide));
    if (text && !text->isEmpty())
        m_host.announce(*text);
}

// --- Choosing -------------------------------------------------------------------------------

void InstallerUSBFlow::prepare(const LocalInstaller &installer, const InstallerUSBConfig &config)
{
    // A guide being replaced takes its run and watches with it.
    endObservers();
    // The choices come from the storage the host already holds; confirm reads storage afresh
    // before anything is erased.
    InstallerUSBGuide guide(installer, config, eligibleChoices(m_host.storage()), true);
    m_host.publishGuide(guide);
    // The patcher is switched on in a second publication, and only when this Mac's configuration
    // needs it and its download is already saved.
    if (config.needsOpenCore && savedDownload(config.offer)) {
        guide.includePatcher = true;
        m_host.publishGuide(guide);
    }
    m_host.verifyRecoveryUSB(config.offer);
}

// Changes the chosen drive and looks at what it holds. No index clears the choice, and everything
// learned about the earlier drive goes with it.
void InstallerUSBFlow::select(std::optional<qsizetype> index)
{
    if (!m_host.guide())
        return;
    InstallerUSBGuide guide = *m_host.guide();
    // Outside the Choose stage the guide is published again unchanged, so a late click cannot swap
    // the drive under running checks.
    if (guide.stage != Stage::Choose) {
        m_host.publishGuide(std::move(guide));
        return;
    }
    guide.selected = index;
    // The user's agreement to erase was given for the earlier drive and must not carry over to
    // this one.
    guide.acknowledged = false;
    guide.message.reset();
    guide.contents.reset();
    guide.existingInstaller.reset();
    if (const auto choice = guide.choice()) {
        const auto &list = m_services.installerUSB.listFolder;
        // The listing is bounded by kContentsLimit and fewer names may be shown than were read;
        // the total is kept beside them.
        if (const auto held = AppleInstallerUSBCommand::existingContents(*choice, kContentsLimit, list))
            guide.contents = InstallerUSBGuide::Contents{held->names.mid(0, kContentsShown), int(held->total)};
        // For the target name "Sonoma" this looks for "Install macOS Sonoma.app", spelled exactly
        // so.
        const QString wanted = QStringLiteral("Install macOS ") + guide.config.targetName + QStringLiteral(".app");
        // Listed again under a limit of its own, so finding the installer does not depend on the
        // names kept for showing.
        if (const auto all = AppleInstallerUSBCommand::existingContents(*choice, kInstallerSearchLimit, list);
            all && all->names.contains(wanted))
            guide.existingInstaller = wanted;
    }
    m_host.publishGuide(std::move(guide));
}

// Agreement to erase needs a chosen drive: true without a choice is stored as false.
void InstallerUSBFlow::acknowledge(bool value)
{
    if (!m_host.guide())
        return;
    InstallerUSBGuide guide = *m_host.guide();
    if (guide.stage == Stage::Choose)
        guide.acknowledged = value && guide.choice().has_value();
    m_host.publishGuide(std::move(guide));
}

// The patcher package is required only together with the kit, so this choice alone does not make
// confirm ask for a download.
void InstallerUSBFlow::setIncludePatcher(bool value)
{
    if (!m_host.guide())
        return;
    InstallerUSBGuide guide = *m_host.guide();
    if (guide.stage == Stage::Choose)
        guide.includePatcher = value;
    m_host.publishGuide(std::move(guide));
}

// Ignored once the checks have started; addKit is the way to ask for the kit after the USB is
// finished.
void InstallerUSBFlow::setIncludeKit(bool value)
{
    if (!m_host.guide())
        return;
    InstallerUSBGuide guide = *m_host.guide();
    if (guide.stage == Stage::Choose)
        guide.includeKit = value;
    m_host.publishGuide(std::move(guide));
}

// Unlike the other setters this works in every stage, since showing the log does not affect the
// run.
void InstallerUSBFlow::setShowLog(bool value)
{
    if (!m_host.guide())
        return;
    InstallerUSBGuide guide = *m_host.guide();
    guide.showLog = value;
    m_host.publishGuide(std::move(guide));
}

// --- Checks before erasing ------------------------------------------------------------------

void InstallerUSBFlow::confirm()
{
    // A kit being saved holds up the start, before the guide is even looked at.
    if (m_host.savingKit() || !m_host.guide())
        return;
    InstallerUSBGuide guide = *m_host.guide();
    const auto choice = guide.choice();
    if (!guide.canContinue() || !choice)
        return;
    const std::optional<PatcherDownloadRecord> record = savedDownload(guide.config.offer);
    // The package matters only when the kit is to be copied and is to contain the patcher. With
    // either switch off, a missing download does not stop the run.
    const bool withPackage = guide.includeKit && guide.includePatcher;
    if (withPackage && !record) {
        guide.message = kPackageUnavailable;
        publishSaying(std::move(guide), kPackageUnavailable);
        return;
    }
    // Leaving Choose freezes the drive and the options while the checks run, because the setters
    // change them only in that stage.
    guide.stage = Stage::Checking;
    guide.message.reset();
    m_host.publishGuide(guide);

    // The work runs on the executor, so it gets copies of the services and of the choice and never
    // reads the guide or the host from there.
    const InstallerUSBServices &usb = m_services.installerUSB;
    runInBackground<Findings>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [withPackage, record, offer = guide.config.offer, choice = *choice, installer = guide.installer,
         timeMachine = m_host.timeMachine(), storage = m_services.storage, identify = usb.identify,
         lacksMap = usb.lacksPartitionMap, verifies = usb.packageVerifies, trusted = usb.trustedInstaller,
         exists = usb.fileExists, backup = usb.hasBackup] {
            // Every check runs, whatever an earlier one found; the first failing one decides.
            Findings findings;
            // Without a package this is true at once. With one, the offer, the saved record and
            // the verifier must all be present and the verification must pass.
            findings.packageGood = !withPackage || (offer && record && verifies && verifies(*record, *offer));
            findings.storage = storage(timeMachine);
            // The choice may be old by now, so it is looked up again in a fresh storage reading,
            // and the later checks use that result.
            findings.revalidated = AppleInstallerUSBCommand::revalidated(choice, findings.storage, backup);
            if (findings.revalidated) {
                // No identify service means no target, which applyChecks treats as a drive that
                // could not be confirmed.
                findings.target = identify ? identify(*findings.revalidated) : std::nullopt;
                // Asked only after identification failed, to pick the more helpful message; it
                // does not let a drive through.
                findings.noPartitionMap = !findings.target && lacksMap && lacksMap(findings.revalidated->diskID);
                // Only the installer's trust is asked here: the Time Machine state is the
                // script's own check once authorised.
                findings.trusted =
                    trusted
                    && AppleInstallerUSBCommand::command(installer, *findings.revalidated, true, trusted, exists)
                           .has_value();
            }
            return findings;
        },
        [this, id = guide.id](Findings findings) { applyChecks(id, findings); });
}

// Applies the first failing check in a fixed order: package, drive, installer. Only when all three
// pass does the privileged run start.
void InstallerUSBFlow::applyChecks(const QUuid &id, const Findings &findings)
{
    // Published before the id is compared, because the reading is current even when the guide it
    // was made for is gone.
    m_host.publishStorage(findings.storage);
    if (!m_host.guide() || m_host.guide()->id != id)
        return;
    InstallerUSBGuide guide = *m_host.guide();
    // The drive was not at fault, so it stays selected, but the user must agree to the erase
    // again.
    if (!findings.packageGood) {
        guide.stage = Stage::Choose;
        guide.acknowledged = false;
        guide.message = kPackageNotVerified;
        publishSaying(std::move(guide), kPackageNotVerified);
        return;
    }
    // Here the drive itself is in doubt, so the selection and what was read from it are dropped,
    // and the choices are rebuilt from the reading that refused it.
    if (!findings.target || !findings.revalidated) {
        guide.stage = Stage::Choose;
        guide.selected.reset();
        guide.acknowledged = false;
        guide.contents.reset();
        guide.existingInstaller.reset();
        guide.choices = eligibleChoices(findings.storage);
        // A stick with no partition map is told what it needs; any other refusal stays general.
        const QString &message = findings.noPartitionMap ? kNoPartitionMap : kDriveNotConfirmed;
        guide.message = message;
        publishSaying(std::move(guide), message);
        return;
    }
    // Selection and agreement both stay, since this refusal concerns the installer and not the
    // drive.
    if (!findings.trusted) {
        guide.stage = Stage::Choose;
        guide.message = kInstallerNotTrusted;
        publishSaying(std::move(guide), kInstallerNotTrusted);
        return;
    }
    // Stored and published before the run, because startCreation takes the guide from the host
    // again and afterCreation needs the target to recognise the drive.
    guide.target = findings.target;
    m_host.publishGuide(guide);
    startCreation(id, guide.installer.path, *findings.target);
}

// --- The privileged run ---------------------------------------------------------------------

void InstallerUSBFlow::startCreation(const QUuid &id, const QString &installerPath, const InstallerUSBTarget &target)
{
    // A missing factory, a factory that returns nothing and one that throws all end alike: back at
    // Choose with a message and nothing started.
    std::shared_ptr<InstallerUSBRun> run;
    try {
        run = m_services.installerUSB.runs ? m_services.installerUSB.runs->makeRun() : nullptr;
    } catch (...) {
        run.reset();
    }
    if (!run) {
        if (!m_host.guide())
            return;
        InstallerUSBGuide guide = *m_host.guide();
        guide.stage = Stage::Choose;
        guide.message = kFilesFailed;
        publishSaying(std::move(guide), kFilesFailed);
        return;
    }
    // An earlier run's folder goes before a new one starts.
    endObservers();
    m_host.invalidateInstallerEvidence();
    // Set only after endObservers, which would otherwise clean up the new run instead of the
    // earlier one.
    m_session = run;
    if (!m_host.guide())
        return;
    InstallerUSBGuide guide = *m_host.guide();
    // The run begins by waiting for the password; tick moves the guide on to Creating once it sees
    // that the wait is over.
    guide.stage = Stage::Authorizing;
    guide.progress = InstallerUSBProgress();
    m_host.publishGuide(std::move(guide));
    m_host.announce(kAskingPassword);
    // Started before the run, so that progress is polled from its beginning.
    m_timer = m_services.timers->repeating(kTick, this, [this, id] { tick(id); });
    // The result goes through the mailbox and reaches finishCreation from there, so the callback
    // itself touches neither the guide nor the host.
    run->start(installerPath, target, [mailbox = m_mailbox, this, id](const InstallerUSBResult &result) {
        mailbox->post([this, id, result] { finishCreation(id, result); });
    });
}

// Copies the run's progress into the guide. It changes the guide only in the two running stages,
// so a leftover tick cannot undo a result.
void InstallerUSBFlow::tick(const QUuid &id)
{
    if (!m_session || !m_host.guide())
        return;
    const InstallerUSBProgress progress = m_session->progress();
    const bool authorized = m_session->authorized();
    InstallerUSBGuide guide = *m_host.guide();
    if (guide.id == id && (guide.stage == Stage::Authorizing || guide.stage == Stage::Creating)) {
        // Either sign is enough: a phase past Preparing or the authorised flag. The stage only
        // moves forward here; nothing returns it to Authorizing.
        if (progress.phase > InstallerUSBPhase::Preparing || authorized)
            guide.stage = Stage::Creating;
        // While the password is awaited the guide keeps the empty progress it was given at the
        // start.
        if (guide.stage == Stage::Creating)
            guide.progress = progress;
    }
    m_host.publishGuide(std::move(guide));
}

// Turns a reason word from the run into a sentence for the user. finishCreation adds
// kNothingErased, so the sentences here speak only of the cause.
QString InstallerUSBFlow::refusalText(const QString &reason)
{
    if (reason == u"tool-missing")
        return QStringLiteral("Apple’s installer tool wasn’t found in this installer.");
    // Three different failures share one sentence, because to the user each means that the tool
    // could not be confirmed; the log keeps the exact word.
    if (reason == u"tool-owner" || reason == u"tool-writable" || reason == u"tool-signature")
        return QStringLiteral("Tessary couldn’t confirm this installer is Apple’s, so it didn’t run it.");
    if (reason == u"destination-unavailable")
        return QStringLiteral("The drive isn't available any more.");
    if (reason == u"destination-changed")
        return QStringLiteral("The drive changed after you chose it.");
    if (reason == u"destination-internal")
        return QStringLiteral("That's an internal disk.");
    if (reason == u"time-machine")
        return QStringLiteral("That drive is a Time Machine destination.");
    if (reason == u"time-machine-unknown")
        return QStringLiteral(
            "Time Machine destinations could not be checked safely. Try again when macOS can read them.");
    if (reason == u"partition-changed")
        return QStringLiteral("The USB partition layout changed or is unsupported. Choose the drive again.");
    // A reason not listed above still gets a sentence, so a new word never reaches the screen raw.
    return QStringLiteral("A safety check stopped the erase.");
}

void InstallerUSBFlow::finishCreation(const QUuid &id, const InstallerUSBResult &result)
{
    if (!m_host.guide() || m_host.guide()->id != id)
        return;
    // Polling ends with the result, but the run is kept so that its log can still be shown; only a
    // declined password drops it at once.
    m_timer.reset();
    InstallerUSBGuide guide = *m_host.guide();
    DiagnosticsLog::shared().record(kCategory, QStringLiteral("macOS ")
                                                   + guide.installer.version.value_or(QStringLiteral("unknown"))
                                                   + QStringLiteral(" USB creation ended: ") + describe(result));
    using Kind = InstallerUSBResult::Kind;
    switch (result.kind) {
    case Kind::Created:
        // The last tick may lag behind the result, so the finished progress is written here rather
        // than read from the run.
        guide.stage = Stage::Verifying;
        guide.progress = InstallerUSBProgress();
        guide.progress.phase = InstallerUSBPhase::Done;
        guide.progress.finished = true;
        m_host.publishGuide(std::move(guide));
        // Works on the host's guide, so the Verifying stage has to be published first.
        afterCreation(id);
        return;
    case Kind::Refused:
        guide.stage = Stage::Finished;
        guide.outcome = Outcome::refused(refusalText(result.text) + kNothingErased);
        break;
    case Kind::CouldNotStart:
        guide.stage = Stage::Finished;
        guide.outcome = Outcome::refused(result.text + kNothingErased);
        break;
    case Kind::Failed:
        // The log and the final progress are read while the run is still held. The progress shows
        // how far it got since the last tick.
        if (m_session) {
            DiagnosticsLog::shared().recordOutput(kCategory, m_session->logText().value_or(QString()),
                                                  kFailureLogLines);
            guide.progress = m_session->progress();
        }
        guide.stage = Stage::Finished;
        guide.outcome = Outcome::failed(result.text);
        break;
    // Declining is not a failure: the guide returns to Choose with the drive still selected, but
    // the agreement is asked for again.
    case Kind::AuthorizationDeclined:
        guide.stage = Stage::Choose;
        guide.acknowledged = false;
        guide.message = kDeclined;
        publishSaying(std::move(guide), kDeclined);
        endObservers();
        return;
    // Returns early because the announcement is a text of its own rather than the outcome's.
    case Kind::Stopped:
        guide.stage = Stage::Finished;
        guide.outcome = Outcome::stopped();
        publishSaying(std::move(guide), kStoppedAnnouncement);
        return;
    }
    // Refused, CouldNotStart and Failed meet here. The text is copied out first, because the guide
    // is moved from in the next call.
    const QString text = guide.outcome ? guide.outcome->text : QString();
    publishSaying(std::move(guide), text);
}

// Scans the drives and reads storage on the executor, then hands both to the completion. The
// completion must compare the guide's id itself, since the guide may have changed meanwhile.
void InstallerUSBFlow::scanUSBNow(const std::optional<PatcherDownloadOffer> &offer, ScanCompletion completion)
{
    // The flow's own read-back: no running flag, no generation, never deferred.
    runInBackground<USBReading>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [timeMachine = m_host.timeMachine(), reader = m_services.timeMachine, scan = m_services.usbScan,
         storage = m_services.storage, offer] {
            // The status the host already has is used as it is; the reader is asked only when
            // there is none.
            std::optional<TimeMachineStatus> reading = timeMachine;
            if (!reading && reader)
                reading = reader->read();
            return USBReading{scan(reading, offer), storage(reading)};
        },
        [completion = std::move(completion)](USBReading reading) { completion(reading.scan, reading.storage); });
}

// Finds the drive just written in a new scan. Exactly one report must match: no match or two
// matches both give none, so the kit is never sent to a guessed drive.
std::optional<RecoveryUSBReport> InstallerUSBFlow::rediscoveredDrive(const InstallerUSBTarget &target,
                                                                     const RecoveryUSBScan &scan)
{
    std::optional<RecoveryUSBReport> found;
    int matches = 0;
    for (const RecoveryUSBReport &report : scan.drives) {
        // The size must equal the target's to the byte, and a report without a size or with a
        // reason for protection does not match. Spaces around the report's name are ignored.
        if (report.id == target.diskID && report.sizeBytes && *report.sizeBytes == target.wholeDiskBytes
            && !report.protectedReason && report.name.trimmed() == target.mediaName) {
            ++matches;
            found = report;
        }
    }
    return matches == 1 ? found : std::nullopt;
}

// Reads the new USB back instead of relying on the tool's own success, and decides from that
// whether the kit may follow.
void InstallerUSBFlow::afterCreation(const QUuid &id)
{
    if (!m_host.guide() || !m_host.guide()->target)
        return;
    // Copied, because the completion runs later and the guide may have been replaced by then.
    const InstallerUSBTarget target = *m_host.guide()->target;
    scanUSBNow(m_host.guide()->config.offer, [this, id, target](const RecoveryUSBScan &scan,
                                                                const StorageInventory &storage) {
        if (!m_host.guide() || m_host.guide()->id != id)
            return;
        m_host.publishStorage(storage);
        m_host.publishRecoveryUSB(scan);
        InstallerUSBGuide guide = *m_host.guide();
        const auto report = rediscoveredDrive(target, scan);
        // The USB was created but cannot be checked, so the outcome is created and unverified.
        // Something is announced only when a kit was wanted and cannot be added.
        if (!report) {
            guide.stage = Stage::Finished;
            guide.outcome = Outcome::created(false);
            const std::optional<QString> said =
                guide.includeKit ? std::optional<QString>(kNotRediscovered) : std::nullopt;
            guide.kit = said ? KitState::failed(*said) : KitState::notRequested();
            publishSaying(std::move(guide), said);
            return;
        }
        // All four must hold: the installer files, the expected name in any letter case, the GPT
        // layout and the EFI partition.
        const bool verified = report->installerFiles == USBEvidence::Found && report->installerName
                              && report->installerName->compare(guide.config.targetName, Qt::CaseInsensitive) == 0
                              && report->gptLayout == USBEvidence::Found && report->efiPartition == USBEvidence::Found;
        // Published while the stage is still Verifying, so that startKitCopy, which reads the
        // host's guide, keeps this outcome.
        guide.outcome = Outcome::created(verified);
        m_host.publishGuide(guide);
        if (verified && guide.includeKit) {
            startKitCopy(id);
            return;
        }
        guide.stage = Stage::Finished;
        std::optional<QString> said;
        if (guide.includeKit) {
            // Separates a usable installer on an unsuitable layout from everything else. Installer
            // files without an EFI partition give kLayoutNotReady; a wrong installer name on a
            // good layout gives kNotConfirmed.
            const bool layoutNotReady =
                report->installerFiles == USBEvidence::Found
                && (report->efiPartition != USBEvidence::Found || report->gptLayout != USBEvidence::Found);
            said = layoutNotReady ? kLayoutNotReady : kNotConfirmed;
            guide.kit = KitState::failed(*said);
        }
        publishSaying(std::move(guide), said);
    });
}

// --- Stopping and closing -------------------------------------------------------------------

void InstallerUSBFlow::stop()
{
    // This only asks the run to stop. The stage changes when the Stopped result arrives in
    // finishCreation.
    if (running() && m_session)
        m_session->stop();
}

// Stops the run and waits a limited time for its end, so that quitting does not leave the result
// unapplied if it arrives in time.
void InstallerUSBFlow::stopBeforeQuit(std::chrono::milliseconds timeout)
{
    if (!m_session || !running())
        return;
    // Holds the run for the whole wait, because turning the event loop can lead to endObservers,
    // which releases m_session.
    const std::shared_ptr<InstallerUSBRun> session = m_session;
    session->stop();
    const InstallerUSBServices &usb = m_services.installerUSB;
    // A point on the service's own clock: with 4000 ms elapsed and a timeout of 3000 ms the wait
    // ends at 7000 ms.
    const std::chrono::milliseconds deadline = usb.elapsed() + timeout;
    // The run's result reaches the guide through the event loop, so the wait lasts until it has
    // been applied, not only until the run recorded it.
    while ((!session->isFinished() || running()) && usb.elapsed() < deadline)
        usb.turnEventLoop(kQuitSlice);
}

// Returns a finished guide to the choice. The installer, the configuration and the kit and patcher
// options stay; the drive, the agreement and the results are cleared.
void InstallerUSBFlow::restartChoice()
{
    if (!m_host.guide() || m_host.guide()->stage != Stage::Finished)
        return;
    // The finished run goes here, and logText gives none from now on.
    endObservers();
    InstallerUSBGuide guide = *m_host.guide();
    guide.stage = Stage::Choose;
    guide.outcome.reset();
    guide.selected.reset();
    guide.acknowledged = false;
    guide.contents.reset();
    guide.existingInstaller.reset();
    guide.target.reset();
    guide.kit = KitState::notRequested();
    guide.message.reset();
    guide.choices = eligibleChoices(m_host.storage());
    guide.progress = InstallerUSBProgress();
    m_host.publishGuide(std::move(guide));
}

// Closes the guide, except while it is working. Results still under way then find no guide with
// their id and leave nothing behind in it.
void InstallerUSBFlow::cancel()
{
    if (m_host.guide() && m_host.guide()->isWorking())
        return;
    endObservers();
    m_host.publishGuide(std::nullopt);
}

// Drops the timer, the kit watch and the run. The run cleans up before it is released, and calling
// this with nothing held does nothing.
void InstallerUSBFlow::endObservers()
{
    m_timer.reset();
    m_kitWatch.reset();
    if (m_session)
        m_session->cleanUp();
    m_session.reset();
}

// --- The recovery kit onto the new USB ------------------------------------------------------

void InstallerUSBFlow::startKitCopy(const QUuid &id)
{
    if (!m_host.guide())
        return;
    InstallerUSBGuide guide = *m_host.guide();
    // The drive is looked up in the host's published scan, so both callers publish their new scan
    // before they come here.
    const auto &scan = m_host.recoveryUSB();
    const auto report = guide.target && scan ? rediscoveredDrive(*guide.target, *scan) : std::nullopt;
    if (!report) {
        guide.stage = Stage::Finished;
        guide.kit = KitState::failed(kKitDriveUnknown);
        publishSaying(std::move(guide), kKitDriveUnknown);
        return;
    }
    RecoveryUSBSummary::Context context = guide.config.summaryContext();
    context.destinations = m_host.usbDestinations();
    const RecoveryUSBSummary summary = RecoveryUSBSummary::make(*report, context);
    std::optional<PendingKitCopy> request;
    // A copy needs a destination on this drive and a configuration that can build the request;
    // without either the kit step fails, while the USB's own outcome stays.
    if (summary.destination && guide.config.kitRequest)
        request = guide.config.kitRequest(*summary.destination, summary, guide.includePatcher);
    if (!request) {
        guide.stage = Stage::Finished;
        guide.kit = KitState::failed(kKitNotWritable);
        publishSaying(std::move(guide), kKitNotWritable);
        return;
    }
    guide.stage = Stage::AddingKit;
    guide.kit = KitState::copying();
    m_host.publishGuide(guide);
    // Set before the copy is asked for, because the host may publish the job during that call and
    // kitOperationPublished ignores jobs while nothing is watched.
    m_kitWatch = id;
    const auto &before = m_host.kitOperation();
    // Remembers the job that was there before, so that it cannot be taken for the one about to
    // start.
    const std::optional<QUuid> earlier = before ? std::optional<QUuid>(before->id) : std::nullopt;
    m_host.confirmKitCopy(*request, guide.config.offer);
    // A copy refused because other USB work runs publishes no job and so no result: the step
    // ends here rather than waiting for ever.
    const auto &after = m_host.kitOperation();
    // A new copy must be running under a new id. If job A was running before and is still the
    // current one afterwards, this copy was refused.
    const bool started = after && after->kind == KitOperation::Kind::CopyToUSB && after->isRunning()
                         && std::optional<QUuid>(after->id) != earlier;
    // The guide may also have been closed, replaced or moved on during the call; then there is no
    // step left to end.
    if (started || !m_host.guide() || m_host.guide()->id != id || m_host.guide()->stage != Stage::AddingKit)
        return;
    m_kitWatch.reset();
    InstallerUSBGuide ended = *m_host.guide();
    ended.stage = Stage::Finished;
    ended.kit = KitState::failed(kKitNotStarted);
    publishSaying(std::move(ended), kKitNotStarted);
}

// Picks the end of the watched copy out of the host's job changes. Jobs of another kind and jobs
// without a result pass by.
void InstallerUSBFlow::kitOperationPublished(const std::optional<KitOperation> &job)
{
    if (!m_kitWatch || !job || job->kind != KitOperation::Kind::CopyToUSB || !job->result)
        return;
    // Queued, so that the guide is not changed from inside the host's publishing of the job; the
    // id and the result are copied for the later call.
    QMetaObject::invokeMethod(
        this, [this, id = *m_kitWatch, result = *job->result] { finishKit(id, result); }, Qt::QueuedConnection);
}

// Everything is checked again because this runs later: a closed or restarted guide has cleared the
// watch, and a second queued result finds it already reset.
void InstallerUSBFlow::finishKit(const QUuid &id, const KitOperation::Result &result)
{
    if (!m_kitWatch || *m_kitWatch != id || !m_host.guide() || m_host.guide()->id != id
        || m_host.guide()->stage != Stage::AddingKit)
        return;
    m_kitWatch.reset();
    InstallerUSBGuide guide = *m_host.guide();
    if (std::holds_alternative<KitCopySuccess>(result)) {
        guide.kit = KitState::added();
        guide.stage = Stage::Finished;
    } else if (const auto *failure = std::get_if<RecoveryKitFailure>(&result)) {
        // A failed copy does not touch the outcome, so the USB still counts as created and
        // retryKit can try again.
        guide.kit = KitState::failed(failure->message);
        guide.stage = Stage::Finished;
    }
    m_host.publishGuide(std::move(guide));
}

// Adds the kit afterwards, but only to a USB whose creation was verified.
void InstallerUSBFlow::addKit()
{
    if (!m_host.guide())
        return;
    InstallerUSBGuide guide = *m_host.guide();
    if (guide.stage != Stage::Finished || guide.outcome != Outcome::created(true))
        return;
    // Published before retryKit, which takes the guide from the host and does not set this option
    // itself.
    guide.includeKit = true;
    m_host.publishGuide(std::move(guide));
    retryKit();
}

void InstallerUSBFlow::retryKit()
{
    if (!m_host.guide() || m_host.guide()->stage != Stage::Finished || m_host.savingKit())
        return;
    InstallerUSBGuide guide = *m_host.guide();
    // Leaving Finished before the scan starts makes a second request return early while this one
    // runs.
    guide.stage = Stage::AddingKit;
    guide.kit = KitState::copying();
    m_host.publishGuide(guide);
    // The drive may have been unplugged or swapped since it was finished, so it is scanned again
    // before the copy.
    scanUSBNow(guide.config.offer, [this, id = guide.id](const RecoveryUSBScan &scan, const StorageInventory &storage) {
        if (!m_host.guide() || m_host.guide()->id != id)
            return;
        m_host.publishStorage(storage);
        m_host.publishRecoveryUSB(scan);
        startKitCopy(id);
    });
}

// Asks for a new look at the drives. It leaves the guide as it is and does nothing while such a
// look is under way.
void InstallerUSBFlow::recheck()
{
    if (!m_host.guide() || m_host.guide()->stage != Stage::Finished || m_host.verifyingRecoveryUSB())
        return;
    m_host.verifyRecoveryUSB(m_host.guide()->config.offer);
}

void InstallerUSBFlow::useExisting()
{
    if (!m_host.guide() || m_host.guide()->stage != Stage::Choose)
        return;
    // Copied out first, because the guide holding it is gone after the next publication.
    const std::optional<PatcherDownloadOffer> offer = m_host.guide()->config.offer;
    endObservers();
    m_host.publishGuide(std::nullopt);
    m_host.verifyRecoveryUSB(offer);
}

void InstallerUSBFlow::finish(const std::optional<PatcherDownloadOffer> &offer)
{
    endObservers();
    m_host.publishGuide(std::nullopt);
    m_host.refresh();
    // A check may already be under way, for example one begun by the refresh, and a second one is
    // then not asked for.
    if (!m_host.verifyingRecoveryUSB())
        m_host.verifyRecoveryUSB(offer);
}

// --- The Terminal path ----------------------------------------------------------------------

void InstallerUSBFlow::copyCommand()
{
    if (!m_host.guide())
        return;
    InstallerUSBGuide guide = *m_host.guide();
    const auto choice = guide.choice();
    // Taken from the host's last drive scan by disk id. No scan, or a scan without this drive,
    // counts as not GUID, and the command is withheld.
    bool knownGUID = false;
    if (choice && m_host.recoveryUSB()) {
        for (const RecoveryUSBReport &report : m_host.recoveryUSB()->drives) {
            if (report.id == choice->diskID) {
                knownGUID = report.gptLayout == USBEvidence::Found;
                break;
            }
        }
    }
    if (!knownGUID) {
        guide.message = kNeedsGUID;
        publishSaying(std::move(guide), kNeedsGUID);
        return;
    }
    // On this path the package only has to be saved; its contents are not verified here as they
    // are in confirm.
    if (guide.includeKit && guide.includePatcher && !savedDownload(guide.config.offer)) {
        guide.message = kPackageUnavailableTerminal;
        publishSaying(std::move(guide), kPackageUnavailableTerminal);
        return;
    }
    if (!guide.canContinue())
        return;
    guide.stage = Stage::Checking;
    m_host.publishGuide(guide);
    const InstallerUSBServices &usb = m_services.installerUSB;
    runInBackground<std::pair<StorageInventory, std::optional<QString>>>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [choice = *choice, installer = guide.installer, timeMachine = m_host.timeMachine(),
         storage = m_services.storage, trusted = usb.trustedInstaller, exists = usb.fileExists,
         backup = usb.hasBackup] {
            const StorageInventory reading = storage(timeMachine);
            std::optional<QString> command;
            // confirm passes true for the Time Machine state because its script checks that
            // itself. Here the real state is passed, since the user runs the command directly.
            if (const auto fresh = AppleInstallerUSBCommand::revalidated(choice, reading, backup); fresh && trusted)
                command = AppleInstallerUSBCommand::command(
                    installer, *fresh, AppleInstallerUSBCommand::timeMachineStateKnown(timeMachine), trusted, exists);
            return std::make_pair(reading, command);
        },
        [this, id = guide.id](std::pair<StorageInventory, std::optional<QString>> result) {
            m_host.publishStorage(result.first);
            applyCommand(id, result.second);
        });
}

// Puts the command on the clipboard and moves to the Terminal stage, or returns to Choose with the
// reason.
void InstallerUSBFlow::applyCommand(const QUuid &id, const std::optional<QString> &command)
{
    if (!m_host.guide() || m_host.guide()->id != id)
        return;
    InstallerUSBGuide guide = *m_host.guide();
    // No command means the drive or the installer no longer passed the checks, so a drive must be
    // chosen and agreed to again.
    if (!command) {
        guide.stage = Stage::Choose;
        guide.selected.reset();
        guide.acknowledged = false;
        guide.message = kDriveChanged;
        publishSaying(std::move(guide), kDriveChanged);
        return;
    }
    // The drive is still good when copying fails, so the selection and the agreement stay for
    // another try.
    const auto &copy = m_services.installerUSB.copyText;
    if (!copy || !copy(*command)) {
        guide.stage = Stage::Choose;
        guide.message = kCopyFailed;
        publishSaying(std::move(guide), kCopyFailed);
        return;
    }
    // Entered only once the command is on the clipboard. If Terminal then fails to open, the stage
    // stays and the user can open it by hand.
    guide.stage = Stage::Terminal;
    m_host.publishGuide(std::move(guide));
    openTerminal();
}

// True when Terminal was opened. A failure is announced here, so callers need not report it, and
// the guide is left unchanged.
bool InstallerUSBFlow::openTerminal()
{
    const auto &open = m_services.installerUSB.openTerminal;
    if (open && open())
        return true;
    m_host.announce(kTerminalUnavailable);
    return false;
}

} // namespace corbelan
