/*
 * Turns the guide and the controller's readings (the last drive scan, the package download, the
 * installer lists) into the strings, rows and yes-or-no answers the widgets show. Nothing is
 * stored between calls, so the same input gives the same words. The progress functions are tied
 * together by row number: phases() fixes the order, while currentIndex, reported and rowPercent
 * hold positions as plain numbers, so a row that is added or moved means changing them all. Once
 * the USB is made, resultSummary finds its drive in the scan and builds the summary that kitRow
 * and openCoreRow read.
 */
#include "views/usb/InstallerUSBText.h"

#include "views/common/Formats.h"
#include "views/common/TargetTitle.h"

#include <algorithm>

namespace corbelan::InstallerUSBText {

namespace {

using Stage = InstallerUSBGuide::Stage;
using Phase = InstallerUSBPhase;
using State = StepBadge::State;

// Carries its own spaces, so callers join parts with it directly.
const QString kSeparator = QStringLiteral(" · ");

// The row of the phase list the stage (and, while creating, Apple's phase) stands at.
qsizetype currentIndex(const InstallerUSBGuide &guide)
{
    // Several phases share a row: Formatting and Erasing both stand at row 1, and Finishing and
    // Done at row 3. The last row, "Ready", is never returned, so phaseStates always leaves it
    // Upcoming.
    switch (guide.stage) {
    case Stage::Creating:
        switch (guide.progress.phase) {
        case Phase::Preparing:
        case Phase::Authorizing:
            return 0;
        case Phase::Formatting:
        case Phase::Erasing:
            return 1;
        case Phase::Copying:
            return 2;
        case Phase::Finishing:
        case Phase::Done:
            return 3;
        }
        // Reached only by a phase value outside the cases above. Without this return, control
        // would fall into the Verifying case and light row 4.
        return 0;
    case Stage::Verifying:
        return 4;
    case Stage::AddingKit:
        // Row 5 is the kit row only when phases() was built with the kit; without it row 5 is
        // "Ready", so the mark stays on the check row.
        return guide.includeKit ? 5 : 4;
    default:
        return 0;
    }
}

// Whether the log has shown the phase behind a row.
bool reported(const InstallerUSBProgress &progress, qsizetype index)
{
    // Preparation counts as reported without any log entry. Row 1 accepts either Erasing or
    // Formatting because currentIndex puts both phases there.
    switch (index) {
    case 0:
        return true;
    case 1:
        return progress.reportedPhases.contains(Phase::Erasing) || progress.reportedPhases.contains(Phase::Formatting);
    case 2:
        return progress.reportedPhases.contains(Phase::Copying);
    case 3:
        return progress.reportedPhases.contains(Phase::Finishing);
    default:
        return false;
    }
}

bool containsAny(const QString &text, const QStringList &needles)
{
    return std::any_of(needles.begin(), needles.end(),
                       [&text](const QString &needle) { return text.contains(needle, Qt::CaseInsensitive); });
}

} // namespace

// --- The sheet's frame ----------------------------------------------------------------------

bool canCreate(const InstallerUSBGuide &guide, bool savedPackage)
{
    // The saved package matters only when both the kit and the patcher are wanted: with
    // includePatcher set but includeKit off, canContinue() decides alone. With both set and no
    // saved package the answer is false, whatever else is ready.
    return guide.canContinue() && (!(guide.includeKit && guide.includePatcher) || savedPackage);
}

// Compares disk identifiers only and returns a copy of the first match. A drive that is absent
// from the scan gives the same empty result as having no scan at all, so callers can't tell the
// two apart.
std::optional<RecoveryUSBReport> reportFor(const std::optional<AppleInstallerUSBCommand::Choice> &choice,
                                           const std::optional<RecoveryUSBScan> &scan)
{
    if (!choice || !scan)
        return std::nullopt;
    for (const RecoveryUSBReport &report : scan->drives)
        if (report.id == choice->diskID)
            return report;
    return std::nullopt;
}

bool terminalEnabled(const InstallerUSBGuide &guide, bool savedPackage, const std::optional<RecoveryUSBScan> &scan)
{
    // The Terminal route keeps every condition of canCreate and adds one of its own, so it is
    // never enabled while creation is not.
    if (!canCreate(guide, savedPackage))
        return false;
    const std::optional<RecoveryUSBReport> report = reportFor(guide.choice(), scan);
    // Only a positive finding counts. No report, a Missing layout and an Unknown layout all keep
    // the route disabled.
    return report && report->gptLayout == USBEvidence::Found;
}

// --- The drive chooser ----------------------------------------------------------------------

QString driveTitle(const AppleInstallerUSBCommand::Choice &choice)
{
    return choice.displayName + kSeparator + Formats::bytes(choice.diskBytes);
}

// Leaves out what the drive doesn't give, so no stray separator appears. With an empty device
// name, disk "disk4" and file system "ExFAT" the line reads "disk4 · ExFAT".
QString driveDetail(const AppleInstallerUSBCommand::Choice &choice)
{
    QStringList parts;
    if (!choice.deviceName.isEmpty())
        parts << choice.deviceName;
    parts << choice.diskID;
    if (choice.fileSystem)
        parts << *choice.fileSystem;
    return parts.join(kSeparator);
}

// A known installer name wins over the file evidence. Without a name, Missing and Unknown each get
// their own text, and Found leaves the switch for the last line: files are there but their version
// can't be told.
std::optional<QString> driveInstaller(const std::optional<RecoveryUSBReport> &report)
{
    if (!report)
        return std::nullopt;
    if (report->installerName)
        return QStringLiteral("Contains: macOS ") + *report->installerName + QStringLiteral(" installer");
    switch (report->installerFiles) {
    case USBEvidence::Missing:
        return QStringLiteral("No installer found");
    case USBEvidence::Unknown:
        return QStringLiteral("Contents unknown");
    case USBEvidence::Found:
        break;
    }
    return QStringLiteral("Installer version unknown");
}

// Returns nothing, not an empty string, when the list is empty, so the caller can leave the line
// out.
std::optional<QString> otherVolumes(const AppleInstallerUSBCommand::Choice &choice)
{
    if (choice.otherVolumes.isEmpty())
        return std::nullopt;
    return QStringLiteral("Also on this drive: ") + choice.otherVolumes.join(QStringLiteral(", "));
}

QString driveAccessibleLabel(const AppleInstallerUSBCommand::Choice &choice)
{
    return choice.displayName + QStringLiteral(", ") + Formats::bytes(choice.diskBytes) + QStringLiteral(", ")
           + choice.diskID;
}

// Drops ".app" from the bundle name for display: "Install macOS Sonoma.app" on a drive called
// "Untitled" gives “Untitled” already has Install macOS Sonoma. The removal is case-sensitive and
// takes out every occurrence, not just a suffix.
QString reuseTitle(const AppleInstallerUSBCommand::Choice &choice, const QString &existingInstaller)
{
    QString name = existingInstaller;
    name.remove(QStringLiteral(".app"));
    return QStringLiteral("“") + choice.displayName + QStringLiteral("” already has ") + name;
}

QString eraseTitle(const AppleInstallerUSBCommand::Choice &choice)
{
    return QStringLiteral("Erase “") + choice.displayName + QStringLiteral("”");
}

QString eraseDetail(const AppleInstallerUSBCommand::Choice &choice)
{
    return choice.deviceName + kSeparator + Formats::bytes(choice.diskBytes) + kSeparator + choice.diskID
           + QStringLiteral(". This can erase EVERYTHING on the physical USB. Tessary sets up a GUID partition map "
                            "when it’s needed, then creates the installer.");
}

// Goes from the best evidence to the weakest: a contents listing first, then the scan report, then
// a plain statement that nothing is known. A total of 1 gives "It holds 1 item." and 12 gives "It
// holds 12 items.", both followed by the backup advice. Only the branches with a listing set
// `listed`, since without one there is nothing to disclose.
ContentsLine contentsLine(const std::optional<InstallerUSBGuide::Contents> &contents,
                          const std::optional<RecoveryUSBReport> &report)
{
    if (contents && contents->total > 0)
        return {(contents->total == 1 ? QStringLiteral("It holds 1 item.")
                                      : QStringLiteral("It holds %1 items.").arg(contents->total))
                    + QStringLiteral(" Back up anything you need before continuing."),
                true};
    // The count is known here and not above zero, so the line may speak of an empty drive. A
    // missing listing must not reach this text, because it says nothing about what the drive
    // holds.
    if (contents)
        return {QStringLiteral("It looks empty right now."), true};
    // An installer found by the scan doesn't prove that it is the only thing on the drive, so the
    // text still warns of other files.
    if (report && report->installerFiles == USBEvidence::Found)
        return {QStringLiteral("Installer detected. The full contents listing is unavailable; other files may also be "
                               "on this drive."),
                false};
    return {QStringLiteral("The full contents listing is unavailable. Other files may be on this drive."), false};
}

QString acknowledgeAccessibleLabel(const AppleInstallerUSBCommand::Choice &choice)
{
    return QStringLiteral("Erase acknowledgment for ") + choice.displayName + QStringLiteral(", ") + choice.diskID
           + QStringLiteral(". I have backed up anything I need.");
}

// Names the version only when an offer is known: "OCLP package 2.1.0" with an offer of 2.1.0,
// otherwise just "OCLP package".
QString patcherOptionTitle(const std::optional<PatcherDownloadOffer> &offer)
{
    QString title = QStringLiteral("OCLP package");
    if (offer)
        title += QStringLiteral(" ") + offer->version;
    return title;
}

Fact packageDownloadFact(const PatcherDownloader::State &download, const std::optional<QString> &downloadVersion,
                         const PatcherDownloadOffer &offer)
{
    using DownloadPhase = PatcherDownloader::State::Phase;
    // The download state counts only if it belongs to the offered version. An absent
    // downloadVersion never equals a version, so with no download, or one for another version, the
    // fact falls through to the "not downloaded" text instead of showing someone else's progress
    // or error.
    if (downloadVersion == offer.version) {
        switch (download.phase) {
        case DownloadPhase::Verifying:
            return Fact(QStringLiteral("Verifying official package size, SHA-256 and signature…"), false,
                        QStringLiteral("usb-guide-oclp-verifying"));
        case DownloadPhase::Failed:
            return Fact(download.message, false, QStringLiteral("usb-guide-oclp-error"), Tone::Caution);
        case DownloadPhase::Downloading:
            return Fact(QStringLiteral("Downloading ") + Formats::bytes(download.received) + QStringLiteral(" of ")
                            + Formats::bytes(download.expected) + QStringLiteral("…"),
                        true);
        // The remaining phases have no text of their own and share the "not downloaded" line
        // below.
        default:
            break;
        }
    }
    return Fact(QStringLiteral("The package is not downloaded. Creating the macOS installer does not install OpenCore "
                               "to EFI."),
                true);
}

// --- Creation progress ----------------------------------------------------------------------

QList<PhaseRow> phases(bool includeKit)
{
    // The first five positions are fixed whether or not the kit is included. The kit row goes in
    // after them, so it takes row 5 and pushes "Ready" from 5 to 6.
    QList<PhaseRow> rows = {
        {QStringLiteral("prepare"), QStringLiteral("Preparing USB")},
        {QStringLiteral("erase"), QStringLiteral("Erasing and formatting")},
        {QStringLiteral("copy"), QStringLiteral("Copying macOS")},
        {QStringLiteral("finish"), QStringLiteral("Finishing installer")},
        {QStringLiteral("check"), QStringLiteral("Verifying GUID, EFI & installer")},
    };
    if (includeKit)
        rows.append({QStringLiteral("kit"), QStringLiteral("Adding recovery kit")});
    rows.append({QStringLiteral("ready"), QStringLiteral("Ready")});
    return rows;
}

// Gives one state for each row of phases(), in the same order. Example: while creating, with the
// phase at Copying and only Copying reported, current is 2, so row 0 is Done, row 1 is Upcoming
// because the log never named it, row 2 is Current and the rest are Upcoming. Once the stage is
// Verifying, the log no longer matters and rows 0 to 3 are all Done.
QList<State> phaseStates(const InstallerUSBGuide &guide)
{
    const qsizetype count = phases(guide.includeKit).size();
    const qsizetype current = currentIndex(guide);
    QList<State> states;
    for (qsizetype index = 0; index < count; ++index) {
        if (index == current)
            states << State::Current;
        // While Apple's tool runs, a phase its log never named stays pending.
        else if (index > current || (guide.stage == Stage::Creating && !reported(guide.progress, index)))
            states << State::Upcoming;
        else
            states << State::Done;
    }
    return states;
}

QString phaseAccessibleLabel(const QString &title, State state)
{
    switch (state) {
    case State::Done:
        return title + QStringLiteral(", done");
    case State::Current:
        return title + QStringLiteral(", in progress");
    case State::Upcoming:
        break;
    }
    return title;
}

// Needs a percent, the Creating stage and a current row that is 1 (erase) or 2 (copy). A percent
// of 42 shows as "42%", while 100 shows as "Finishing…", because the row stays current until the
// phase moves on.
std::optional<QString> rowPercent(const InstallerUSBGuide &guide, qsizetype index, State state)
{
    if (state != State::Current || guide.stage != Stage::Creating || !guide.progress.percent
        || (index != 1 && index != 2))
        return std::nullopt;
    if (*guide.progress.percent == 100)
        return QStringLiteral("Finishing…");
    return QString::number(*guide.progress.percent) + QStringLiteral("%");
}

// Narrower than rowPercent: Formatting also stands at row 1 but gets no bar here. The value 100 is
// passed on unchanged, so the caller has to treat it itself.
std::optional<int> barPercent(const InstallerUSBGuide &guide)
{
    if (guide.stage != Stage::Creating || !guide.progress.percent)
        return std::nullopt;
    if (guide.progress.phase != Phase::Erasing && guide.progress.phase != Phase::Copying)
        return std::nullopt;
    return guide.progress.percent;
}

// The stage decides first. Only Creating leaves the first switch and takes its words from the
// phase; a stage without a case gives an empty string.
QString statusText(const InstallerUSBGuide &guide)
{
    switch (guide.stage) {
    case Stage::Authorizing:
        return QStringLiteral("Nothing is erased until you approve.");
    case Stage::Verifying:
        return QStringLiteral("Reading back the physical USB’s GUID map, EFI partition and matching installer files.");
    case Stage::AddingKit:
        return QStringLiteral("Copying the recovery kit, then checking every file.");
    case Stage::Creating:
        break;
    default:
        return {};
    }
    switch (guide.progress.phase) {
    case Phase::Preparing:
    case Phase::Authorizing:
        return QStringLiteral("Safety checks passed. Starting Apple’s installer tool…");
    case Phase::Formatting:
        return QStringLiteral("Preparing the selected physical USB with GUID Partition Map and EFI…");
    case Phase::Erasing:
        // An absent percent is not equal to 100, so it takes the ordinary erasing text below.
        if (guide.progress.percent == 100)
            return QStringLiteral("Apple reported erase at 100%. Still waiting for macOS to finish this step.");
        return QStringLiteral("Erasing “") + (guide.target ? guide.target->volumeName : QStringLiteral("the USB"))
               + QStringLiteral("”…");
    case Phase::Copying:
        return QStringLiteral("Copying macOS to the USB. This is the longest part, often 10–20 minutes. Apple’s "
                              "percentage may update in jumps.");
    case Phase::Finishing:
        return QStringLiteral("Making the USB startable…");
    case Phase::Done:
        return QStringLiteral("Finishing…");
    }
    return {};
}

// --- The result -----------------------------------------------------------------------------

std::optional<RecoveryUSBSummary> resultSummary(const InstallerUSBGuide &guide,
                                                const std::optional<RecoveryUSBScan> &scan,
                                                const QList<RecoveryToolsVolumeSelection> &destinations)
{
    if (!guide.target || !scan)
        return std::nullopt;
    for (const RecoveryUSBReport &report : scan->drives) {
        // The size guards against a reused identifier: if another drive now sits at the same disk
        // number with a different capacity, it is passed over and no summary is made.
        if (report.id != guide.target->diskID || report.sizeBytes != guide.target->wholeDiskBytes)
            continue;
        RecoveryUSBSummary::Context context = guide.config.summaryContext();
        // The destinations come from the caller and replace whatever the config's context held, so
        // this must stand before make().
        context.destinations = destinations;
        return RecoveryUSBSummary::make(report, context);
    }
    return std::nullopt;
}

// Both outcomes keep the same row id, so only the value, detail and tone change. Without
// verification the row says "Unknown", not "Failed": a read-back that didn't happen proves nothing
// against the installer.
StatusRow installerRow(const InstallerUSBConfig &config, bool verified)
{
    const QString title = targetTitle(config.targetName, config.targetChosen) + QStringLiteral(" installer");
    if (verified)
        return {QStringLiteral("usb-guide-row-installer"), title, QStringLiteral("Verified"), {}, Tone::Positive};
    return {QStringLiteral("usb-guide-row-installer"), title, QStringLiteral("Unknown"),
            QStringLiteral("Read-back unavailable · Check USB again"), Tone::Caution};
}

// The guide's own kit state settles every case but Added. An added kit is then judged by the
// summary, and falls back to "Copied · Not verified" when there is no summary, no kit report or a
// finding other than Verified and Incomplete.
StatusRow kitRow(const InstallerUSBGuide::KitState &kit, const std::optional<RecoveryUSBSummary> &summary)
{
    using Kind = InstallerUSBGuide::KitState::Kind;
    StatusRow row{QStringLiteral("usb-guide-row-kit"), QStringLiteral("Recovery kit"), {}, {}, Tone::Neutral};
    switch (kit.kind) {
    case Kind::NotRequested:
        row.value = QStringLiteral("Not included");
        return row;
    case Kind::Copying:
        row.value = QStringLiteral("Adding…");
        row.tone = Tone::Info;
        return row;
    case Kind::Failed:
        row.value = QStringLiteral("Failed");
        row.detail = kit.text;
        row.tone = Tone::Critical;
        return row;
    case Kind::Added:
        break;
    }
    if (summary && summary->kit.report) {
        const RecoveryKitFolderReport &report = *summary->kit.report;
        if (summary->kit.kind == USBKitFinding::Kind::Verified) {
            row.value = QStringLiteral("Verified");
            row.detail = QString::number(report.checkedFiles) + QStringLiteral(" files checked");
            row.tone = Tone::Positive;
            return row;
        }
        if (summary->kit.kind == USBKitFinding::Kind::Incomplete) {
            row.value = QStringLiteral("Incomplete");
            // An incomplete finding can still have a verified folder report. What is lacking then
            // is the OCLP package, so the detail must not blame the kit's files.
            row.detail = report.state == RecoveryKitState::Verified
                             ? QStringLiteral("Files verified · OCLP package missing or not verified")
                             : QStringLiteral("Required files missing");
            row.tone = Tone::Caution;
            return row;
        }
    }
    row.value = QStringLiteral("Copied");
    row.detail = QStringLiteral("Not verified");
    row.tone = Tone::Info;
    return row;
}

// Starts from a neutral "Unknown", which is also the answer without a summary. "Files found" keeps
// the neutral tone on purpose of its detail: files on the EFI don't show that the USB starts.
StatusRow openCoreRow(const std::optional<RecoveryUSBSummary> &summary)
{
    StatusRow row{QStringLiteral("usb-guide-row-opencore"),
                  QStringLiteral("OpenCore"),
                  QStringLiteral("Unknown"),
                  {},
                  Tone::Neutral};
    if (!summary)
        return row;
    switch (summary->openCore.kind) {
    case USBOpenCoreFinding::Kind::BuiltForAnotherMac:
        row.value = QStringLiteral("Wrong Mac");
        row.detail = QStringLiteral("Built for ") + summary->openCore.model
                     + QStringLiteral(" · rebuild in OCLP for the destination");
        row.tone = Tone::Critical;
        break;
    case USBOpenCoreFinding::Kind::Missing:
        row.value = QStringLiteral("Not found");
        row.detail = QStringLiteral("USB EFI");
        row.tone = Tone::Caution;
        break;
    case USBOpenCoreFinding::Kind::Found:
        row.value = QStringLiteral("Files found");
        row.detail = QStringLiteral("USB EFI · startup not tested");
        break;
    case USBOpenCoreFinding::Kind::Unknown:
    case USBOpenCoreFinding::Kind::NotNeeded:
        break;
    }
    return row;
}

// Looks for fixed phrases in the failure text, ignoring case: "The drive changed." hides the
// retry, and any text without these phrases offers it. The phrases must stay in step with the
// messages that report such failures.
bool offersKitRetry(const QString &failure)
{
    return !containsAny(failure, {QStringLiteral("partition layout changed"), QStringLiteral("drive changed"),
                                  QStringLiteral("which drive")});
}

QStringList appleSteps(const QString &targetName)
{
    return {QStringLiteral("Plug the USB into the Mac you’re installing on."),
            QStringLiteral("Restart it and hold Option (⌥) until you see startup disks. On a Mac with Apple silicon, "
                           "hold the power button instead."),
            QStringLiteral("Choose “Install macOS ") + targetName + QStringLiteral("” and follow the steps.")};
}

// Quotes the chosen drive's name so it can be compared with what Terminal shows before typing Y;
// without a choice it says "your drive".
QStringList terminalSteps(const std::optional<AppleInstallerUSBCommand::Choice> &choice)
{
    return {QStringLiteral("Click in Terminal and paste with ⌘V, then press Return."),
            QStringLiteral("macOS asks for your password in Terminal. Tessary never sees it."),
            QStringLiteral("Apple’s tool names the drive it will erase. Check it says “")
                + (choice ? choice->displayName : QStringLiteral("your drive")) + QStringLiteral("”, then type Y."),
            QStringLiteral("Wait until Terminal says “Install media now available”.")};
}

// --- The page -------------------------------------------------------------------------------

std::optional<LocalInstaller> localInstaller(const QList<LocalInstaller> &installers, std::optional<double> target)
{
    // List order decides between several installers of the same major version.
    for (const LocalInstaller &installer : installers)
        if (installer.major() == target)
            return installer;
    return std::nullopt;
}

QList<AppleFullInstaller> appleOffers(const QList<AppleFullInstaller> &installers, std::optional<double> target)
{
    return installersOfMajor(installers, target);
}

// Tells an unanswered request from an answer without a match, so pass true only once a list has
// arrived, even an empty one.
QString availability(bool appleListLoaded)
{
    return appleListLoaded ? QStringLiteral("Apple’s current list has no matching installer for this Mac.")
                           : QStringLiteral("Loading Apple’s installers for this preparation Mac…");
}

} // namespace corbelan::InstallerUSBText
