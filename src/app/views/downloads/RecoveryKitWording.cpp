/*
 * Turns the state of USB drives, kit jobs and copy requests into the titles, sentences and marks
 * the kit views show. The functions keep no state and hand back plain values: text, lines with a
 * tone, a mark and an id, or nothing where there is nothing to say. They cover the drive and its
 * actions, a running job, its result, and the question asked before a copy. Some results steer
 * behaviour as well as wording: a shortfall disables the confirm button, and a failure's remedy
 * picks what is offered next. The step functions rely on one another, since the order of the step
 * list decides which steps read as done.
 */
#include "views/downloads/RecoveryKitWording.h"

#include "foundation/USBEvidence.h"
#include "kit/OfflineKit.h"
#include "kit/RecoveryUSBSizePlanner.h"
#include "platform/SystemNames.h"
#include "views/common/Formats.h"
#include "views/common/TargetTitle.h"
#include "views/common/USBPanelConfig.h"

#include <QLocale>

#include <cmath>

namespace corbelan::RecoveryKitWording {

namespace {

QString quoted(const QString &text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// Two sizes as a person reads them, rounded, or to the byte where rounding would make sizes that
// differ read the same.
std::pair<QString, QString> distinctSizes(qint64 first, qint64 second)
{
    // The pair keeps the order of the arguments. If 16,000,000,000 and 16,000,400,000 both round
    // to the same text, both come back as full byte counts; equal sizes keep the rounded text, as
    // there is no difference to show.
    const QString roundedFirst = Formats::bytes(first);
    const QString roundedSecond = Formats::bytes(second);
    if (first == second || roundedFirst != roundedSecond)
        return {roundedFirst, roundedSecond};
    // The system locale groups the digits the way the person is used to, which matters for counts
    // this long.
    const QLocale locale = QLocale::system();
    return {locale.toString(first) + QStringLiteral(" bytes"), locale.toString(second) + QStringLiteral(" bytes")};
}

QString evidence(USBEvidence value)
{
    return usbEvidenceTable().toRaw(value);
}

// The words finish a sentence that begins with the folder's name in technicalDetails(). The switch
// has no default, so a compiler can warn when a new state is added; Unreadable leaves it for the
// text at the end.
QString kitState(const RecoveryKitFolderReport &kit)
{
    switch (kit.state) {
    case RecoveryKitState::Unverified:
        return QStringLiteral("not verified yet");
    case RecoveryKitState::Verified:
        return QString::number(kit.checkedFiles) + QStringLiteral(" files verified");
    case RecoveryKitState::Incomplete:
        // With two missing entries A and B this reads "incomplete (missing A, B)".
        return QStringLiteral("incomplete (missing ") + kit.missing.join(QStringLiteral(", ")) + QLatin1Char(')');
    case RecoveryKitState::FailedVerification:
        return QStringLiteral("failed verification");
    case RecoveryKitState::Unreadable:
        break;
    }
    return QStringLiteral("couldn’t be read");
}

// The installer's line in the list shown after a copy. Each line has the same id, whatever the
// finding, and a missing installer gives no line.
std::optional<Line> installerNext(const USBInstallerFinding &installer)
{
    const QString id = QStringLiteral("kit-next-installer");
    switch (installer.kind) {
    // Both findings read the same here: the line says only that the installer is still there, not
    // whether it suits the plan.
    case USBInstallerFinding::Kind::Matching:
    case USBInstallerFinding::Kind::Found:
        return Line{Tone::Positive, GlyphMark::Check,
                    QStringLiteral("The macOS ") + installer.name + QStringLiteral(" installer is still on this USB."),
                    id};
    // The installer's name is left out, since these findings don't settle what is on the drive.
    case USBInstallerFinding::Kind::Mismatch:
    case USBInstallerFinding::Kind::VersionUnknown:
    case USBInstallerFinding::Kind::Unreadable:
        return Line{Tone::Caution, GlyphMark::Exclamation,
                    QStringLiteral("Check the USB again to confirm its installer."), id};
    case USBInstallerFinding::Kind::Missing:
        break;
    }
    return std::nullopt;
}

// OpenCore's line in the same list, again under one id. completionLines() asks for it only when
// the plan needs OpenCore, and NotNeeded gives no line in any case.
std::optional<Line> openCoreNext(const USBOpenCoreFinding &openCore)
{
    const QString id = QStringLiteral("kit-next-opencore");
    switch (openCore.kind) {
    case USBOpenCoreFinding::Kind::BuiltForAnotherMac:
        return Line{Tone::Critical, GlyphMark::Cross,
                    QStringLiteral("OpenCore on this USB was built for ") + openCore.model
                        + QStringLiteral(". Rebuild it in OCLP for the destination Mac."),
                    id};
    case USBOpenCoreFinding::Kind::Missing:
        return Line{Tone::Caution, GlyphMark::Exclamation, QStringLiteral("OpenCore isn’t on this USB’s EFI yet."), id};
    case USBOpenCoreFinding::Kind::Unknown:
        return Line{Tone::Info, GlyphMark::Question,
                    QStringLiteral("OpenCore on the EFI is still unknown. Check with OCLP."), id};
    // Neutral rather than positive, because finding the files doesn't show that the drive starts
    // up.
    case USBOpenCoreFinding::Kind::Found:
        return Line{Tone::Neutral, GlyphMark::Info, QStringLiteral("USB EFI files found · Startup not verified"), id};
    case USBOpenCoreFinding::Kind::NotNeeded:
        break;
    }
    return std::nullopt;
}

} // namespace

// Size and connection are added only when known, so a drive whose size wasn't read goes straight
// from its name to its connection.
QString driveTitle(const RecoveryUSBReport &drive)
{
    QString title = drive.name;
    if (drive.sizeBytes)
        title += QStringLiteral(" · ") + Formats::bytes(*drive.sizeBytes);
    if (drive.connection)
        title += QStringLiteral(" · ") + *drive.connection;
    return title;
}

// With the model "iMac14,2" this gives "iMac14,2 → " and then the target's title; without a model
// the title stands alone, with no arrow.
QString planWords(const USBPanelConfig &config)
{
    return (config.modelId ? *config.modelId + QStringLiteral(" → ") : QString())
           + targetTitle(config.targetName, config.targetChosen);
}

// The host is the Mac the drive is plugged into, which need not be the Mac the kit is for. In
// manual mode the sentence says that the second one was entered by hand.
QString hostLine(const USBPanelConfig &config)
{
    return QStringLiteral("Connected to ") + config.host
           + (config.manual ? QStringLiteral(". The kit is for the Mac you entered: ")
                            : QStringLiteral(". The kit is for "))
           + planWords(config) + QLatin1Char('.');
}

QString rowWord(USBSummaryRow::Kind kind)
{
    return usbSummaryRowKindTable().toRaw(kind);
}

// `primary` changes only the verify and open titles; the other actions read the same in either
// place. SaveToFolder leaves the switch for the last return.
QString actionTitle(USBKitAction::Kind kind, bool primary)
{
    switch (kind) {
    case USBKitAction::Kind::AddKit:
        return QStringLiteral("Add Recovery Kit…");
    case USBKitAction::Kind::VerifyKit:
        return primary ? QStringLiteral("Verify Recovery Kit") : QStringLiteral("Verify Again");
    case USBKitAction::Kind::OpenKit:
        return primary ? QStringLiteral("Open Recovery Kit")
                       : QStringLiteral("Open in ") + SystemNames::current().fileManagerTitle;
    case USBKitAction::Kind::CopyFreshKit:
        return QStringLiteral("Copy a Fresh Kit…");
    case USBKitAction::Kind::CheckUSB:
        return QStringLiteral("Check USB Again");
    case USBKitAction::Kind::SaveToFolder:
        break;
    }
    return QStringLiteral("Save Kit to a Folder…");
}

// One fixed word for each action, whatever actionTitle() shows: VerifyKit stays "verify" under
// both of its titles.
QString actionWord(USBKitAction::Kind kind)
{
    switch (kind) {
    case USBKitAction::Kind::AddKit:
        return QStringLiteral("add");
    case USBKitAction::Kind::VerifyKit:
        return QStringLiteral("verify");
    case USBKitAction::Kind::OpenKit:
        return QStringLiteral("open");
    case USBKitAction::Kind::CopyFreshKit:
        return QStringLiteral("fresh");
    case USBKitAction::Kind::CheckUSB:
        return QStringLiteral("check");
    case USBKitAction::Kind::SaveToFolder:
        break;
    }
    return QStringLiteral("folder");
}

QString driveGoneLine(const QString &volumeName)
{
    return quoted(volumeName) + QStringLiteral(" is no longer connected. Connect it again to open or check the kit.");
}

// Without an operation the sentence still reads whole, with "another drive" in the place of the
// volume's name.
QString busyLine(const std::optional<KitOperation> &operation)
{
    return QStringLiteral("Tessary is working on “")
           + (operation ? operation->volumeName : QStringLiteral("another drive"))
           + QStringLiteral("”. Wait for it to finish.");
}

// Busy is tested first, so when a check and a job run together only the busy line explains the
// wait.
std::optional<QString> waitReason(bool verifying, bool busy)
{
    if (busy)
        return std::nullopt; // the busy line says it
    if (verifying)
        return QStringLiteral(
            "Tessary is checking the connected USB drives. The kit actions return when the check ends.");
    return std::nullopt;
}

// A kit folder already on the drive makes the request fresh even if `fresh` is false. This fits
// the wording for fresh requests, which says that the earlier folder stays as it is.
bool requestIsFresh(bool fresh, const USBKitFinding &kit)
{
    return fresh || kit.folder().has_value();
}

QString planFor(const USBPanelConfig &config)
{
    return planWords(config);
}

// The order is part of the meaning: currentStep() returns a position in this list, and
// stepAccessibleLabel() takes each lower position as done. A new phase has to be put in where it
// happens.
QList<Step> steps(KitOperation::Kind kind)
{
    if (kind == KitOperation::Kind::Verify)
        return {{RecoveryKitPhase::Verifying, QStringLiteral("Verifying integrity")}};
    return {{RecoveryKitPhase::Preparing, QStringLiteral("Preparing the kit")},
            {RecoveryKitPhase::Copying, QStringLiteral("Copying files")},
            {RecoveryKitPhase::Verifying, QStringLiteral("Verifying integrity")},
            {RecoveryKitPhase::Completed, QStringLiteral("Done")}};
}

// In a copy job, Copying gives 1: step 0 then reads as done, step 1 as in progress, and steps 2
// and 3 as still to come.
int currentStep(const QList<Step> &steps, RecoveryKitPhase phase)
{
    for (qsizetype index = 0; index < steps.size(); ++index) {
        if (steps.at(index).phase == phase)
            return int(index);
    }
    // A phase the list doesn't hold falls back to the first step. A verify job has only the
    // Verifying step, so any other phase it reports still points at that one.
    return 0;
}

QString stepAccessibleLabel(const Step &step, int index, int current)
{
    if (index < current)
        return step.label + QStringLiteral(", done");
    if (index == current)
        return step.label + QStringLiteral(", in progress");
    // A later step has no suffix; its bare label tells it apart from the done and current ones.
    return step.label;
}

QString progressHeading(const KitOperation &operation)
{
    return (operation.kind == KitOperation::Kind::Verify ? QStringLiteral("Verifying the recovery kit on “")
                                                         : QStringLiteral("Adding the recovery kit to “"))
           + operation.volumeName + QStringLiteral("”");
}

// The byte counts are worked out up front because both Copying and Verifying begin with them.
// Preparing and Completed don't use them.
QString progressDetail(const RecoveryKitOperationProgress &progress)
{
    const QString bytes =
        Formats::bytes(progress.doneBytes) + QStringLiteral(" of ") + Formats::bytes(progress.totalBytes);
    switch (progress.phase) {
    case RecoveryKitPhase::Preparing:
        return QStringLiteral("Checking it’s still the same USB and that there’s room.");
    case RecoveryKitPhase::Copying:
        // The name of the item follows the byte counts only when the report carries one.
        return progress.item ? bytes + QStringLiteral(" · ") + *progress.item : bytes;
    case RecoveryKitPhase::Verifying: {
        // doneItems counts finished files, so the file being read is one further on. With 0 of 12
        // done this says file 1 of 12; with 12 of 12 done the minimum holds it at 12 rather than
        // 13. A total of 0 is raised to 1, giving "file 1 of 1".
        const int total = std::max(progress.totalItems, 1);
        const int file = std::min(progress.doneItems + 1, total);
        return bytes + QStringLiteral(" read back · file ") + QString::number(file) + QStringLiteral(" of ")
               + QString::number(total);
    }
    case RecoveryKitPhase::Completed:
        break;
    }
    return QStringLiteral("Done.");
}

// Without a fraction there is nothing to measure, and a completed job shows no bar even when it
// still reports one.
bool showsBar(const RecoveryKitOperationProgress &progress)
{
    return progress.fraction().has_value() && progress.phase != RecoveryKitPhase::Completed;
}

// Rounds to a whole number, halves away from zero: 0.375 becomes 37.5 and reads "38 percent".
// Nothing is clamped here, so the fraction is expected to lie between 0 and 1.
QString percentValue(double fraction)
{
    return QString::number(qint64(std::round(fraction * 100))) + QStringLiteral(" percent");
}

// No title means no stop control: Preparing and Completed offer none. The word changes with the
// phase, since stopping a verification only ends a reading of files already written.
std::optional<QString> stopTitle(RecoveryKitPhase phase)
{
    if (phase == RecoveryKitPhase::Copying)
        return QStringLiteral("Cancel");
    if (phase == RecoveryKitPhase::Verifying)
        return QStringLiteral("Stop");
    return std::nullopt;
}

// One line for a finished job. A failure other than a cancellation gives none, and failureTitle()
// has the words for those.
std::optional<Line> resultLine(const KitOperation::Result &result)
{
    const QString id = QStringLiteral("kit-result");
    if (const auto *verified = std::get_if<KitOperation::Verified>(&result)) {
        const int count = verified->integrity.fileCount;
        // The singular needs its own sentence, as both the noun and the verb change with the
        // count.
        const QString matched = count == 1 ? QStringLiteral("1 file matches its checksum")
                                           : QString::number(count) + QStringLiteral(" files match their checksums");
        return Line{Tone::Positive, GlyphMark::Check,
                    QStringLiteral("Verified just now: ") + matched
                        + QStringLiteral(". This checks the copy, not startup."),
                    id};
    }
    if (const auto *failed = std::get_if<KitOperation::VerifyFailed>(&result)) {
        // A stopped verification arrives as a failed one, but nothing was found wrong, so it gets
        // a neutral line. Other outcomes show the integrity check's own explanation in the
        // critical tone.
        if (failed->integrity.outcome == OfflineKitIntegrity::Outcome::Cancelled)
            return Line{Tone::Neutral, GlyphMark::Info, QStringLiteral("Verification stopped. Nothing was changed."),
                        id};
        return Line{Tone::Critical, GlyphMark::Cross, failed->integrity.explanation, id};
    }
    if (const auto *failure = std::get_if<RecoveryKitFailure>(&result)) {
        // Only a cancellation is told here, in the failure's own message; the other kinds fall
        // through to the empty result.
        if (failure->kind == RecoveryKitFailure::Kind::Cancelled)
            return Line{Tone::Neutral, GlyphMark::Info, failure->message, id};
    }
    return std::nullopt;
}

// Kinds without a title of their own, Cancelled among them, share the general one at the end.
QString failureTitle(const RecoveryKitFailure &failure)
{
    switch (failure.kind) {
    case RecoveryKitFailure::Kind::Removed:
        return QStringLiteral("The USB was disconnected");
    // The two optional figures decide: a required size without an available one means the free
    // space wasn't read, and any other combination, including neither figure, reads as too little
    // space.
    case RecoveryKitFailure::Kind::NoSpace:
        // A refusal before writing carries the figure it needed; without the free space beside it,
        // that space was never read.
        if (failure.requiredBytes && !failure.availableBytes)
            return QStringLiteral("The USB’s free space couldn’t be read");
        return QStringLiteral("Not enough space on the USB");
    case RecoveryKitFailure::Kind::Permission:
        return QStringLiteral("Tessary isn’t allowed to write to this USB");
    case RecoveryKitFailure::Kind::ReadOnly:
        return QStringLiteral("This USB is read-only");
    case RecoveryKitFailure::Kind::ChangedDrive:
        // Before anything was copied there is no folder left behind: the drive was not confirmed.
        if (!failure.leftFolder)
            return QStringLiteral("The USB couldn’t be confirmed");
        return QStringLiteral("The USB changed during the copy");
    case RecoveryKitFailure::Kind::VerificationFailed:
        return QStringLiteral("The copy didn’t verify");
    case RecoveryKitFailure::Kind::SourceChanged:
        return QStringLiteral("A file to include changed");
    case RecoveryKitFailure::Kind::Cancelled:
    case RecoveryKitFailure::Kind::Unavailable:
    case RecoveryKitFailure::Kind::Failed:
        break;
    }
    return QStringLiteral("The recovery kit wasn’t added");
}

// Picks the one follow-up offered beside a failure. A full or read-only drive can't take the kit,
// so a folder is offered instead. Unlike the other switches this one has a default, so a new kind
// gives None without a compiler warning.
Remedy failureRemedy(const RecoveryKitFailure &failure)
{
    switch (failure.kind) {
    case RecoveryKitFailure::Kind::NoSpace:
    case RecoveryKitFailure::Kind::ReadOnly:
        return Remedy::SaveToFolder;
    case RecoveryKitFailure::Kind::Permission:
        return Remedy::OpenPrivacySettings;
    case RecoveryKitFailure::Kind::VerificationFailed:
        // Opening the folder makes sense only if the copy left one behind.
        return failure.leftFolder ? Remedy::OpenLeftFolder : Remedy::None;
    default:
        break;
    }
    return Remedy::None;
}

// The lines come in a fixed order: installer, file count, OCLP package, OpenCore, and what to do
// on the destination Mac. The count and the last line don't depend on the summary, so the list is
// never empty, even when no summary is given.
QList<Line> completionLines(const KitCopySuccess &success, const std::optional<RecoveryUSBSummary> &summary,
                            const USBPanelConfig &config)
{
    QList<Line> lines;
    if (summary) {
        if (const auto line = installerNext(summary->installer))
            lines << *line;
    }
    lines << Line{Tone::Positive, GlyphMark::Check,
                  QString::number(success.checkedFiles) + QStringLiteral(" files checked"),
                  QStringLiteral("kit-next-verified")};
    // Without an offer there is no package to expect, so its absence isn't mentioned. With one,
    // the line says either that the package is included or that the kit is incomplete; both carry
    // the same id.
    if (config.offer) {
        if (success.includesPatcher)
            lines << Line{Tone::Positive, GlyphMark::Check,
                          QStringLiteral("The verified OCLP ") + config.offer->version
                              + QStringLiteral(" installer is included."),
                          QStringLiteral("kit-next-oclp")};
        else
            lines << Line{Tone::Caution, GlyphMark::Exclamation,
                          QStringLiteral("Offline kit incomplete — OCLP package missing."),
                          QStringLiteral("kit-next-oclp")};
    }
    // Needs both a summary to read the finding from and a plan that uses OpenCore.
    if (summary && config.needsOpenCore) {
        if (const auto line = openCoreNext(summary->openCore))
            lines << *line;
    }
    lines << Line{
        Tone::Info, GlyphMark::Info,
        QStringLiteral("On the destination Mac, open the kit and start with START HERE.")
            + (success.includesTessary ? QStringLiteral(" Copy Tessary.app to Applications there.") : QString()),
        QStringLiteral("kit-next-destination")};
    return lines;
}

std::optional<RecoveryKitFolderReport> copiedKitReport(const KitCopySuccess &success,
                                                       const std::optional<RecoveryUSBSummary> &summary)
{
    // The paths must match, because the summary may still describe an earlier kit on the same
    // drive. Until it reports the folder this copy made, there is no report to show for it.
    if (!summary || !summary->kit.folder() || summary->kit.folder()->path != success.folder)
        return std::nullopt;
    return summary->kit.folder();
}

QList<DetailLine> technicalDetails(const RecoveryUSBReport &report, const std::optional<RecoveryUSBSummary> &summary,
                                   const USBPanelConfig &config)
{
    QList<DetailLine> lines;
    // A layout read as not GUID settles the EFI partition, and with it OpenCore's files, as the
    // rows above say; the scan's own evidence leaves both unknown there.
    const USBEvidence efi = report.efiPartitionSettled();
    // Only an Unknown is settled this way. If the scan did come to a finding about the files, that
    // finding is shown even when the EFI partition counts as missing.
    const USBEvidence openCore = efi == USBEvidence::Missing && report.openCoreFiles == USBEvidence::Unknown
                                     ? USBEvidence::Missing
                                     : report.openCoreFiles;
    QString layout = QStringLiteral("Partition layout (GPT): ") + evidence(report.gptLayout)
                     + QStringLiteral(" · EFI partition: ") + evidence(efi);
    // Three cases: mounted, not mounted, and not known, where nothing is added.
    if (report.efiMounted)
        layout += *report.efiMounted ? QStringLiteral(" (mounted)") : QStringLiteral(" (not mounted)");
    lines << DetailLine{layout, {}};
    if (config.needsOpenCore)
        lines << DetailLine{QStringLiteral("OpenCore files on the EFI: ") + evidence(openCore)
                                + QStringLiteral(". Tessary reads a mounted EFI only; it never mounts or writes one."),
                            {}};
    QString installer = QStringLiteral("Installer files: ") + evidence(report.installerFiles);
    if (report.installerName)
        installer += QStringLiteral(" · macOS ") + *report.installerName;
    lines << DetailLine{installer, {}};
    // A report whose kit folders weren't read gives an empty list here and so no lines. The
    // temporary list lives until the loop ends.
    for (const RecoveryKitFolderReport &kit : report.kits.value_or(QList<RecoveryKitFolderReport>{}))
        lines << DetailLine{QStringLiteral("Kit folder ") + quoted(kit.name) + QStringLiteral(": ") + kitState(kit),
                            {}};
    // Two separate findings: whether the package is there, and whether it matched the published
    // digest.
    if (config.offer)
        lines << DetailLine{QStringLiteral("OCLP package on the USB: ") + evidence(report.patcherPackage)
                                + QStringLiteral(" · checked against Dortania’s published digest: ")
                                + evidence(report.patcherIntegrity),
                            {}};
    // The free space is added only when it was read, so a destination can appear by name alone.
    if (summary && summary->destination) {
        QString destination = QStringLiteral("Kit destination: ") + quoted(summary->destination->volumeName);
        if (summary->destination->availableBytes)
            destination +=
                QStringLiteral(", ") + Formats::bytes(*summary->destination->availableBytes) + QStringLiteral(" free");
        lines << DetailLine{destination, {}};
    }
    // Both payloads are given without a size, so the planner is told what should fit on the drive
    // but not how large it is.
    const RecoveryUSBSizeAssessment size =
        RecoveryUSBSizePlanner::assess(report, {RecoveryUSBPayload{QStringLiteral("macOS installer"), std::nullopt},
                                                RecoveryUSBPayload{QStringLiteral("Recovery kit"), std::nullopt}});
    // This line has an id where its neighbours have none, and the report's own id at its end keeps
    // the lines of several drives apart.
    lines << DetailLine{size.explanation(), QStringLiteral("recovery-usb-capacity-") + report.id};
    lines << DetailLine{
        QStringLiteral("From the last read-only check. Check again after plugging in, removing or changing "
                       "a USB. Files being present doesn’t prove the USB starts up."),
        {}};
    return lines;
}

QString confirmTitle(const PendingKitCopy &request)
{
    return (request.fresh ? QStringLiteral("Add a fresh recovery kit to ") : QStringLiteral("Add a recovery kit to "))
           + quoted(request.selection.volumeName) + QLatin1Char('?');
}

// The name is worked out from the folder names stored in the request and from `now`, so nothing is
// read from the drive here.
QString confirmFolder(const PendingKitCopy &request, const QDateTime &now)
{
    // The copy adds a number to a name already on the volume; the sentence names what it will make.
    const QString folder =
        OfflineKit::freeFolderName(OfflineKit::folderName(request.context, now),
                                   [&request](const QString &name) { return request.takenFolderNames.contains(name); });
    return QStringLiteral("Tessary adds one new folder, ") + quoted(folder) + QLatin1Char('.')
           + (request.fresh ? QStringLiteral(" Your earlier kit folder stays as it is.") : QString());
}

// Says what the copy leaves alone, and then what goes with it. The bullet about unchanged files
// keeps one id in all its wordings.
QList<DetailLine> confirmBullets(const PendingKitCopy &request)
{
    const QString unchanged = QStringLiteral("kit-confirm-unchanged");
    const USBInstallerFinding &installer = request.summary.installer;
    QList<DetailLine> bullets;
    switch (installer.kind) {
    // A mismatched installer belongs here too: the copy leaves it alone whether or not it suits
    // the plan.
    case USBInstallerFinding::Kind::Matching:
    case USBInstallerFinding::Kind::Found:
    case USBInstallerFinding::Kind::Mismatch:
        bullets << DetailLine{QStringLiteral("The macOS ") + installer.name
                                  + QStringLiteral(" installer and the EFI partition aren’t changed."),
                              unchanged};
        break;
    // The version isn't known, so the sentence is the same one without a name.
    case USBInstallerFinding::Kind::VersionUnknown:
        bullets << DetailLine{QStringLiteral("The macOS installer and the EFI partition aren’t changed."), unchanged};
        break;
    case USBInstallerFinding::Kind::Missing:
    case USBInstallerFinding::Kind::Unreadable: {
        // The warning has to name the tool the person would really use: Apple's own where OpenCore
        // isn't needed, OCLP's in every other case. It comes before the copy because making the
        // installer afterwards would erase the new kit.
        const QString tool = request.summary.openCore.kind == USBOpenCoreFinding::Kind::NotNeeded
                                 ? QStringLiteral("Apple’s createinstallmedia")
                                 : QStringLiteral("OCLP’s Create macOS Installer");
        bullets << DetailLine{QStringLiteral("Other files on this USB aren’t changed."), unchanged};
        bullets << DetailLine{QStringLiteral("No macOS installer is on this USB yet. If you’ll make one with ") + tool
                                  + QStringLiteral(", do that first: it erases the whole USB, including this kit."),
                              QStringLiteral("kit-confirm-erase-warning")};
        break;
    }
    }
    // The bullet appears only when there is an offer; whether the request's context holds the
    // package then decides between "Included" and "Not included".
    if (request.context.offer) {
        bullets << DetailLine{
            request.context.patcher
                ? QStringLiteral("Included: the verified OCLP ") + request.context.offer->version
                      + QStringLiteral(" installer package.")
                : QStringLiteral("Not included: the verified OCLP installer package. Download it first "
                                 "if you want it on the USB."),
            QStringLiteral("kit-confirm-oclp")};
    }
    return bullets;
}

QStringList confirmDetails(const PendingKitCopy &request)
{
    QStringList lines{QStringLiteral("The kit is for ") + request.planFor + QStringLiteral(", made on ") + request.host
                      + QLatin1Char('.')};
    // The size may not be worked out yet when the question is first asked. The line is left out
    // until then and appears when a newer request brings the figure.
    if (request.requiredBytes) {
        const std::optional<qint64> &available = request.selection.availableBytes;
        // Where the free space is unknown, the required size stands in for it. The two are then
        // equal, so distinctSizes() keeps the rounded form, and `free` isn't used in the sentence.
        const auto [needed, free] = distinctSizes(*request.requiredBytes, available.value_or(*request.requiredBytes));
        QString space = QStringLiteral("Needs about ") + needed + QStringLiteral(" free");
        space += available ? QStringLiteral("; ") + free + QStringLiteral(" is available.") : QStringLiteral(".");
        lines << space;
    }
    lines << QStringLiteral("Tessary checks it’s still the same USB right before, during and after copying, and skips "
                            "Time Machine disks.")
          << QStringLiteral(
                 "It never formats, partitions, renames or mounts anything, and doesn’t make a drive bootable.")
          << QStringLiteral("Afterwards every file is checked against its SHA-256 checksum. That checks the copy, not "
                            "whether the USB starts up.");
    return lines;
}

// An empty result means that the figures don't stand in the way. A sentence both explains the
// refusal and disables the confirm button, and the sheet's click handler asks again before it
// confirms.
std::optional<QString> confirmShortfall(const PendingKitCopy &request)
{
    const std::optional<qint64> &available = request.selection.availableBytes;
    // The copy checks the free space the request was made with: one never read refuses it.
    if (!available)
        return QStringLiteral("Tessary couldn’t read how much space ") + quoted(request.selection.volumeName)
               + QStringLiteral(" has free, so this copy would be refused. Reconnect the USB and check it again, or "
                                "save the kit to a folder instead.");
    // An unknown requirement isn't a shortfall, and an exact fit is enough: 500 bytes available
    // for 500 required gives no sentence, while 499 does.
    if (!request.requiredBytes || *available >= *request.requiredBytes)
        return std::nullopt;
    // Freeing space means a new check.
    const auto [free, needed] = distinctSizes(*available, *request.requiredBytes);
    // The available size is strictly the smaller one here, so distinctSizes() gives two different
    // texts and the sentence can't name the same figure twice.
    return quoted(request.selection.volumeName) + QStringLiteral(" has ") + free
           + QStringLiteral(" free, and this copy needs ") + needed
           + QStringLiteral(". Free up space on it and check the USB again, or save the kit to a folder instead.");
}

QString confirmButtonTitle(const PendingKitCopy &request)
{
    return request.fresh ? QStringLiteral("Add Fresh Kit") : QStringLiteral("Add Recovery Kit");
}

} // namespace corbelan::RecoveryKitWording
