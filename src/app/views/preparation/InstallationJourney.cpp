/*
 * Turns the derived preparation state into two text summaries: the three-stage route map and the
 * numbered status list. Both are computed afresh from the state on each call and hold no widgets,
 * so the views just draw the returned values. The route map hinges on readyToStart(), while the
 * list works out each line from the installer, the USB scan and the OpenCore finding. Wording is
 * kept cautious throughout: files that were found are never described as a tested startup.
 */
#include "views/preparation/InstallationJourney.h"

#include "views/preparation/InstallationScene.h"

namespace corbelan {

// Joins the parts with commas, giving for example "Start Mac, Follow the guide, current stage";
// the last part is left out for a stage that is not current.
QString RouteMilestone::accessibleLabel() const
{
    return title + QStringLiteral(", ") + detail + (current ? QStringLiteral(", current stage") : QString());
}

namespace InstallationJourney {

namespace {

// Takes the tone before the detail so that the detail can be omitted, then swaps them into the
// field order of JourneyStatusLine. Number 1 and "Plan" give the title "1 · Plan".
JourneyStatusLine line(int number, const QString &name, const QString &value, Tone tone, const QString &detail = {})
{
    return {QString::number(number) + QStringLiteral(" · ") + name, value, detail, tone};
}

// The "Create USB" detail says GUID and EFI only when the drive's own readings confirm them,
// not merely because installer files were found on it.
QString createDetail(const PreparationState &state)
{
    // With no drive, or with just one of the two readings found, the text falls back to "not
    // confirmed".
    const std::optional<RecoveryUSBReport> drive = state.installationDrive();
    const bool layoutConfirmed =
        drive && drive->gptLayout == USBEvidence::Found && drive->efiPartition == USBEvidence::Found;
    return layoutConfirmed ? QStringLiteral("Matching installer files · GUID + EFI found")
                           : QStringLiteral("Matching installer files · GUID and EFI not confirmed");
}

// Value and detail are chosen separately, so they can differ in source: a user confirmation with a
// Missing finding shows "User confirmed" above the detail saying that the files were not found.
JourneyStatusLine openCoreLine(const PreparationState &state, int number)
{
    using Kind = USBOpenCoreFinding::Kind;
    const std::optional<RecoveryUSBSummary> followed = state.followedUSB();
    const bool checked = followed.has_value();
    const Kind finding = checked ? followed->openCore.kind : Kind::Unknown;
    const std::optional<QString> &confirmedKey = state.inputs().handoffReviewedFor;

    QString value;
    // A confirmation counts while its stored key equals the present review key. If the plan or
    // drive changes the key, the line falls back to what the scan found.
    if (confirmedKey && *confirmedKey == state.reviewKey())
        value = QStringLiteral("User confirmed");
    else if (checked && finding == Kind::Found)
        value = QStringLiteral("Completed");
    else if (checked && finding == Kind::Missing)
        value = QStringLiteral("Needs action");
    else
        value = QStringLiteral("Not checked");

    QString detail;
    if (checked && finding == Kind::Found) {
        detail = QStringLiteral("Files found · target configuration not verified");
    } else if (checked && finding == Kind::Missing) {
        detail = QStringLiteral("OpenCore files not found on readable EFI, or no EFI present");
    } else {
        const std::optional<RecoveryUSBReport> drive = state.installationDrive();
        detail = drive && drive->efiPartition == USBEvidence::Found
                     ? QStringLiteral("EFI partition found · files not checked while unavailable")
                     : QStringLiteral("No EFI partition confirmed");
    }
    // A user confirmation alone stays neutral; the positive tone needs files actually found on the
    // drive.
    const Tone tone = checked && finding == Kind::Found ? Tone::Positive : Tone::Neutral;
    return line(number, QStringLiteral("Add OpenCore"), value, tone, detail);
}

} // namespace

bool readyToStart(const PreparationState &state)
{
    return state.usbProgress().installerFound && !state.addOpenCoreFirst();
}

QList<RouteMilestone> milestones(const PreparationState &state)
{
    // One flag drives both stages: the first is current when it is false and the second when it is
    // true, so they can't both be highlighted.
    const bool ready = readyToStart(state);
    QString prepareDetail;
    // Asked before the installer check, so a USB that has the installer but still lacks OpenCore
    // says "Review OpenCore" rather than "Files found".
    if (state.addOpenCoreFirst())
        prepareDetail = QStringLiteral("Review OpenCore");
    else if (state.usbProgress().installerFound)
        prepareDetail = QStringLiteral("Files found");
    else
        prepareDetail = QStringLiteral("Download & create");
    return {
        {QStringLiteral("externaldrive.fill"), QStringLiteral("Prepare USB"), prepareDetail, !ready,
         QStringLiteral("installation-route-prepare")},
        {QStringLiteral("power"), QStringLiteral("Start Mac"), QStringLiteral("Follow the guide"), ready,
         QStringLiteral("installation-route-start")},
        {QStringLiteral("checkmark.shield.fill"), QStringLiteral("Finish setup"),
         QStringLiteral("After macOS installs"), false, QStringLiteral("installation-route-finish")},
    };
}

QList<JourneyStatusLine> stepStatus(const PreparationState &state)
{
    const bool found = state.usbProgress().installerFound;
    const bool host = hostInstallerOf(state.inputs()).has_value();
    const bool openCore = state.needsOpenCore();
    const QString completed = QStringLiteral("Completed");
    const QString needsAction = QStringLiteral("Needs action");

    QList<JourneyStatusLine> lines;
    lines << line(1, QStringLiteral("Plan"), completed, Tone::Positive,
                  QStringLiteral("Destination and target selected"));
    // An installer already on the USB makes the download complete even when this Mac has no copy.
    // The extra detail is given for that case alone.
    lines << (found || host ? line(2, QStringLiteral("Download"), completed, Tone::Positive,
                                   found ? QStringLiteral("Reusing the installer on USB") : QString())
                            : line(2, QStringLiteral("Download"), needsAction, Tone::Caution));
    lines << (found ? line(3, QStringLiteral("Create USB"), completed, Tone::Positive, createDetail(state))
                    : line(3, QStringLiteral("Create USB"), needsAction, Tone::Caution));
    // Numbers run on from here so that the optional OpenCore line leaves no gap: Verify, Install
    // macOS and Post-install are 5, 6 and 7 with it, and 4, 5 and 6 without it.
    int next = 4;
    if (openCore)
        lines << openCoreLine(state, next++);
    // No scan at all reads "Not checked"; a scan that found no matching installer reads "Needs
    // action". The tone stays neutral in each case because startup is not tested.
    const QString verify = !state.inputs().recoveryUSB ? QStringLiteral("Not checked")
                           : found                     ? completed
                                                       : needsAction;
    lines << line(next++, QStringLiteral("Verify"), verify, Tone::Neutral,
                  QStringLiteral("Read-only file inspection · boot not tested"));
    lines << line(next++, QStringLiteral("Install macOS"), needsAction, Tone::Caution,
                  QStringLiteral("Follow the guide on the destination Mac"));
    lines << line(next, QStringLiteral("Post-install"), QStringLiteral("Not checked"), Tone::Neutral,
                  openCore ? QStringLiteral("Check required root patches after macOS runs")
                           : QStringLiteral("Check your files and essential apps"));
    return lines;
}

} // namespace InstallationJourney

} // namespace corbelan
