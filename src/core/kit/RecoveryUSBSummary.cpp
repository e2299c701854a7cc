/*
 * Turns one drive report and the current plan into what a screen shows for that drive: rows, a
 * contents line, actions, a note and the next step. The report is first reduced to three findings,
 * for the installer, the kit and OpenCore, and the later helpers work mainly from these, so the
 * texts rest on the same judgement. The drive's layout then decides whether a kit copy may be
 * offered at all. A protected drive gets its rows and contents but no actions. Nothing here reads
 * or changes the disk; it works on the report's values alone.
 */
#include "kit/RecoveryUSBSummary.h"

#include "kit/RecoveryKitInspector.h"
#include "kit/RecoveryToolsVolumeInspector.h"
#include "kit/RecoveryUSBReport.h"
#include "platform/SystemNames.h"

#include <algorithm>

namespace corbelan {
namespace {

using InstallerKind = USBInstallerFinding::Kind;
using KitKind = USBKitFinding::Kind;
using OpenCoreKind = USBOpenCoreFinding::Kind;

// Put together at each call because the file manager's name comes from the current system.
QString kitNotTrusted()
{
    return QStringLiteral("Don’t rely on this kit. A fresh copy goes into a new folder; Tessary never deletes the old "
                          "one, so you can inspect or remove it in ")
           + SystemNames::current().fileManager + QLatin1Char('.');
}

// Said wherever a copy to this drive would be offered if its partition map allowed one: what the
// map was read to be, or that it could not be read.
QString layoutNote(USBEvidence layout)
{
    // Anything but Unknown gets the text for a layout that isn't GUID, so callers must use this
    // only when the layout evidence is not Found.
    if (layout == USBEvidence::Unknown)
        return QStringLiteral("Tessary couldn’t read this USB’s partition layout, and adds a kit only to one with the "
                              "GUID partition layout. You can save the kit to a folder instead.");
    return QStringLiteral("This USB doesn’t use the GUID partition layout a Mac installer USB needs. You can save "
                          "the kit to a folder instead.");
}

// The kit's files were verified and it lacks only the patcher package, which a fresh copy would
// lack as well: copying one again would change nothing.
bool freshCopyAddsNothing(const USBKitFinding &kit, const RecoveryUSBSummary::Context &context)
{
    // The finding's kind and the kit's own state differ on purpose here: kitFinding reports a
    // Verified kit as Incomplete when the plan needs a patcher package that the kit lacks. Both
    // chooseActions and nextStepOf ask this question, so that the buttons and the next step agree.
    return kit.kind == USBKitFinding::Kind::Incomplete && kit.report && kit.report->state == RecoveryKitState::Verified
           && !context.patcherAvailable;
}

// Evidence that isn't Found settles the answer at once. Otherwise the installer's name is compared
// with the target's, ignoring case, so "sonoma" matches "Sonoma".
USBInstallerFinding installerFinding(const RecoveryUSBReport &report, const std::optional<QString> &target)
{
    switch (report.installerFiles) {
    case USBEvidence::Missing:
        return USBInstallerFinding::missing();
    case USBEvidence::Unknown:
        return USBInstallerFinding::unreadable();
    case USBEvidence::Found:
        break;
    }
    // Checked before the target, because without a name there is nothing to compare and the
    // version stays open even when the plan has a target.
    if (!report.installerName)
        return USBInstallerFinding::versionUnknown();
    if (!target)
        return USBInstallerFinding::found(*report.installerName);
    if (report.installerName->compare(*target, Qt::CaseInsensitive) == 0)
        return USBInstallerFinding::matching(*report.installerName);
    return USBInstallerFinding::mismatch(*report.installerName, *target);
}

USBKitFinding kitFinding(const RecoveryUSBReport &report, const RecoveryUSBSummary::Context &context)
{
    // Without a list, only evidence that no kit is there counts as not present. Found or Unknown
    // becomes unreadable, and that finding is made without a kit report, so users of the
    // Unreadable kind must check for one.
    if (!report.kits) {
        return report.offlineKit == USBEvidence::Missing ? USBKitFinding::notPresent() : USBKitFinding::unreadable();
    }
    // A drive may hold several kits, but the summary speaks of one, chosen with the plan's Mac and
    // target in mind. The rows and actions that follow refer to this same kit.
    const std::optional<RecoveryKitFolderReport> kit =
        RecoveryKitInspector::preferred(*report.kits, context.modelId, context.targetName);
    if (!kit)
        return USBKitFinding::notPresent();
    // A state other than Verified passes straight through as the finding; only a verified kit is
    // measured against what the plan needs.
    switch (kit->state) {
    case RecoveryKitState::Unverified:
        return USBKitFinding::unverified(*kit);
    case RecoveryKitState::Incomplete:
        return USBKitFinding::incomplete(*kit);
    case RecoveryKitState::FailedVerification:
        return USBKitFinding::failed(*kit);
    case RecoveryKitState::Unreadable:
        return USBKitFinding::unreadable(*kit);
    case RecoveryKitState::Verified:
        break;
    }
    // Having a package isn't enough when the plan names a version: with version A required and
    // version B verified in the kit, the kit lacks the patcher. When no version is named, the
    // presence of the package decides.
    const bool lacksPatcher =
        !kit->includesPatcher
        || (context.requiredPatcherVersion && kit->verifiedPatcherVersion != context.requiredPatcherVersion);
    // For a plan without OpenCore a missing package is no defect, so the kit stays Verified.
    return context.needsOpenCore && lacksPatcher ? USBKitFinding::incomplete(*kit) : USBKitFinding::verified(*kit);
}

USBOpenCoreFinding openCoreFinding(const RecoveryUSBReport &report, bool needed,
                                   const std::optional<QString> &destinationModel)
{
    // Comes first so that a plan without OpenCore never reports missing files, whatever the drive
    // holds.
    if (!needed)
        return USBOpenCoreFinding::notNeeded();
    switch (report.openCoreFiles) {
    case USBEvidence::Found: {
        // A build record may exist without a model, so both steps can leave this empty.
        const std::optional<QString> built = report.openCoreBuild ? report.openCoreBuild->model : std::nullopt;
        // A mismatch is claimed only when both models are known and differ in their exact text. If
        // either is absent, the files simply count as found.
        if (built && destinationModel && *built != *destinationModel)
            return USBOpenCoreFinding::builtForAnotherMac(*built);
        return USBOpenCoreFinding::found();
    }
    case USBEvidence::Missing:
        // The flag says whether the lack of an EFI partition is the reason, which lets the row
        // explain it differently from a readable EFI without the files.
        return USBOpenCoreFinding::missing(report.efiPartitionSettled() == USBEvidence::Missing);
    case USBEvidence::Unknown:
        break;
    }
    // The files are Unknown here, but a drive that can't have a usable EFI partition can't hold
    // them either. With gptLayout Missing and efiPartition Unknown, the finding is therefore
    // missing rather than unknown.
    if (report.efiPartitionSettled() == USBEvidence::Missing)
        return USBOpenCoreFinding::missing(true);
    // The optional flag carries three answers for openCoreRow: empty when no EFI partition was
    // confirmed, false when one was found but is not mounted, and true when it is mounted and yet
    // its files could not be judged.
    if (report.efiPartition != USBEvidence::Found)
        return USBOpenCoreFinding::unknown(std::nullopt);
    // An absent mount state is treated as not mounted.
    return USBOpenCoreFinding::unknown(report.efiMounted.value_or(false));
}

// Tools-labelled volumes of this drive first; otherwise the given order.
std::optional<RecoveryToolsVolumeSelection> destinationOf(const RecoveryUSBReport &report,
                                                          const QList<RecoveryToolsVolumeSelection> &destinations)
{
    QList<RecoveryToolsVolumeSelection> own;
    // Destinations may belong to other drives, and without this filter the summary could offer to
    // copy a kit onto a different disk.
    std::copy_if(destinations.cbegin(), destinations.cend(), std::back_inserter(own),
                 [&](const RecoveryToolsVolumeSelection &volume) { return volume.diskID == report.id; });
    // The stable form keeps the given order inside both groups. If T1 and T2 carry a tools label,
    // the volumes A, T1, T2 become T1, T2, A, and T1 is chosen.
    std::stable_partition(own.begin(), own.end(), [](const RecoveryToolsVolumeSelection &volume) {
        return RecoveryToolsVolumeInspector::isToolsLabel(volume.volumeName);
    });
    if (own.isEmpty())
        return std::nullopt;
    return own.first();
}

// A verified kit made for another Mac or target; a kit or context without them never is.
bool isMismatch(const RecoveryKitFolderReport &kit, const RecoveryUSBSummary::Context &context)
{
    // Compared with false rather than negated, so that an answer that can't be determined is not
    // taken for a mismatch.
    return kit.matches(context.modelId, context.targetName) == false;
}

// Gives text such as "model → macOS Sonoma", or only the part that is known. It would be empty for
// a kit that names neither, so it is used after isMismatch has found a difference.
QString describe(const RecoveryKitFolderReport &kit)
{
    QStringList parts;
    if (kit.modelId)
        parts << *kit.modelId;
    if (kit.targetName)
        parts << QStringLiteral("macOS ") + *kit.targetName;
    return parts.join(QStringLiteral(" → "));
}

// A missing OCLP installer is named only where the plan needs OpenCore: a Mac Apple still
// supports, Apple silicon among them, has no use for one. Empty when there is nothing to name.
QString kitContents(const RecoveryKitFolderReport &kit, bool needsOpenCore)
{
    QStringList parts;
    if (kit.includesTessary)
        parts << QStringLiteral("Tessary");
    if (kit.includesPatcher)
        parts << QStringLiteral("the verified OCLP installer");
    else if (needsOpenCore)
        parts << QStringLiteral("no OCLP installer");
    return parts.join(QStringLiteral(", "));
}

QString fileCount(int files)
{
    // Zero takes the plural form, "0 files match their checksums".
    return files == 1 ? QStringLiteral("1 file matches its checksum")
                      : QStringLiteral("%1 files match their checksums").arg(files);
}

USBSummaryRow installerRow(const USBInstallerFinding &finding, const std::optional<QString> &target)
{
    const auto row = [](const QString &title, const QString &value, const QString &detail, Tone tone) {
        return USBSummaryRow{USBSummaryRow::Kind::Installer, title, value, detail, tone};
    };
    // Built up front for all kinds, but used only by Matching, Found and Mismatch, whose findings
    // are made with a name.
    const QString named = QStringLiteral("macOS ") + finding.name + QStringLiteral(" installer");
    switch (finding.kind) {
    case InstallerKind::Matching:
        return row(named, QStringLiteral("Found"),
                   QStringLiteral("Matches the macOS you selected. Finding it doesn’t prove the USB starts up."),
                   Tone::Positive);
    case InstallerKind::Found:
        return row(named, QStringLiteral("Found"), QStringLiteral("Finding it doesn’t prove the USB starts up."),
                   Tone::Positive);
    // The title names what is on the drive while the detail names what the plan wants, so the two
    // versions stand side by side.
    case InstallerKind::Mismatch:
        return row(named, QStringLiteral("Doesn’t match"),
                   QStringLiteral("You’re preparing for macOS ") + finding.target
                       + QStringLiteral(". Use an installer for that version."),
                   Tone::Caution);
    case InstallerKind::VersionUnknown:
        // The target only shapes the advice here; it must not appear in the title, since the
        // installer's version is not known.
        return row(QStringLiteral("macOS installer"), QStringLiteral("Version unknown"),
                   target
                       ? QStringLiteral("Confirm it installs macOS ") + *target + QStringLiteral(" before you use it.")
                       : QStringLiteral("Confirm which macOS it installs before you use it."),
                   Tone::Caution);
    case InstallerKind::Missing:
        // Here the title may name the target, because the row describes what is still wanted and
        // not something found.
        return row(target ? QStringLiteral("macOS ") + *target + QStringLiteral(" installer")
                          : QStringLiteral("macOS installer"),
                   QStringLiteral("Not found"), QStringLiteral("This USB doesn’t have a macOS installer yet."),
                   Tone::Neutral);
    case InstallerKind::Unreadable:
        // Leaves the switch for the return below, so every path gives a row, including a kind that
        // no case covers.
        break;
    }
    return row(QStringLiteral("macOS installer"), QStringLiteral("Couldn’t be read"),
               QStringLiteral("Its volume isn’t mounted. Reconnect the USB and check again."), Tone::Caution);
}

// What to do about an incomplete kit, offering only what can be done: a fresh kit goes onto this
// USB only with a GUID layout (else into a folder), and a package is downloaded only where this
// version reviewed one (a plan that needs OpenCore and names no version has none; the screen
// says where OCLP comes from instead).
QString incompleteDetail(const RecoveryKitFolderReport &kit, const RecoveryUSBSummary::Context &context,
                         bool acceptsKit)
{
    // This branch serves the kit that kitFinding marked Incomplete for its patcher package
    // although its own list of missing parts is empty.
    if (kit.missing.isEmpty() && context.needsOpenCore) {
        const QString known = QStringLiteral("Files verified · OCLP package missing or not verified for this target.");
        if (!context.requiredPatcherVersion)
            return known;
        return known
               + (acceptsKit ? QStringLiteral(" Download it, then add a fresh kit.")
                             : QStringLiteral(" Download it, then save a fresh kit to a folder."));
    }
    // A kit can be incomplete with nothing named, for instance when its guide is gone; an empty
    // list would read "Missing: .".
    if (kit.missing.isEmpty())
        return acceptsKit ? QStringLiteral("Some of its parts are missing. Add a fresh kit.")
                          : QStringLiteral("Some of its parts are missing. Save a fresh kit to a folder.");
    return QStringLiteral("Missing: ") + kit.missing.join(QStringLiteral(", ")) + QStringLiteral(".");
}

// `layout`: the drive's partition-map evidence; only a GUID map takes a kit.
USBSummaryRow kitRow(const USBKitFinding &finding, const RecoveryUSBSummary::Context &context, USBEvidence layout)
{
    // Unknown counts as a refusal as well: a copy is offered only where the GUID layout was
    // positively read.
    const bool acceptsKit = layout == USBEvidence::Found;
    const auto row = [](const QString &value, const QString &detail, Tone tone) {
        return USBSummaryRow{USBSummaryRow::Kind::Kit, QStringLiteral("Recovery kit"), value, detail, tone};
    };
    switch (finding.kind) {
    case KitKind::Unverified: {
        // The report is read without a check because kitFinding hands over a kit for the
        // Unverified, Verified and Incomplete kinds. A new way of making these findings must keep
        // to that.
        const QString contents = kitContents(*finding.report, context.needsOpenCore);
        return row(QStringLiteral("Present · not verified yet"),
                   QStringLiteral("Checking reads every file against its checksum")
                       + (contents.isEmpty() ? QString() : QStringLiteral(" (") + contents + QLatin1Char(')'))
                       + QLatin1Char('.'),
                   Tone::Info);
    }
    case KitKind::Verified: {
        const RecoveryKitFolderReport &kit = *finding.report;
        const QString contents = kitContents(kit, context.needsOpenCore);
        // The detail grows from left to right. Twelve checked files, Tessary included and another
        // target give "12 files match their checksums · Tessary · made for macOS Sonoma", followed
        // by the closing sentence.
        QString detail = fileCount(kit.checkedFiles);
        if (!contents.isEmpty())
            detail += QStringLiteral(" · ") + contents;
        // A kit made for another plan keeps its positive tone, because the row reports on the
        // files; offering a suitable kit is left to chooseActions.
        if (isMismatch(kit, context))
            detail += QStringLiteral(" · made for ") + describe(kit);
        return row(QStringLiteral("Files verified"), detail + QStringLiteral(". This checks the copy, not startup."),
                   Tone::Positive);
    }
    case KitKind::Incomplete:
        return row(QStringLiteral("Offline kit incomplete"), incompleteDetail(*finding.report, context, acceptsKit),
                   Tone::Caution);
    case KitKind::Failed:
        return row(QStringLiteral("Failed verification"),
                   QStringLiteral("One or more files no longer match their checksums."), Tone::Critical);
    // This text draws nothing from the report, which may be absent for this kind.
    case KitKind::Unreadable:
        return row(QStringLiteral("Couldn’t be checked"),
                   QStringLiteral("The kit folder or its checksum list couldn’t be read."), Tone::Caution);
    case KitKind::NotPresent:
        break;
    }
    // The offer to add a kit appears only with a GUID layout. The return below tells an unreadable
    // layout from one that was read as something else.
    if (layout == USBEvidence::Found)
        return row(QStringLiteral("Not on this USB"),
                   QStringLiteral("Add your plan and Tessary in their own folder. Nothing else changes."),
                   Tone::Neutral);
    return row(QStringLiteral("Not on this USB"),
               layout == USBEvidence::Unknown
                   ? QStringLiteral("Tessary adds a kit only to a USB with the GUID partition layout, and this USB’s "
                                    "layout couldn’t be read.")
                   : QStringLiteral("Tessary adds a kit only to a USB with the GUID partition layout, so none can be "
                                    "added to this one."),
               Tone::Neutral);
}

// `layout`: the drive's partition-map evidence, which says why there is no EFI partition;
// `installer`: whether an installer is on the drive, without which the boot guide cannot be followed.
USBSummaryRow openCoreRow(const USBOpenCoreFinding &finding, const std::optional<QString> &confirmedModel,
                          USBEvidence layout, bool installer)
{
    const auto row = [](const QString &value, const QString &detail, Tone tone) {
        return USBSummaryRow{USBSummaryRow::Kind::OpenCore, QStringLiteral("OpenCore on the USB’s EFI"), value, detail,
                             tone};
    };
    const QString notChecked = QStringLiteral("Not checked");
    switch (finding.kind) {
    case OpenCoreKind::BuiltForAnotherMac:
        return row(QStringLiteral("Built for ") + finding.model,
                   QStringLiteral("This OpenCore was built for a different Mac. In OCLP Settings, choose the "
                                  "destination model, then Build and Install OpenCore to this USB again."),
                   Tone::Critical);
    case OpenCoreKind::Missing:
        // Without the flag the EFI partition was there and could be read, so the absence of the
        // files is an observation and can be stated as one.
        if (!finding.noEFIPartition)
            return row(QStringLiteral("Not found"),
                       QStringLiteral("The EFI was readable and OpenCore’s files aren’t on it."), Tone::Caution);
        return row(QStringLiteral("Not found"),
                   layout == USBEvidence::Missing ? QStringLiteral("This USB doesn’t use the GUID partition layout and "
                                                                   "has no EFI partition for OpenCore.")
                                                  : QStringLiteral("This USB has no EFI partition for OpenCore."),
                   Tone::Caution);
    case OpenCoreKind::Unknown:
        // The empty state must be handled before the value is read, as the next test dereferences
        // the optional.
        if (!finding.efiMounted) {
            return row(notChecked,
                       QStringLiteral("No EFI partition confirmed; the USB’s layout could not be inspected."),
                       Tone::Neutral);
        }
        if (*finding.efiMounted) {
            return row(notChecked,
                       QStringLiteral("EFI partition found · inaccessible. OpenCore files were not checked."),
                       Tone::Neutral);
        }
        // The boot guide sentence ends in installing macOS, so it is left out when the drive has
        // no installer.
        return row(notChecked,
                   QStringLiteral("EFI partition found · unmounted. OpenCore files were not checked; this does not "
                                  "mean they are missing. ")
                       + (installer ? QStringLiteral("Follow the boot guide on the destination Mac: Option → EFI Boot "
                                                     "→ Install macOS. ")
                                    : QString())
                       + QStringLiteral("Tessary never mounts EFI."),
                   Tone::Neutral);
    case OpenCoreKind::NotNeeded:
        return row(QStringLiteral("Not needed"), QStringLiteral("Apple-supported installs don’t use OpenCore."),
                   Tone::Neutral);
    case OpenCoreKind::Found:
        break;
    }
    // The model comes from the build record on the drive. It may also be present when the plan
    // names no Mac, so the text says for which Mac it was built and doesn't claim a match.
    if (confirmedModel) {
        return row(QStringLiteral("Found"),
                   QStringLiteral("OCLP built it for ") + *confirmedModel
                       + QStringLiteral(". That doesn’t show the USB starts up."),
                   Tone::Positive);
    }
    return row(QStringLiteral("Found"),
               QStringLiteral("OpenCore’s files were read on the EFI. That doesn’t show they’re built for the "
                              "destination Mac."),
               Tone::Positive);
}

// Primary action, secondary actions and note for a drive that may be changed.
// `outsideGUID`: the drive has a copy destination, but no GUID partition map, so no copy is offered.
void chooseActions(RecoveryUSBSummary &summary, const RecoveryUSBReport &report,
                   const RecoveryUSBSummary::Context &context, bool outsideGUID)
{
    // Both names refer to fields of the summary being filled. The code below writes only the
    // primary action, the secondary actions and the note, so they keep their values throughout.
    const std::optional<RecoveryToolsVolumeSelection> &dest = summary.destination;
    const std::optional<RecoveryKitFolderReport> &kit = summary.kit.report;
    switch (summary.kit.kind) {
    case KitKind::Unverified:
        // Verification comes first, since until then nothing is known about the kit's files;
        // opening it remains possible.
        summary.primary = USBKitAction::verifyKit(*kit);
        summary.secondary = {USBKitAction::openKit(*kit)};
        break;
    case KitKind::Verified:
        // The wrong plan is tested before a missing package, because a new kit for this plan is
        // the more basic need. Without a destination neither copy can be offered, and the last
        // branch applies.
        if (isMismatch(*kit, context) && dest) {
            summary.primary = USBKitAction::addKit(*dest);
            summary.secondary = {USBKitAction::openKit(*kit)};
            summary.note = QStringLiteral("The kit on this USB was made for ") + describe(*kit)
                           + QStringLiteral(". Add one for this plan; the existing folder stays.");
        } else if (context.patcherAvailable && !kit->includesPatcher && dest) {
            // A kit that lacks the package is still Verified only when the plan doesn't need
            // OpenCore, as kitFinding would otherwise call it Incomplete. The copy is therefore a
            // secondary choice, and opening the kit stays the main one.
            summary.primary = USBKitAction::openKit(*kit);
            summary.secondary = {USBKitAction::verifyKit(*kit), USBKitAction::copyFreshKit(*dest)};
            summary.note = QStringLiteral("This kit doesn’t include the verified OCLP package you’ve since "
                                          "downloaded. A fresh copy adds it in a new folder.");
        } else {
            summary.primary = USBKitAction::openKit(*kit);
            summary.secondary = {USBKitAction::verifyKit(*kit)};
            // The note appears only where one of the two branches above would have offered a copy
            // but the layout took the destination away. With no such wish there is nothing to
            // explain.
            if (outsideGUID && (isMismatch(*kit, context) || (context.patcherAvailable && !kit->includesPatcher)))
                summary.note = layoutNote(report.gptLayout);
        }
        break;
    case KitKind::Incomplete:
    case KitKind::Failed:
        // Its files verified and a fresh copy would lack the package too: open or check it, as a
        // verified kit; the kit row says what it lacks.
        if (freshCopyAddsNothing(summary.kit, context)) {
            summary.primary = USBKitAction::openKit(*kit);
            summary.secondary = {USBKitAction::verifyKit(*kit)};
            // Leaves the note as it was, so a kit whose files did verify is not accompanied by
            // advice against relying on it.
            break;
        }
        // Without a destination the fresh kit goes to a folder, so there is a way forward even
        // when this drive can't take one.
        summary.primary = dest ? USBKitAction::copyFreshKit(*dest) : USBKitAction::saveToFolder();
        summary.secondary = {USBKitAction::openKit(*kit)};
        // When the layout is the obstacle, the note must explain that instead of promising a new
        // folder on this drive.
        summary.note =
            outsideGUID ? QStringLiteral("Don’t rely on this kit. ") + layoutNote(report.gptLayout) : kitNotTrusted();
        break;
    case KitKind::Unreadable:
        summary.primary = USBKitAction::checkUSB();
        // The kit is absent when the folders could not be listed at all, and then there is nothing
        // to open.
        if (kit)
            summary.secondary = {USBKitAction::openKit(*kit)};
        summary.note = QStringLiteral("Reconnect the USB, then check it again.");
        break;
    case KitKind::NotPresent:
        // A destination left in the summary has passed the layout check in make, so the kit can be
        // offered without a note.
        if (dest) {
            summary.primary = USBKitAction::addKit(*dest);
            break;
        }
        summary.primary = USBKitAction::saveToFolder();
        // The reasons are tried from the most basic: first the layout, then the lack of an
        // installer, and last a volume that can't be used. On a GUID drive with an installer but
        // no destination, the last one applies.
        if (report.gptLayout != USBEvidence::Found) {
            summary.note = layoutNote(report.gptLayout);
        } else if (summary.installer.kind == InstallerKind::Missing) {
            summary.note = QStringLiteral(
                "Tessary adds kits only to an installer USB or a volume named “Tessary” or “Tessary Tools” (exFAT "
                "names are limited to 11 characters, so use “Tessary” there), and never renames drives. You can "
                "save the kit to a folder instead.");
        } else {
            summary.note = QStringLiteral("Tessary couldn’t find a writable installer or Tessary Tools volume on "
                                          "this USB. You can save the kit to a folder instead.");
        }
        break;
    }
    // Keeps at most two secondary actions. The smaller of the two numbers is taken because asking
    // a list for more leading items than it has is not allowed, and the list is empty in several
    // cases.
    summary.secondary = summary.secondary.first(qMin(summary.secondary.size(), qsizetype(2)));
}

// Lists what was found, whether or not it suits the plan, so an installer for the wrong macOS is
// still named. A full drive reads "macOS Sonoma installer · recovery kit (verified copy) ·
// OpenCore".
QString contentsLine(const USBInstallerFinding &installer, const USBKitFinding &kit, const USBOpenCoreFinding &openCore)
{
    QStringList parts;
    switch (installer.kind) {
    case InstallerKind::Matching:
    case InstallerKind::Found:
    case InstallerKind::Mismatch:
        parts << QStringLiteral("macOS ") + installer.name + QStringLiteral(" installer");
        break;
    case InstallerKind::VersionUnknown:
        parts << QStringLiteral("a macOS installer");
        break;
    case InstallerKind::Missing:
    case InstallerKind::Unreadable:
        break;
    }
    switch (kit.kind) {
    case KitKind::Unverified:
        parts << QStringLiteral("recovery kit (not verified yet)");
        break;
    case KitKind::Verified:
        parts << QStringLiteral("recovery kit (verified copy)");
        break;
    case KitKind::Incomplete:
        parts << QStringLiteral("recovery kit (incomplete)");
        break;
    case KitKind::Failed:
        parts << QStringLiteral("recovery kit (failed verification)");
        break;
    case KitKind::Unreadable:
        parts << QStringLiteral("a recovery kit folder that couldn’t be read");
        break;
    case KitKind::NotPresent:
        break;
    }
    // OpenCore that is known to be built for another Mac has its own kind and is left out of the
    // line.
    if (openCore.kind == OpenCoreKind::Found)
        parts << QStringLiteral("OpenCore");
    return parts.isEmpty() ? QStringLiteral("No macOS installer or recovery kit found")
                           : parts.join(QStringLiteral(" · "));
}

// `report`: what the drive's partition map was read to be; `context`: whether a fresh kit would
// complete an incomplete one.
QString nextStepOf(const RecoveryUSBSummary &summary, const RecoveryUSBReport &report,
                   const RecoveryUSBSummary::Context &context)
{
    // The first open point wins, in the order installer, OpenCore, kit. The installer has to come
    // first because making or replacing it erases the drive, and with it any OpenCore files or kit
    // added earlier.
    switch (summary.installer.kind) {
    case InstallerKind::Mismatch:
        return QStringLiteral("This USB has macOS ") + summary.installer.name
               + QStringLiteral(", but you’re preparing macOS ") + summary.installer.target
               + QStringLiteral(
                   ". Use another USB, or deliberately replace this installer. Replacing erases the drive, "
                   "and Tessary only does that when you ask.");
    case InstallerKind::Missing:
        // The installer is made only on a drive with a partition map: a file system written onto
        // the whole disk is refused, so the drive is erased first.
        if (report.partitionMap == USBEvidence::Missing)
            return QStringLiteral("This USB has no partition map. Erase it with the GUID partition layout, then make "
                                  "the installer USB on it and check it again.");
        // Another map (MBR) is taken as it is: making the installer gives the drive a GUID map.
        if (report.gptLayout == USBEvidence::Missing)
            return QStringLiteral("This USB doesn’t use the GUID partition layout yet; making the installer USB "
                                  "erases it with that layout. Make the installer USB first, then check it again.");
        // Also the answer when the layout is Unknown, since neither of the two special texts could
        // then be justified.
        return QStringLiteral("Make the installer USB first, then check it again.");
    case InstallerKind::Unreadable:
        return QStringLiteral("Reconnect the USB and check it again.");
    // Matching, Found and VersionUnknown go on to the OpenCore and kit checks; an uncertain
    // version is left to the installer row.
    default:
        break;
    }
    if (summary.openCore.kind == OpenCoreKind::BuiltForAnotherMac) {
        return QStringLiteral("Rebuild OpenCore in OCLP for the destination Mac (it’s built for ")
               + summary.openCore.model + QStringLiteral("), then check again.");
    }
    // Unknown doesn't stop here, because files that were not checked may well be present. It only
    // changes the wording for a verified kit below.
    if (summary.openCore.kind == OpenCoreKind::Missing)
        return QStringLiteral("Add OpenCore to this USB with OCLP, then check it again.");
    // A kit that a fresh copy couldn't improve is treated as verified, in line with chooseActions.
    // Otherwise this step would ask for a copy that ends up lacking the same package.
    const KitKind kit = freshCopyAddsNothing(summary.kit, context) ? KitKind::Verified : summary.kit.kind;
    switch (kit) {
    case KitKind::Unverified:
        return QStringLiteral("Verify the recovery kit.");
    case KitKind::Verified:
        // Following the guide is still the way on, but the text has to admit that the OpenCore
        // files were never looked at.
        if (summary.openCore.kind == OpenCoreKind::Unknown) {
            return QStringLiteral("OpenCore files not checked because EFI is unavailable. Review the destination’s "
                                  "boot guide; no successful boot has been reported.");
        }
        return QStringLiteral("Open the destination Mac’s installation guide. File checks do not prove startup.");
    case KitKind::Incomplete:
    case KitKind::Failed:
        return QStringLiteral("Copy a fresh recovery kit. Don’t rely on the one on the USB.");
    case KitKind::Unreadable:
        return QStringLiteral("Reconnect the USB and check it again.");
    case KitKind::NotPresent:
        break;
    }
    return QStringLiteral("Add your recovery kit.");
}

} // namespace

const EnumTable<USBSummaryRow::Kind> &usbSummaryRowKindTable()
{
    // Built once, on the first call, and then shared by reference. A new row kind needs an entry
    // here too.
    static const EnumTable<USBSummaryRow::Kind> table{
        {USBSummaryRow::Kind::Installer, "installer"},
        {USBSummaryRow::Kind::Kit, "kit"},
        {USBSummaryRow::Kind::OpenCore, "openCore"},
    };
    return table;
}

// Order matters: the findings come first, the rows and the contents line are made from them, and
// the destination is settled before chooseActions reads it.
RecoveryUSBSummary RecoveryUSBSummary::make(const RecoveryUSBReport &report, const Context &context)
{
    RecoveryUSBSummary summary;
    summary.driveID = report.id;
    summary.installer = installerFinding(report, context.targetName);
    summary.kit = kitFinding(report, context);
    summary.openCore = openCoreFinding(report, context.needsOpenCore, context.modelId);
    // A kit goes only onto a GUID disk (the copy re-checks the layout and refuses any other).
    const bool acceptsKit = report.gptLayout == USBEvidence::Found;
    // Filled before the protection check, so a drive that must stay unchanged still shows what it
    // holds.
    summary.rows = {installerRow(summary.installer, context.targetName),
                    kitRow(summary.kit, context, report.gptLayout)};
    if (context.needsOpenCore) {
        summary.rows.append(openCoreRow(summary.openCore,
                                        report.openCoreBuild ? report.openCoreBuild->model : std::nullopt,
                                        report.gptLayout, report.installerFiles == USBEvidence::Found));
    }
    summary.contents = contentsLine(summary.installer, summary.kit, summary.openCore);
    // Returning here leaves the destination unset and skips chooseActions, so no copy to a
    // protected drive is offered.
    if (report.protectedReason) {
        summary.isProtected = true;
        summary.note = *report.protectedReason + QStringLiteral(". Tessary won’t change it.");
        summary.nextStep = QStringLiteral("Use a different USB drive. Tessary leaves this one alone.");
        return summary;
    }
    summary.destination = destinationOf(report, context.destinations);
    // A drive the scan already shows without a GUID layout is offered no copy, and is told why.
    const bool outsideGUID = summary.destination && !acceptsKit;
    // The flag is taken before the reset because afterwards a drive without a suitable volume and
    // one with the wrong layout look the same. An MBR drive with a tools volume and no kit thus
    // loses its destination, is offered saving to a folder, and is told about the layout.
    if (outsideGUID)
        summary.destination.reset();
    chooseActions(summary, report, context, outsideGUID);
    summary.nextStep = nextStepOf(summary, report, context);
    return summary;
}

} // namespace corbelan
