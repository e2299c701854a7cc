/*
 * Checks the words and choices behind the recovery kit panel: which drive is shown, how a copy or
 * verification is described while it runs, what is said when it ends, and what the confirmation
 * asks beforehand. Builders from the shared testing header supply drives, a panel configuration,
 * operations and a copy request; each test changes a few fields and compares the returned text,
 * line identifiers, index or optional. Several tests reuse one object and change it step by step,
 * so the order of their statements matters and a moved line can alter what later checks see. Sizes
 * are mostly compared through Formats, so that the rounding is not spelled out again here.
 */
#include "views/downloads/RecoveryKitWording.h"

#include "app/views/ViewTesting.h"
#include "app/views/downloads/DownloadsTesting.h"
#include "views/common/Formats.h"
#include "views/common/USBPanelConfig.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace RecoveryKitWording;
using namespace testing;

TEST(RecoveryKitWording, DriveChoiceOrder)
{
    // The drives have different identifiers, and picks and operations refer to those identifiers
    // and not to a position in the list.
    RecoveryUSBReport a = usbDrive(QStringLiteral("disk4"), QStringLiteral("Alpha"));
    RecoveryUSBReport b = usbDrive(QStringLiteral("disk5"), QStringLiteral("Beta"));
    RecoveryUSBReport protectedA = a;
    protectedA.protectedReason = QStringLiteral("Time Machine disk");
    // An operation without a result counts as running. Giving the copy a result is the one
    // difference between onB and finishedOnB, so the two rows that use them show what that
    // changes.
    const std::optional<KitOperation> onB = runningCopy(QStringLiteral("disk5"));
    KitOperation finishedOnB = *onB;
    finishedOnB.result = KitOperation::Result(KitCopySuccess{});
    // The rows fix an order of preference: the drive of a running job, then the user's pick, then
    // the first unprotected drive, then simply the first. A choice that is not in the list falls
    // through to the next rule: with pick disk7 absent and Alpha protected, the answer is Beta at
    // index 1.
    const struct
    {
        const char *name;
        QList<RecoveryUSBReport> drives;
        std::optional<KitOperation> operation;
        std::optional<QString> pick;
        // The expected value is an index into the list as given, so the same pick, disk5, is 1 in
        // {a, b} and 0 in {b, a}. An empty list is the case with no index at all.
        std::optional<qsizetype> shown;
    } cases[] = {
        {"empty", {}, std::nullopt, std::nullopt, std::nullopt},
        {"first", {a, b}, std::nullopt, std::nullopt, 0},
        {"pick", {a, b}, std::nullopt, QStringLiteral("disk5"), 1},
        {"pick survives reordering", {b, a}, std::nullopt, QStringLiteral("disk5"), 0},
        {"running job beats the pick", {a, b}, onB, QStringLiteral("disk4"), 1},
        {"finished job does not", {a, b}, finishedOnB, QStringLiteral("disk4"), 0},
        {"job on an unlisted drive", {a}, runningCopy(QStringLiteral("disk9")), std::nullopt, 0},
        {"unplugged pick: first unprotected", {protectedA, b}, std::nullopt, QStringLiteral("disk7"), 1},
        {"all protected: first", {protectedA}, std::nullopt, std::nullopt, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shownDrive(c.drives, c.operation, c.pick), c.shown) << c.name;
}

TEST(RecoveryKitWording, TitlesHostLineAndPlanWords)
{
    RecoveryUSBReport drive = usbDrive(QStringLiteral("disk4"), QStringLiteral("SanDisk"));
    // Without a size the title is the bare name, with no separator left behind.
    drive.sizeBytes.reset();
    EXPECT_EQ(driveTitle(drive), QStringLiteral("SanDisk"));
    // Sizes are decimal here too: 32'000'000'000 bytes are "32 GB".
    drive.sizeBytes = 32'000'000'000;
    drive.connection = QStringLiteral("USB");
    EXPECT_EQ(driveTitle(drive), QStringLiteral("SanDisk · 32 GB · USB"));

    USBPanelConfig config = panelConfig();
    EXPECT_EQ(hostLine(config),
              QStringLiteral("Connected to this preparation Mac. The kit is for MacBookPro11,3 → macOS Sequoia."));
    // A Mac entered by hand may have no model identifier. The plan then shrinks to the macOS name,
    // and the host line says "the Mac you entered" where the identifier stood.
    config.modelId.reset();
    config.manual = true;
    EXPECT_EQ(planFor(config), QStringLiteral("macOS Sequoia"));
    EXPECT_EQ(hostLine(config),
              QStringLiteral("Connected to this preparation Mac. The kit is for the Mac you entered: macOS Sequoia."));
}

TEST(RecoveryKitWording, ProgressDetailBarAndStopControl)
{
    // Text, bar and stop control are separate answers for one progress value. Preparing and
    // Completed use fixed sentences, while Copying and Verifying build theirs from the byte
    // counts.
    const struct
    {
        const char *name;
        RecoveryKitPhase phase;
        qint64 done;
        // A total of 0 while copying means that the size is unknown: the text still prints both
        // figures, but there is no bar, as there is nothing to measure against.
        qint64 total;
        int doneItems;
        // Verifying shows the file being read, which is one more than those done, held between 1
        // and the total: 0 of 0 reads "file 1 of 1", and 5 of 5 stays at 5 instead of reaching 6.
        // Copying shows the item's name and leaves the counts out, as the row with 1 of 4 proves.
        int totalItems;
        std::optional<QString> item;
        QString detail;
        bool bar;
        // No value means no stop control. The title differs by phase: a copy is cancelled, a
        // verification is stopped.
        std::optional<QString> stop;
    } cases[] = {
        {"preparing", RecoveryKitPhase::Preparing, 0, 0, 0, 0, std::nullopt,
         "Checking it’s still the same USB and that there’s room.", false, std::nullopt},
        {"copying an item", RecoveryKitPhase::Copying, 500'000'000, 1'000'000'000, 1, 4, QStringLiteral("Tessary.app"),
         Formats::bytes(500'000'000) + " of " + Formats::bytes(1'000'000'000) + " · Tessary.app", true,
         QStringLiteral("Cancel")},
        {"copying an unknown total", RecoveryKitPhase::Copying, 0, 0, 0, 0, std::nullopt,
         Formats::bytes(0) + " of " + Formats::bytes(0), false, QStringLiteral("Cancel")},
        {"verify 0/0", RecoveryKitPhase::Verifying, 0, 100, 0, 0, std::nullopt,
         Formats::bytes(0) + " of " + Formats::bytes(100) + " read back · file 1 of 1", true, QStringLiteral("Stop")},
        {"verify 5/5", RecoveryKitPhase::Verifying, 100, 100, 5, 5, std::nullopt,
         Formats::bytes(100) + " of " + Formats::bytes(100) + " read back · file 5 of 5", true, QStringLiteral("Stop")},
        {"completed", RecoveryKitPhase::Completed, 0, 0, 0, 0, std::nullopt, "Done.", false, std::nullopt},
    };
    for (const auto &c : cases) {
        // The fields are filled by position, and neighbouring ones share a type, so swapping done
        // with total or the two item counts would still compile.
        RecoveryKitOperationProgress progress{c.phase, c.done, c.total, c.doneItems, c.totalItems, c.item};
        EXPECT_EQ(progressDetail(progress), c.detail) << c.name;
        EXPECT_EQ(showsBar(progress), c.bar) << c.name;
        EXPECT_EQ(stopTitle(c.phase), c.stop) << c.name;
    }
    // The fraction is rounded to the nearest whole percent: 0.005 is 0.5 percent and becomes 1,
    // while 0.994 is 99.4 percent and stays at 99.
    EXPECT_EQ(percentValue(0.005), QStringLiteral("1 percent"));
    EXPECT_EQ(percentValue(0.994), QStringLiteral("99 percent"));
    EXPECT_EQ(percentValue(0), QStringLiteral("0 percent"));
}

TEST(RecoveryKitWording, StepTablesAndTheirSpokenLabels)
{
    const QList<Step> copy = steps(KitOperation::Kind::CopyToUSB);
    // The size is asserted because the lines below read up to index 3, and QList::at needs an
    // index within the list.
    ASSERT_EQ(copy.size(), 4);
    // Steps are counted from zero, so Verifying is the third of four.
    EXPECT_EQ(currentStep(copy, RecoveryKitPhase::Verifying), 2);
    // The label compares a step's index with the current one: below it the step is "done", at it
    // "in progress", and above it the bare title is spoken. The last step's title is itself
    // "Done", so the label for index 3 names a step still to come and is not a state.
    EXPECT_EQ(stepAccessibleLabel(copy.at(0), 0, 2), QStringLiteral("Preparing the kit, done"));
    EXPECT_EQ(stepAccessibleLabel(copy.at(2), 2, 2), QStringLiteral("Verifying integrity, in progress"));
    EXPECT_EQ(stepAccessibleLabel(copy.at(3), 3, 2), QStringLiteral("Done"));
    // A verification on its own has a table of one step, so any phase it reports has to land on
    // index 0; an index taken from the copy's table would lie outside the list.
    const QList<Step> verify = steps(KitOperation::Kind::Verify);
    ASSERT_EQ(verify.size(), 1);
    // A verification that reports another phase still marks its one step.
    EXPECT_EQ(currentStep(verify, RecoveryKitPhase::Preparing), 0);
}

TEST(RecoveryKitWording, FailureTitlesAndRemediesOfEveryKind)
{
    using Kind = RecoveryKitFailure::Kind;
    // Title and remedy are looked up separately, and kinds may share either one. Cancelled,
    // Unavailable and Failed have the same general title, and NoSpace and ReadOnly both offer a
    // folder, since this USB cannot take the kit.
    const struct
    {
        Kind kind;
        const char *title;
        Remedy remedy;
    } cases[] = {
        {Kind::Cancelled, "The recovery kit wasn’t added", Remedy::None},
        {Kind::Removed, "The USB was disconnected", Remedy::None},
        {Kind::NoSpace, "Not enough space on the USB", Remedy::SaveToFolder},
        {Kind::Permission, "Tessary isn’t allowed to write to this USB", Remedy::OpenPrivacySettings},
        {Kind::ReadOnly, "This USB is read-only", Remedy::SaveToFolder},
        {Kind::ChangedDrive, "The USB changed during the copy", Remedy::None},
        {Kind::VerificationFailed, "The copy didn’t verify", Remedy::OpenLeftFolder},
        {Kind::SourceChanged, "A file to include changed", Remedy::None},
        {Kind::Unavailable, "The recovery kit wasn’t added", Remedy::None},
        {Kind::Failed, "The recovery kit wasn’t added", Remedy::None},
    };
    for (const auto &c : cases) {
        RecoveryKitFailure failure;
        failure.kind = c.kind;
        // A folder left on the drive shows that copying had begun. It is set for each row because
        // it changes two of them: without it ChangedDrive gets another title and
        // VerificationFailed has no folder to open.
        failure.leftFolder = QStringLiteral("/Volumes/Tessary/Kit");
        EXPECT_EQ(failureTitle(failure), QString::fromUtf8(c.title)) << c.title;
        EXPECT_EQ(failureRemedy(failure), c.remedy) << c.title;
    }
    // Refusals before anything was copied say what happened.
    RecoveryKitFailure unread;
    // The title depends on which figures are known. A requirement without an available figure
    // means that the free space could not be read; once 700'000'000 is known to be less than
    // 1'000'000'001, it is a plain lack of space. The NoSpace row in the table has neither figure
    // and keeps the plain title.
    unread.kind = Kind::NoSpace;
    unread.requiredBytes = 1'000'000'001;
    EXPECT_EQ(failureTitle(unread), QStringLiteral("The USB’s free space couldn’t be read"));
    unread.availableBytes = 700'000'000;
    EXPECT_EQ(failureTitle(unread), QStringLiteral("Not enough space on the USB"));
    // No left folder here, so nothing had been written: the drive could not be confirmed, as
    // opposed to changing during the copy.
    RecoveryKitFailure unconfirmed;
    unconfirmed.kind = Kind::ChangedDrive;
    EXPECT_EQ(failureTitle(unconfirmed), QStringLiteral("The USB couldn’t be confirmed"));
    // The remedy for this kind is to open the left folder. With none recorded there is nothing to
    // open, so it falls back to None.
    RecoveryKitFailure unverified;
    unverified.kind = Kind::VerificationFailed;
    EXPECT_EQ(failureRemedy(unverified), Remedy::None);
    // A stopped copy is a line, not a panel.
    RecoveryKitFailure stopped;
    stopped.kind = Kind::Cancelled;
    stopped.message = QStringLiteral("Stopped. Nothing was added.");
    // The message of a cancelled copy is passed on word for word, with a neutral tone because the
    // user asked for the stop.
    EXPECT_EQ(resultLine(KitOperation::Result(stopped)),
              (Line{Tone::Neutral, GlyphMark::Info, QStringLiteral("Stopped. Nothing was added."), "kit-result"}));
    // Other copy failures give no line here; failureTitle and failureRemedy supply their wording,
    // and returning both would report one failure twice.
    EXPECT_EQ(resultLine(KitOperation::Result(unverified)), std::nullopt);
}

TEST(RecoveryKitWording, VerificationResultLines)
{
    // Wraps a count of files in the result of a successful verification, so the calls below differ
    // by that number alone.
    const auto verified = [](int files) {
        OfflineKitIntegrity integrity;
        integrity.outcome = OfflineKitIntegrity::Outcome::Verified;
        integrity.fileCount = files;
        return KitOperation::Result(KitOperation::Verified{integrity});
    };
    // One file takes the singular in noun, verb and pronoun; 0 takes the plural like larger
    // numbers. The arrow reads the optional directly, so a successful verification must produce a
    // line.
    EXPECT_EQ(resultLine(verified(1))->text,
              QStringLiteral("Verified just now: 1 file matches its checksum. This checks the copy, not startup."));
    EXPECT_EQ(resultLine(verified(0))->text,
              QStringLiteral("Verified just now: 0 files match their checksums. This checks the copy, not startup."));
    // A stopped verification arrives as VerifyFailed as well. The outcome inside it has to be
    // checked, or a stop would read like a damaged kit.
    OfflineKitIntegrity stopped;
    stopped.outcome = OfflineKitIntegrity::Outcome::Cancelled;
    EXPECT_EQ(resultLine(KitOperation::Result(KitOperation::VerifyFailed{stopped}))->text,
              QStringLiteral("Verification stopped. Nothing was changed."));
    // For a mismatch the explanation already names the file, so it becomes the line's text
    // unchanged, and the cross sets it apart from a stop.
    OfflineKitIntegrity mismatch;
    mismatch.outcome = OfflineKitIntegrity::Outcome::Mismatch;
    mismatch.explanation = QStringLiteral("START HERE.html no longer matches its checksum.");
    const auto line = resultLine(KitOperation::Result(KitOperation::VerifyFailed{mismatch}));
    EXPECT_EQ(line->mark, GlyphMark::Cross);
    EXPECT_EQ(line->text, mismatch.explanation);
}

TEST(RecoveryKitWording, CompletionLines)
{
    // The configuration needs OpenCore and has an offer, which makes the patcher package part of a
    // complete kit. The success below does not include it yet, and so the kit is called
    // incomplete.
    USBPanelConfig config = panelConfig();
    config.needsOpenCore = true;
    config.offer = offerOfVersion(QStringLiteral("2.4.1"));
    KitCopySuccess success;
    success.folder = QStringLiteral("/Volumes/Tessary/Kit");
    success.checkedFiles = 1;

    // Comparing identifiers pins which lines appear and in what order, apart from their wording,
    // which is checked line by line.
    const auto ids = [](const QList<Line> &lines) {
        QStringList found;
        for (const Line &line : lines)
            found << line.id;
        return found;
    };
    // The drive has left the scan: nothing is said about its installer or OpenCore.
    const QList<Line> gone = completionLines(success, std::nullopt, config);
    // The installer and OpenCore lines need a drive summary. Without one they are left out, even
    // though the configuration still asks for OpenCore; the lines that depend on the copy itself
    // remain.
    EXPECT_EQ(ids(gone), (QStringList{"kit-next-verified", "kit-next-oclp", "kit-next-destination"}));
    EXPECT_EQ(gone.at(0).text, QStringLiteral("1 files checked"));
    EXPECT_EQ(gone.at(1).text, QStringLiteral("Offline kit incomplete — OCLP package missing."));
    EXPECT_EQ(gone.at(2).text, QStringLiteral("On the destination Mac, open the kit and start with START HERE."));

    RecoveryUSBSummary summary;
    // A summary is now present, so both findings get a line: the matching installer is confirmed,
    // and OpenCore built for another model is marked with a cross.
    summary.installer = USBInstallerFinding::matching(QStringLiteral("Sequoia"));
    summary.openCore = USBOpenCoreFinding::builtForAnotherMac(QStringLiteral("iMac14,2"));
    // These two flags change existing lines instead of adding new ones: the package line turns
    // from missing to included, and the final line gains the sentence about copying the app.
    success.includesPatcher = true;
    success.includesTessary = true;
    const QList<Line> lines = completionLines(success, summary, config);
    EXPECT_EQ(ids(lines), (QStringList{"kit-next-installer", "kit-next-verified", "kit-next-oclp", "kit-next-opencore",
                                       "kit-next-destination"}));
    EXPECT_EQ(lines.at(0).text, QStringLiteral("The macOS Sequoia installer is still on this USB."));
    EXPECT_EQ(lines.at(2).text, QStringLiteral("The verified OCLP 2.4.1 installer is included."));
    EXPECT_EQ(lines.at(3).mark, GlyphMark::Cross);
    EXPECT_TRUE(lines.at(4).text.endsWith(" Copy Tessary.app to Applications there."));

    // Neither a missing installer nor an OpenCore that is not needed gets a line. Removing the
    // offer drops the package line as well, although includesPatcher is still true, so the flag
    // alone is not enough.
    summary.installer = USBInstallerFinding::missing();
    summary.openCore = USBOpenCoreFinding::notNeeded();
    config.offer.reset();
    EXPECT_EQ(ids(completionLines(success, summary, config)),
              (QStringList{"kit-next-verified", "kit-next-destination"}));

    // "Verify Again" only for the kit the latest scan found at the copied folder.
    RecoveryKitFolderReport kit;
    // The report is matched by path. Here it equals the folder just written, so the report is
    // returned; below, the same kind of finding at "Older Kit" is refused, and so is a missing
    // scan.
    kit.path = success.folder;
    summary.kit = USBKitFinding::unverified(kit);
    EXPECT_TRUE(copiedKitReport(success, summary).has_value());
    kit.path = QStringLiteral("/Volumes/Tessary/Older Kit");
    summary.kit = USBKitFinding::unverified(kit);
    EXPECT_FALSE(copiedKitReport(success, summary).has_value());
    EXPECT_FALSE(copiedKitReport(success, std::nullopt).has_value());
}

TEST(RecoveryKitWording, ACopyIsFreshBesideAnExistingKitFolder)
{
    // An empty report will do, because what counts is whether a report is there and not what it
    // says.
    const RecoveryKitFolderReport kit;
    const struct
    {
        const char *name;
        USBKitFinding finding;
        // Fresh means that a kit folder already exists on the drive, in whatever state. Unreadable
        // alone does not prove that: it counts only when a report of a folder comes with it.
        bool fresh;
    } cases[] = {
        {"not present", USBKitFinding::notPresent(), false},
        {"unreadable without a report", USBKitFinding::unreadable(), false},
        {"unreadable with a report", USBKitFinding::unreadable(kit), true},
        {"incomplete", USBKitFinding::incomplete(kit), true},
        {"verified", USBKitFinding::verified(kit), true},
        {"failed", USBKitFinding::failed(kit), true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(requestIsFresh(false, c.finding), c.fresh) << c.name;
        // A fresh copy that was asked for stays fresh for each finding, even when no kit is
        // present; the finding can turn the flag on but not off.
        EXPECT_TRUE(requestIsFresh(true, c.finding)) << c.name;
    }
}

TEST(RecoveryKitWording, TechnicalDetails)
{
    USBPanelConfig config = panelConfig();
    RecoveryUSBReport report = usbDrive(QStringLiteral("disk4"), QStringLiteral("SanDisk"));
    // Only these readings are set at first. Whether the EFI partition is mounted is still open, so
    // the first line says "found" and adds nothing.
    report.gptLayout = USBEvidence::Found;
    report.efiPartition = USBEvidence::Found;
    report.installerFiles = USBEvidence::Missing;
    // Report and configuration are captured by reference, so the second call sees the changes made
    // between the two. Capturing by value would keep the first state and break the longer
    // comparison.
    const auto texts = [&](const std::optional<RecoveryUSBSummary> &summary) {
        QStringList lines;
        for (const DetailLine &line : technicalDetails(report, summary, config))
            lines << line.text;
        return lines;
    };
    QStringList lines = texts(std::nullopt);
    // Without a need for OpenCore, the installer line follows the layout directly, and the list
    // has four entries. Once OpenCore is needed, its line moves in at index 1.
    EXPECT_EQ(lines.first(), QStringLiteral("Partition layout (GPT): found · EFI partition: found"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Installer files: missing"));
    EXPECT_EQ(lines.size(), 4) << lines.join("\n").toStdString();

    // An explicit false adds "(not mounted)" to the first line, which is different from the value
    // not being known.
    report.efiMounted = false;
    // The installer's name is printed even while its files are reported missing: the evidence and
    // the name come from separate fields.
    report.installerName = QStringLiteral("Sequoia");
    RecoveryKitFolderReport verified;
    verified.name = QStringLiteral("Kit A");
    verified.state = RecoveryKitState::Verified;
    verified.checkedFiles = 1;
    RecoveryKitFolderReport incomplete;
    incomplete.name = QStringLiteral("Kit B");
    incomplete.state = RecoveryKitState::Incomplete;
    // The missing parts are listed in the order given, joined by commas, inside one pair of
    // brackets.
    incomplete.missing = {QStringLiteral("checksum list"), QStringLiteral("START HERE guide")};
    // Each kit folder gets its own line, in this order. A verified kit shows how many files were
    // checked, an incomplete one what it lacks.
    report.kits = QList<RecoveryKitFolderReport>{verified, incomplete};
    // Needing OpenCore, with an offer set, brings in the line on the EFI files and the one on the
    // patcher package. No evidence was given for either, so both say "unknown".
    config.needsOpenCore = true;
    config.offer = offerOfVersion(QStringLiteral("2.4.1"));
    RecoveryUSBSummary summary;
    summary.destination = RecoveryToolsVolumeSelection{QStringLiteral("disk4"), QStringLiteral("Tessary"),
                                                       QStringLiteral("/Volumes/Tessary"), std::nullopt};
    lines = texts(summary);
    // This pins the full order of nine lines. Entry 7 is taken from the result itself, so the
    // comparison holds its place but not its text; its identifier and its wording for a protected
    // drive are checked afterwards.
    EXPECT_EQ(lines, (QStringList{
                         "Partition layout (GPT): found · EFI partition: found (not mounted)",
                         // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one sentence over two lines
                         "OpenCore files on the EFI: unknown. Tessary reads a mounted EFI only; it never mounts or "
                         "writes one.",
                         "Installer files: missing · macOS Sequoia",
                         "Kit folder “Kit A”: 1 files verified",
                         "Kit folder “Kit B”: incomplete (missing checksum list, START HERE guide)",
                         "OCLP package on the USB: unknown · checked against Dortania’s published digest: unknown",
                         "Kit destination: “Tessary”",
                         lines.at(7),
                         "From the last read-only check. Check again after plugging in, removing or changing a USB. "
                         "Files being present doesn’t prove the USB starts up.",
                     }));
    const QList<DetailLine> details = technicalDetails(report, summary, config);
    // The identifier ends in the drive's own, so the lines of two drives shown together stay
    // distinct.
    EXPECT_EQ(details.at(7).id, QStringLiteral("recovery-usb-capacity-disk4"));
    // Protection replaces the text of the same entry and does not add one, so the index is still
    // 7. The line gives the instruction without repeating the reason.
    report.protectedReason = QStringLiteral("Time Machine disk");
    EXPECT_EQ(technicalDetails(report, summary, config).at(7).text,
              QStringLiteral("Keep this drive untouched. It isn’t eligible for USB creation."));
}

// The first two lines say of the EFI partition and OpenCore's files what the rows above them say:
// a partition map read as not GUID has no EFI partition, where the scan itself left both unknown.
TEST(RecoveryKitWording, TechnicalDetailsSettleTheEFIByTheLayout)
{
    // Each case pairs three raw readings with the start of two lines. A failure then shows whether
    // the layout or the OpenCore wording went wrong.
    struct Case
    {
        const char *name;
        USBEvidence layout;
        USBEvidence efi;
        USBEvidence openCore;
        const char *layoutLine;
        const char *openCoreLine;
    };
    // A missing GUID layout turns an unknown EFI partition into a missing one, and with no
    // partition there can be no OpenCore files, so the first row reads "missing" twice. An EFI
    // partition that was found is kept whatever the layout, and an unknown layout settles nothing,
    // so there the unknowns remain.
    const Case cases[] = {
        {"no partition map or MBR", USBEvidence::Missing, USBEvidence::Unknown, USBEvidence::Unknown,
         "Partition layout (GPT): missing · EFI partition: missing", "OpenCore files on the EFI: missing."},
        {"MBR with an EFI partition", USBEvidence::Missing, USBEvidence::Found, USBEvidence::Unknown,
         "Partition layout (GPT): missing · EFI partition: found", "OpenCore files on the EFI: unknown."},
        {"layout unread", USBEvidence::Unknown, USBEvidence::Unknown, USBEvidence::Unknown,
         "Partition layout (GPT): unknown · EFI partition: unknown", "OpenCore files on the EFI: unknown."},
        {"GUID without EFI", USBEvidence::Found, USBEvidence::Missing, USBEvidence::Missing,
         "Partition layout (GPT): found · EFI partition: missing", "OpenCore files on the EFI: missing."},
        {"GUID, EFI not mounted", USBEvidence::Found, USBEvidence::Found, USBEvidence::Unknown,
         "Partition layout (GPT): found · EFI partition: found", "OpenCore files on the EFI: unknown."},
    };
    USBPanelConfig config = panelConfig();
    // Without this the second line would be about the installer files, and the check at index 1
    // would read the wrong entry.
    config.needsOpenCore = true;
    for (const Case &c : cases) {
        // The trace adds the case name to each failure inside the loop body, so the checks need
        // not repeat it.
        SCOPED_TRACE(c.name);
        RecoveryUSBReport report = usbDrive(QStringLiteral("disk4"), QStringLiteral("Cruzer Blade"));
        report.gptLayout = c.layout;
        report.efiPartition = c.efi;
        report.openCoreFiles = c.openCore;
        const QList<DetailLine> lines = technicalDetails(report, std::nullopt, config);
        // Both entries are read by index below, so their presence is asserted first. A failed
        // assertion leaves the whole test, and the remaining cases do not run.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.at(0).text.toStdString(), c.layoutLine);
        // Only the start is compared, since an unknown reading is followed by a sentence
        // explaining why.
        EXPECT_TRUE(lines.at(1).text.startsWith(QString::fromUtf8(c.openCoreLine))) << lines.at(1).text.toStdString();
    }
}

TEST(RecoveryKitWording, ConfirmationTexts)
{
    testing::LocaleScope locale(testing::americanEnglish());
    // This one request is changed step by step down to the end of the test. Each check relies on
    // the fields set before it, so a block moved or removed changes what the later ones see.
    PendingKitCopy request = kitRequest(false);
    // The date becomes the last part of the folder name. It is written year first, 2026-03-01,
    // even under the American English locale set above.
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 30));
    EXPECT_EQ(confirmTitle(request), QStringLiteral("Add a recovery kit to “Tessary”?"));
    EXPECT_EQ(confirmFolder(request, now),
              QStringLiteral("Tessary adds one new folder, “Tessary Recovery Kit – MacBookPro11,3 – macOS Sequoia – "
                             "2026-03-01”."));
    EXPECT_EQ(confirmButtonTitle(request), QStringLiteral("Add Recovery Kit"));
    // The flag changes three texts together: title, button, and a closing sentence that the
    // earlier folder is kept.
    request.fresh = true;
    EXPECT_EQ(confirmTitle(request), QStringLiteral("Add a fresh recovery kit to “Tessary”?"));
    EXPECT_TRUE(confirmFolder(request, now).endsWith("”. Your earlier kit folder stays as it is."));
    // The copy numbers a name the volume already holds; the sentence names the folder it makes.
    const QString today = QStringLiteral("Tessary Recovery Kit – MacBookPro11,3 – macOS Sequoia – 2026-03-01");
    // The plain name and the one ending in " 2" are both taken, so the first free number is 3. The
    // sentence has to count the way the copy does, or it would promise a folder other than the one
    // made.
    request.takenFolderNames = {today, today + QStringLiteral(" 2")};
    EXPECT_EQ(confirmFolder(request, now), QStringLiteral("Tessary adds one new folder, “") + today
                                               + QStringLiteral(" 3”. Your earlier kit folder stays as it is."));
    EXPECT_EQ(confirmButtonTitle(request), QStringLiteral("Add Fresh Kit"));

    // Identifier and text are joined, so one comparison covers which bullets appear, their order
    // and their wording.
    const auto bullets = [](const PendingKitCopy &copy) {
        QStringList found;
        for (const DetailLine &line : confirmBullets(copy))
            found << line.id + QStringLiteral(": ") + line.text;
        return found;
    };
    // An installer that could not be read is handled like a missing one: both get the warning that
    // making an installer later erases the USB and the new kit with it.
    for (const USBInstallerFinding &installer : {USBInstallerFinding::missing(), USBInstallerFinding::unreadable()}) {
        request.summary.installer = installer;
        request.summary.openCore = USBOpenCoreFinding::notNeeded();
        EXPECT_EQ(
            bullets(request),
            (QStringList{"kit-confirm-unchanged: Other files on this USB aren’t changed.",
                         "kit-confirm-erase-warning: No macOS installer is on this USB yet. If you’ll make one "
                         "with Apple’s createinstallmedia, do that first: it erases the whole USB, including this "
                         "kit."}));
    }
    // The installer finding is still the unreadable one from the last turn of the loop, so the
    // warning stays. When OpenCore may be needed, it names OCLP's own installer tool in place of
    // createinstallmedia.
    request.summary.openCore = USBOpenCoreFinding::unknown(std::nullopt);
    EXPECT_TRUE(bullets(request).last().contains("OCLP’s Create macOS Installer"));
    // Any macOS installer on the drive ends the erase warning, even one of the wrong version. The
    // first argument is what was found, so the bullet names Sonoma as unchanged, not Sequoia.
    request.summary.installer = USBInstallerFinding::mismatch(QStringLiteral("Sonoma"), QStringLiteral("Sequoia"));
    request.context.offer = offerOfVersion(QStringLiteral("2.4.1"));
    EXPECT_EQ(bullets(request),
              (QStringList{"kit-confirm-unchanged: The macOS Sonoma installer and the EFI partition aren’t changed.",
                           "kit-confirm-oclp: Not included: the verified OCLP installer package. Download it first if "
                           "you want it on the USB."}));
    // An empty record is enough: its presence turns the bullet to "Included", and the version in
    // the text comes from the offer.
    request.context.patcher = PatcherDownloadRecord{};
    EXPECT_EQ(bullets(request).last(),
              QStringLiteral("kit-confirm-oclp: Included: the verified OCLP 2.4.1 installer package."));
    // Without an offer there is no package bullet, although the record is still set, which leaves
    // just the bullet on unchanged files.
    request.context.offer.reset();
    EXPECT_EQ(bullets(request).size(), 1);

    EXPECT_EQ(confirmDetails(request).size(), 4);
    EXPECT_EQ(confirmDetails(request).first(),
              QStringLiteral("The kit is for MacBookPro11,3 → macOS Sequoia, made on this preparation Mac."));
    // The space line shrinks to what is known: with no figure for free space it states the need
    // and stops there.
    request.requiredBytes = 2'000'000'000;
    request.selection.availableBytes.reset();
    EXPECT_EQ(confirmDetails(request).at(1), QStringLiteral("Needs about ") + Formats::bytes(2'000'000'000) + " free.");
    request.selection.availableBytes = 31'000'000'000;
    EXPECT_EQ(confirmDetails(request).at(1), QStringLiteral("Needs about ") + Formats::bytes(2'000'000'000) + " free; "
                                                 + Formats::bytes(31'000'000'000) + " is available.");
    EXPECT_EQ(confirmShortfall(request), std::nullopt);
    // The comparison is strict: 2'000'000'000 free for 2'000'000'000 needed is not a shortfall,
    // and one byte less is.
    request.selection.availableBytes = 2'000'000'000;
    EXPECT_EQ(confirmShortfall(request), std::nullopt) << "exactly the figure is enough";
    // Sizes that differ read differently, to the byte where rounding would make them one.
    const QLocale system = QLocale::system();
    // One byte short, both figures would round to the same size, and the text would say that 2 GB
    // is not enough for 2 GB. They are written as exact byte counts instead, grouped by the system
    // locale as the expected text is. The detail line follows the same rule.
    request.selection.availableBytes = 1'999'999'999;
    EXPECT_EQ(confirmShortfall(request), QStringLiteral("“") + request.selection.volumeName + "” has "
                                             + system.toString(1'999'999'999LL) + " bytes free, and this copy needs "
                                             + system.toString(2'000'000'000LL)
                                             + " bytes. Free up space on it and check the USB again, or save the kit "
                                               "to a folder instead.");
    EXPECT_EQ(confirmDetails(request).at(1), "Needs about " + system.toString(2'000'000'000LL) + " bytes free; "
                                                 + system.toString(1'999'999'999LL) + " bytes is available.");
    // 700 MB and 2 GB already differ when rounded, so the short form returns.
    request.selection.availableBytes = 700'000'000;
    EXPECT_TRUE(confirmShortfall(request)->startsWith(QStringLiteral("“") + request.selection.volumeName + "” has "
                                                      + Formats::bytes(700'000'000) + " free, and this copy needs "
                                                      + Formats::bytes(2'000'000'000) + "."));
    // Without a required size a known figure is not judged, even the 700'000'000 left from the
    // step above.
    request.requiredBytes.reset();
    EXPECT_EQ(confirmShortfall(request), std::nullopt) << "no figure, nothing to compare";
    // Free space that was never read refuses the copy, whatever it needs.
    request.selection.availableBytes.reset();
    // The required size is missing here as well, so this refusal comes from the unread free space
    // alone. That makes the two unknowns unequal: an unknown need lets the copy go on, unknown
    // free space stops it.
    EXPECT_EQ(confirmShortfall(request), QStringLiteral("Tessary couldn’t read how much space “")
                                             + request.selection.volumeName
                                             + "” has free, so this copy would be refused. Reconnect the USB and "
                                               "check it again, or save the kit to a folder instead.");
}

} // namespace
} // namespace corbelan
