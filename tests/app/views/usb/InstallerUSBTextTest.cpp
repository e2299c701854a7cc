/*
 * Checks the sentences, row marks and small choices behind the USB sheet by calling
 * InstallerUSBText on plain values, without building a widget. Most expectations are whole
 * sentences, so rewording a line means changing it here as well. Several functions return an
 * optional, where empty means that there is nothing to show, which differs from an empty string.
 * Small helpers build the guides, kit reports and installers, and the tables walk them through
 * stages, kit states and evidence.
 */
#include "views/usb/InstallerUSBText.h"
#include "app/views/usb/UsbTesting.h"
#include "views/common/Formats.h"

namespace corbelan::testing {
namespace {

using Stage = InstallerUSBGuide::Stage;
using Phase = InstallerUSBPhase;
using State = StepBadge::State;
// One letter per row keeps the tables below readable. A list follows the order of the phase rows:
// D, C, U, U, U, U, U means that prepare is done, erase is current and the other five are still to
// come.
constexpr State D = State::Done;
constexpr State C = State::Current;
constexpr State U = State::Upcoming;

// The defaults describe a creation in which Apple's tool has said nothing yet: Preparing, no
// percent and no reported phase. The target stays empty, so status lines fall back to “the USB” in
// place of a volume name.
InstallerUSBGuide guideAt(Stage stage, Phase phase = Phase::Preparing, std::optional<int> percent = std::nullopt,
                          QSet<Phase> reported = {}, bool includeKit = true)
{
    InstallerUSBGuide guide;
    guide.stage = stage;
    guide.includeKit = includeKit;
    guide.progress.phase = phase;
    guide.progress.percent = percent;
    // These are the phases that the log has named so far. They are kept apart from the current
    // phase because a row counts as done during creation only if its phase was reported.
    guide.progress.reportedPhases = std::move(reported);
    return guide;
}

TEST(InstallerUSBText, PhaseRowsHaveTheKitRowOnlyWithTheKit)
{
    QStringList withKit;
    for (const InstallerUSBText::PhaseRow &row : InstallerUSBText::phases(true))
        withKit << row.id;
    // The order matters beyond this test: phaseStates gives its marks by position, so moving an id
    // here shifts the meaning of each list in the table below.
    EXPECT_EQ(withKit, QStringList({"prepare", "erase", "copy", "finish", "check", "kit", "ready"}));
    // Seven rows less the kit one. Ready has to remain the last row in both forms.
    EXPECT_EQ(InstallerUSBText::phases(false).size(), 6);
    EXPECT_EQ(InstallerUSBText::phases(false).last().title, QStringLiteral("Ready"));
}

// The marks of the phase rows, the row percent, the bar and the status line for the stages and
// Apple's phases the sheet draws.
TEST(InstallerUSBText, ProgressByStageAndPhase)
{
    // The row percent and the bar are separate because they can differ. Formatting at 30 shows 30%
    // on its row but no bar, and erasing at 100 shows Finishing… on its row while the bar value is
    // 100.
    struct Case
    {
        const char *name;
        InstallerUSBGuide guide;
        QList<State> states;
        std::optional<QString> percentOnCurrent;
        std::optional<int> bar;
        QString status;
    };
    // Shared by the copying cases without a percent and at 100. Unlike erasing, copying keeps its
    // sentence at 100 and does not switch to one about waiting.
    const QString copying = QStringLiteral("Copying macOS to the USB. This is the longest part, often 10–20 minutes. "
                                           "Apple’s percentage may update in jumps.");
    // During Creating, marks follow the reported phases: with Copying and Finishing reported,
    // erase stays upcoming although two later rows have moved on. From Verifying on, the first
    // four rows are done even with nothing reported. Formatting shares the erase row, and
    // Phase::Done keeps the finish row current until the stage changes. Without the kit row,
    // AddingKit marks the check row as current.
    const QList<Case> cases = {
        {"authorizing",
         guideAt(Stage::Authorizing),
         {C, U, U, U, U, U, U},
         std::nullopt,
         std::nullopt,
         QStringLiteral("Nothing is erased until you approve.")},
        {"creating before Apple's tool speaks",
         guideAt(Stage::Creating),
         {C, U, U, U, U, U, U},
         std::nullopt,
         std::nullopt,
         QStringLiteral("Safety checks passed. Starting Apple’s installer tool…")},
        // A phase the log never named stays pending after a later one began.
        {"copying, only copying reported",
         guideAt(Stage::Creating, Phase::Copying, std::nullopt, {Phase::Copying}),
         {D, U, C, U, U, U, U},
         std::nullopt,
         std::nullopt,
         copying},
        {"erasing at 45",
         guideAt(Stage::Creating, Phase::Erasing, 45, {Phase::Erasing}),
         {D, C, U, U, U, U, U},
         QStringLiteral("45%"),
         45,
         QStringLiteral("Erasing “the USB”…")},
        {"erasing at 100",
         guideAt(Stage::Creating, Phase::Erasing, 100, {Phase::Erasing}),
         {D, C, U, U, U, U, U},
         QStringLiteral("Finishing…"),
         100,
         QStringLiteral("Apple reported erase at 100%. Still waiting for macOS to finish this step.")},
        {"copying at 100",
         guideAt(Stage::Creating, Phase::Copying, 100, {Phase::Erasing, Phase::Copying}),
         {D, D, C, U, U, U, U},
         QStringLiteral("Finishing…"),
         100,
         copying},
        {"formatting with a percent",
         guideAt(Stage::Creating, Phase::Formatting, 30, {Phase::Formatting}),
         {D, C, U, U, U, U, U},
         QStringLiteral("30%"),
         std::nullopt,
         QStringLiteral("Preparing the selected physical USB with GUID Partition Map and EFI…")},
        {"finishing",
         guideAt(Stage::Creating, Phase::Finishing, 80, {Phase::Copying, Phase::Finishing}),
         {D, U, D, C, U, U, U},
         std::nullopt,
         std::nullopt,
         QStringLiteral("Making the USB startable…")},
        {"done",
         guideAt(Stage::Creating, Phase::Done),
         {D, U, U, C, U, U, U},
         std::nullopt,
         std::nullopt,
         QStringLiteral("Finishing…")},
        {"verifying",
         guideAt(Stage::Verifying),
         {D, D, D, D, C, U, U},
         std::nullopt,
         std::nullopt,
         QStringLiteral("Reading back the physical USB’s GUID map, EFI partition and matching installer files.")},
        {"adding the kit",
         guideAt(Stage::AddingKit),
         {D, D, D, D, D, C, U},
         std::nullopt,
         std::nullopt,
         QStringLiteral("Copying the recovery kit, then checking every file.")},
        {"adding without the kit row",
         guideAt(Stage::AddingKit, Phase::Done, std::nullopt, {}, false),
         {D, D, D, D, C, U},
         std::nullopt,
         std::nullopt,
         QStringLiteral("Copying the recovery kit, then checking every file.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<State> states = InstallerUSBText::phaseStates(c.guide);
        EXPECT_EQ(states, c.states);
        // Each case has exactly one current row, so the first match is the right one. Without one,
        // indexOf would give -1 and the percent check would ask about a row that does not exist.
        const qsizetype current = states.indexOf(State::Current);
        // A finishing phase at 80 percent gives no row text and no bar, so a percent in the guide
        // is not enough: the phase has to be one that shows it.
        EXPECT_EQ(InstallerUSBText::rowPercent(c.guide, current, State::Current), c.percentOnCurrent);
        EXPECT_EQ(InstallerUSBText::barPercent(c.guide), c.bar);
        EXPECT_EQ(InstallerUSBText::statusText(c.guide), c.status);
    }

    InstallerUSBGuide named = guideAt(Stage::Creating, Phase::Erasing, 45);
    // The target has to be filled in before its volume name can be set. With a name present, the
    // same erase at 45 percent names the volume in place of “the USB”.
    named.target = InstallerUSBTarget{};
    named.target->volumeName = QStringLiteral("MyVolume");
    EXPECT_EQ(InstallerUSBText::statusText(named), QStringLiteral("Erasing “MyVolume”…"));
    // The visible mark is not spoken, so the label carries the state in words for the current row.
    // An upcoming row keeps its bare title.
    EXPECT_EQ(InstallerUSBText::phaseAccessibleLabel(QStringLiteral("Copying macOS"), State::Current),
              QStringLiteral("Copying macOS, in progress"));
    EXPECT_EQ(InstallerUSBText::phaseAccessibleLabel(QStringLiteral("Ready"), State::Upcoming),
              QStringLiteral("Ready"));
}

TEST(InstallerUSBText, ChooserLines)
{
    AppleInstallerUSBCommand::Choice choice;
    choice.diskID = QStringLiteral("disk4");
    choice.displayName = QStringLiteral("Untitled");
    choice.diskBytes = 32'000'000'000;
    choice.deviceName = QStringLiteral("SanDisk Ultra");
    // 32'000'000'000 bytes read as 32 GB, since the size is counted in decimal units.
    EXPECT_EQ(InstallerUSBText::driveTitle(choice), QStringLiteral("Untitled · 32 GB"));
    EXPECT_EQ(InstallerUSBText::driveDetail(choice), QStringLiteral("SanDisk Ultra · disk4"));
    // The detail joins just the parts that are there. With a device name and no file system it
    // ends in the disk ID; with a file system and no device name it starts with the disk ID, and
    // no stray separator is left on either side.
    choice.deviceName.clear();
    choice.fileSystem = QStringLiteral("ExFAT");
    EXPECT_EQ(InstallerUSBText::driveDetail(choice), QStringLiteral("disk4 · ExFAT"));
    // A drive with no other volumes gives no line at all, not a heading with nothing after it.
    EXPECT_EQ(InstallerUSBText::otherVolumes(choice), std::nullopt);
    choice.otherVolumes = {QStringLiteral("EFI"), QStringLiteral("Data")};
    EXPECT_EQ(InstallerUSBText::otherVolumes(choice), QStringLiteral("Also on this drive: EFI, Data"));
    // The bundle name loses its .app ending, while the volume name stays in quotes.
    EXPECT_EQ(InstallerUSBText::reuseTitle(choice, QStringLiteral("Install macOS Sequoia.app")),
              QStringLiteral("“Untitled” already has Install macOS Sequoia"));

    RecoveryUSBReport report = usbDrive();
    // No report means that the drive was not examined, so nothing is said about its contents. That
    // differs from Unknown evidence, which does get a line.
    EXPECT_EQ(InstallerUSBText::driveInstaller(std::nullopt), std::nullopt);
    EXPECT_EQ(InstallerUSBText::driveInstaller(report), QStringLiteral("Contains: macOS Sequoia installer"));
    // A known installer name wins over the evidence. With the name gone, installerFiles decides
    // the line, and Found then admits that the version is unknown.
    report.installerName.reset();
    const QList<std::pair<USBEvidence, QString>> evidence = {
        {USBEvidence::Missing, QStringLiteral("No installer found")},
        {USBEvidence::Unknown, QStringLiteral("Contents unknown")},
        {USBEvidence::Found, QStringLiteral("Installer version unknown")}};
    for (const auto &[files, line] : evidence) {
        report.installerFiles = files;
        EXPECT_EQ(InstallerUSBText::driveInstaller(report), line);
    }

    // Forty entries are counted, though only six names are listed.
    InstallerUSBGuide::Contents many{{"a", "b", "c", "d", "e", "f"}, 40};
    // The second value says whether the sentence rests on a real listing. It is true here and
    // false below, where the sentence comes from the scan report.
    EXPECT_EQ(InstallerUSBText::contentsLine(many, std::nullopt),
              (InstallerUSBText::ContentsLine{
                  QStringLiteral("It holds 40 items. Back up anything you need before continuing."), true}));
    // A default Contents has no names and a count of zero. It is a listing that found nothing, so
    // it reads as empty; a missing listing must not, as the last check shows.
    EXPECT_EQ(InstallerUSBText::contentsLine(InstallerUSBGuide::Contents{}, std::nullopt).text,
              QStringLiteral("It looks empty right now."));
    // Set again so that this part does not depend on which evidence the loop above ended with.
    // With no listing, the report's finding is used instead.
    report.installerFiles = USBEvidence::Found;
    EXPECT_FALSE(InstallerUSBText::contentsLine(std::nullopt, report).listed);
    EXPECT_TRUE(
        InstallerUSBText::contentsLine(std::nullopt, report).text.startsWith(QStringLiteral("Installer detected.")));
    // With neither a listing nor a report, the line warns that there may be other files and does
    // not claim that the drive is empty.
    EXPECT_EQ(InstallerUSBText::contentsLine(std::nullopt, std::nullopt).text,
              QStringLiteral("The full contents listing is unavailable. Other files may be on this drive."));
}

TEST(InstallerUSBText, PackageDownloadLineFollowsOnlyTheOffersVersion)
{
    PatcherDownloadOffer offer;
    offer.version = QStringLiteral("2.4.1");
    // The expected sentence for two separate cases: a download that belongs to another version,
    // and no download at all.
    const QString notDownloaded =
        QStringLiteral("The package is not downloaded. Creating the macOS installer does not install OpenCore to EFI.");
    using DownloadState = PatcherDownloader::State;
    EXPECT_EQ(InstallerUSBText::packageDownloadFact(DownloadState::verifying(), offer.version, offer).id,
              QStringLiteral("usb-guide-oclp-verifying"));
    const Fact failed =
        InstallerUSBText::packageDownloadFact(DownloadState::failed(QStringLiteral("No space.")), offer.version, offer);
    // The downloader's message is passed on word for word, with a cautionary tone and an id of its
    // own for the sheet to find.
    EXPECT_EQ(failed, Fact(QStringLiteral("No space."), false, QStringLiteral("usb-guide-oclp-error"), Tone::Caution));
    // A total of 0 must still give a full sentence and not fail. The sizes go through
    // Formats::bytes on both sides, so the test holds the sentence and not the way sizes are
    // written.
    EXPECT_EQ(
        InstallerUSBText::packageDownloadFact(DownloadState::downloading(1'000'000, 0), offer.version, offer).text,
        QStringLiteral("Downloading ") + Formats::bytes(1'000'000) + QStringLiteral(" of ") + Formats::bytes(0)
            + QStringLiteral("…"));
    // Another version's download says nothing about this offer.
    EXPECT_EQ(InstallerUSBText::packageDownloadFact(DownloadState::verifying(), QStringLiteral("2.3.0"), offer).text,
              notDownloaded);
    EXPECT_EQ(InstallerUSBText::packageDownloadFact(DownloadState(), std::nullopt, offer).text, notDownloaded);
}

// The count of checked files matters for a verified kit, where 3 becomes “3 files checked”.
RecoveryKitFolderReport kitReport(RecoveryKitState state, int checked)
{
    RecoveryKitFolderReport report;
    report.state = state;
    report.checkedFiles = checked;
    return report;
}

TEST(InstallerUSBText, KitAndOpenCoreRows)
{
    using Kit = InstallerUSBGuide::KitState;
    // OpenCore defaults to not needed, so the kit cases can leave it out. The OpenCore checks
    // further down do the reverse and pass a kit that is not present.
    const auto summaryWith = [](USBKitFinding kit, USBOpenCoreFinding openCore = USBOpenCoreFinding::notNeeded()) {
        RecoveryUSBSummary summary;
        summary.kit = std::move(kit);
        summary.openCore = std::move(openCore);
        return summary;
    };
    // The summary is optional because the guide may know that the kit was added before, or
    // without, a scan that can confirm it.
    struct Case
    {
        Kit kit;
        std::optional<RecoveryUSBSummary> summary;
        QString value;
        QString detail;
        Tone tone;
    };
    // Once the kit is added, the scan's finding decides the row. Incomplete has two meanings: if
    // the kit's own files are verified, the OCLP package is at fault, otherwise required files are
    // missing. No summary reads the same as an unverified one, so a copy is never called verified
    // without proof. A failure shows its own reason as the detail.
    const QList<Case> cases = {
        {Kit::notRequested(), std::nullopt, QStringLiteral("Not included"), {}, Tone::Neutral},
        {Kit::copying(), std::nullopt, QStringLiteral("Adding…"), {}, Tone::Info},
        {Kit::added(), summaryWith(USBKitFinding::verified(kitReport(RecoveryKitState::Verified, 3))),
         QStringLiteral("Verified"), QStringLiteral("3 files checked"), Tone::Positive},
        {Kit::added(), summaryWith(USBKitFinding::incomplete(kitReport(RecoveryKitState::Verified, 3))),
         QStringLiteral("Incomplete"), QStringLiteral("Files verified · OCLP package missing or not verified"),
         Tone::Caution},
        {Kit::added(), summaryWith(USBKitFinding::incomplete(kitReport(RecoveryKitState::Incomplete, 1))),
         QStringLiteral("Incomplete"), QStringLiteral("Required files missing"), Tone::Caution},
        {Kit::added(), summaryWith(USBKitFinding::unverified(kitReport(RecoveryKitState::Unverified, 0))),
         QStringLiteral("Copied"), QStringLiteral("Not verified"), Tone::Info},
        {Kit::added(), std::nullopt, QStringLiteral("Copied"), QStringLiteral("Not verified"), Tone::Info},
        {Kit::failed(QStringLiteral("The drive is full.")), std::nullopt, QStringLiteral("Failed"),
         QStringLiteral("The drive is full."), Tone::Critical},
    };
    for (const Case &c : cases) {
        const InstallerUSBText::StatusRow row = InstallerUSBText::kitRow(c.kit, c.summary);
        // Compares the whole row, so the id and the title must stay the same in each state while
        // value, detail and tone change.
        EXPECT_EQ(row, (InstallerUSBText::StatusRow{QStringLiteral("usb-guide-row-kit"), QStringLiteral("Recovery kit"),
                                                    c.value, c.detail, c.tone}))
            << c.value.toStdString();
    }

    // Joins value and detail so that one string checks both. An empty detail leaves the separator
    // at the end, as in “Unknown | ”. An empty argument stands for having no summary at all.
    const auto openCore = [&](std::optional<USBOpenCoreFinding> finding) {
        const InstallerUSBText::StatusRow row = InstallerUSBText::openCoreRow(
            finding ? std::optional(summaryWith(USBKitFinding::notPresent(), *finding)) : std::nullopt);
        return row.value + QStringLiteral(" | ") + row.detail;
    };
    EXPECT_EQ(openCore(USBOpenCoreFinding::builtForAnotherMac(QStringLiteral("MacPro5,1"))),
              QStringLiteral("Wrong Mac | Built for MacPro5,1 · rebuild in OCLP for the destination"));
    EXPECT_EQ(openCore(USBOpenCoreFinding::missing(true)), QStringLiteral("Not found | USB EFI"));
    EXPECT_EQ(openCore(USBOpenCoreFinding::found()), QStringLiteral("Files found | USB EFI · startup not tested"));
    // An unknown finding without a reason and a missing summary must look the same to the user.
    EXPECT_EQ(openCore(USBOpenCoreFinding::unknown(std::nullopt)), QStringLiteral("Unknown | "));
    EXPECT_EQ(openCore(std::nullopt), QStringLiteral("Unknown | "));

    // The decision rests on the wording of the failure message, so rewording such a message
    // elsewhere can bring the retry back. Letter case is ignored, as “Drive Changed” shows. A full
    // drive may be retried; a changed drive, a changed layout or doubt about which drive is meant
    // may not.
    EXPECT_TRUE(InstallerUSBText::offersKitRetry(QStringLiteral("The copy stopped: the drive is full.")));
    EXPECT_FALSE(InstallerUSBText::offersKitRetry(QStringLiteral("The Drive Changed during the copy.")));
    EXPECT_FALSE(InstallerUSBText::offersKitRetry(QStringLiteral("Its partition layout changed.")));
    EXPECT_FALSE(InstallerUSBText::offersKitRetry(QStringLiteral("Tessary couldn’t tell which drive to use.")));
}

TEST(InstallerUSBText, ResultSummaryNeedsTheSameDiskAndSize)
{
    InstallerUSBGuide guide;
    // The target release is needed for the last check, where the installer on the scanned drive is
    // compared with it.
    guide.config.targetName = QStringLiteral("Sequoia");
    const RecoveryUSBScan scan = usbScan({usbDrive()});
    EXPECT_FALSE(InstallerUSBText::resultSummary(guide, scan, {}).has_value());
    guide.target = InstallerUSBTarget{};
    guide.target->diskID = QStringLiteral("disk4");
    // The disk ID matches but the size is half of the scanned one. macOS can give the same disk ID
    // to another drive after a swap, so the ID alone must not tie the scan to the finished drive.
    guide.target->wholeDiskBytes = 16'000'000'000;
    EXPECT_FALSE(InstallerUSBText::resultSummary(guide, scan, {}).has_value());
    guide.target->wholeDiskBytes = 32'000'000'000;
    // ID and size now agree, so the missing scan is the sole reason for the empty result.
    EXPECT_FALSE(InstallerUSBText::resultSummary(guide, std::nullopt, {}).has_value());
    const std::optional<RecoveryUSBSummary> summary = InstallerUSBText::resultSummary(guide, scan, {});
    // Stops the test here if there is no summary, since the next line reads from it.
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->installer.kind, USBInstallerFinding::Kind::Matching);
}

TEST(InstallerUSBText, StepsNameTheDriveAndTarget)
{
    // The release name goes into the last step, where it has to match the name that the user sees
    // on the Mac's startup screen.
    EXPECT_EQ(InstallerUSBText::appleSteps(QStringLiteral("Sequoia")).last(),
              QStringLiteral("Choose “Install macOS Sequoia” and follow the steps."));
    // Without a volume name the step speaks of “your drive” and leaves no gap in the sentence.
    EXPECT_EQ(InstallerUSBText::terminalSteps(std::nullopt).at(2),
              QStringLiteral("Apple’s tool names the drive it will erase. Check it says “your drive”, then type Y."));
}

// All installers share one title, so the build letter is what identifies them in the sorted
// result.
AppleFullInstaller apple(const char *version, const char *build)
{
    AppleFullInstaller installer;
    installer.title = QStringLiteral("macOS");
    installer.version = QString::fromLatin1(version);
    installer.build = QString::fromLatin1(build);
    return installer;
}

TEST(InstallerUSBText, PageInstallerChoice)
{
    // Deliberately out of order: 13.6 has to be filtered out, 14.10 appears twice to test ties,
    // and 14.2.1 has three parts against two in the others.
    const QList<AppleFullInstaller> list = {apple("14.9", "A"), apple("13.6", "B"), apple("14.10", "C"),
                                            apple("14.10", "D"), apple("14.2.1", "E")};
    QStringList builds;
    for (const AppleFullInstaller &installer : InstallerUSBText::appleOffers(list, 14))
        builds << installer.build;
    // Newest first by numbers, 14.10 before 14.9; equal versions keep Apple's order.
    EXPECT_EQ(builds, QStringList({"C", "D", "A", "E"}));
    // A major version without offers gives an empty list and not the nearest older release.
    EXPECT_TRUE(InstallerUSBText::appleOffers(list, 15).isEmpty());

    // Has no version, so its major cannot be read. It stands first in the list below, which means
    // that the search for 14 has to pass over it and not take the first entry.
    LocalInstaller unknown;
    unknown.name = QStringLiteral("Install macOS");
    LocalInstaller first;
    first.name = QStringLiteral("Install macOS Sonoma");
    first.version = QStringLiteral("14.6");
    LocalInstaller second = first;
    // Has the same version as the first and differs only in name, so the next check shows that the
    // earlier entry wins a tie.
    second.name = QStringLiteral("Install macOS Sonoma copy");
    const QList<LocalInstaller> installers = {unknown, first, second};
    EXPECT_EQ(InstallerUSBText::localInstaller(installers, 14)->name, first.name);
    // Without a target only an installer whose major cannot be read matches.
    EXPECT_EQ(InstallerUSBText::localInstaller(installers, std::nullopt)->name, unknown.name);
    EXPECT_FALSE(InstallerUSBText::localInstaller(installers, 15).has_value());
}

} // namespace
} // namespace corbelan::testing
