/*
 * Checks the recovery area on three levels: the status text and tone drawn from a snapshot, the
 * lines and button titles beside them, and the built widgets. Each test fills a PreparationInputs
 * with helpers, wraps it in a PreparationState and passes that to static functions of
 * RecoveryArea, so a situation is described rather than produced by a real scan, download or copy.
 * Widget tests also pass a ProgramControls, whose recorded requests and models show what a press
 * led to. A state is built again after each change of the inputs, and a redraw replaces the widget
 * tree, so child widgets must be looked up again.
 */
#include "views/preparation/RecoveryArea.h"

#include "ControlsTesting.h"
#include "RecoveryTesting.h"
#include "app/design/DesignTesting.h"
#include "app/models/ModelTesting.h"

#include "design/Callout.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/Spinner.h"
#include "design/StatusChip.h"
#include "design/StatusGlyph.h"
#include "design/ThemedLabel.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corbelan {
namespace {

using namespace testing;
using Kind = KitOperation::Kind;

// One row of the table: a situation and the chip it must give. Text and tone stand apart because
// two functions compute them, and they can follow different rules for the same inputs.
struct ChipCase
{
    const char *name;
    // Chooses the route given to recoveryInputs. On the OpenCore route a kit without the patcher
    // is incomplete; on the Apple route the same kit is complete.
    bool openCore;
    // Runs on inputs that recoveryInputs has already filled, so a row sets only what it is about.
    // An empty body stands for the plain starting point.
    std::function<void(PreparationInputs &)> setup;
    const char *text;
    Tone tone;
};

// The remembered kit is Verified here, so includesPatcher alone decides whether it suffices for
// the route. Rows that need another kit state set savedLocalKit themselves.
void savedKit(PreparationInputs &in, bool includesPatcher)
{
    in.savedLocalKit = kitFolder(RecoveryKitState::Verified, includesPatcher);
}

// Fills both the scan and the list of destinations, so the stick holds a kit and could also
// receive one. The patcher is included unless a row says otherwise, so a Verified kit counts as
// complete on both routes by default.
void usbKit(PreparationInputs &in, RecoveryKitState state, bool includesPatcher = true)
{
    in.recoveryUSB = scanOf({driveWithKit(kitFolder(state, includesPatcher, QStringLiteral("/media/me/TESSARY/Kit")))});
    in.usbDestinations = {toolsVolume()};
}

// The rows pin an order of rules. A verified saved kit that suffices for the route answers first,
// even during a save. One that lacks the patcher yields to a verified USB kit and otherwise reads
// as incomplete. After these come the check of the remembered kit or the save job, then the kit on
// USB, and last whether a scan could look at all. Moving a rule changes the rows in which two
// sources compete.
TEST(RecoveryAreaChip, TextAndToneFollowTheFirstRuleThatApplies)
{
    const ChipCase cases[] = {
        {"nothing known", false, [](PreparationInputs &) {}, "Not checked", Tone::Neutral},
        {"scan without drives", false, [](PreparationInputs &in) { in.recoveryUSB = scanOf({}); }, "Not on USB",
         Tone::Neutral},
        {"drive without a kit destination", false,
         [](PreparationInputs &in) {
             // The drive has an installer but no kit, and this row names no destination. The row
             // at the end of the table adds a destination to the same drive and expects the same
             // answer, so the destination does not decide it.
             RecoveryUSBReport drive = installerDrive();
             drive.offlineKit = USBEvidence::Missing;
             in.recoveryUSB = scanOf({drive});
         },
         "Not on USB", Tone::Neutral},
        {"scan that could not read the drives", false,
         [](PreparationInputs &in) {
             // An empty drive list proves that no kit is there only if the drives could be read.
             // With a limitation set, the same empty list reads "Not checked" instead of "Not on
             // USB".
             in.recoveryUSB = scanOf({});
             in.recoveryUSB->limitation = QStringLiteral("External drives couldn’t be inspected.");
         },
         "Not checked", Tone::Neutral},
        // A kit on a stick without an installer (so without a kit destination) still speaks for itself.
        {"failed kit on a drive without an installer", false,
         [](PreparationInputs &in) {
             // Starts from a complete drive and takes away each sign of an installer, leaving the
             // failed kit as the only thing the drive can report.
             RecoveryUSBReport drive = driveWithKit(kitFolder(RecoveryKitState::FailedVerification, false));
             drive.gptLayout = USBEvidence::Missing;
             drive.installerFiles = USBEvidence::Missing;
             drive.installerName.reset();
             in.recoveryUSB = scanOf({drive});
         },
         "Verification failed", Tone::Critical},
        {"Apple route, saved kit without patcher", false, [](PreparationInputs &in) { savedKit(in, false); },
         "Saved locally", Tone::Positive},
        {"saved kit wins over a running save", false,
         [](PreparationInputs &in) {
             // On the Apple route this kit is already enough, so the job beside it must not
             // replace the verdict with "Copying".
             savedKit(in, false);
             in.kitOperation = kitJob(Kind::SaveToFolder);
         },
         "Saved locally", Tone::Positive},
        {"OpenCore, saved kit without patcher, USB kit verified", true,
         [](PreparationInputs &in) {
             // Alone, this saved kit would read "Local kit incomplete" in Caution. The USB kit is
             // verified and has the patcher by usbKit's default, so it takes over both text and
             // tone.
             savedKit(in, false);
             usbKit(in, RecoveryKitState::Verified);
         },
         "Verified on USB", Tone::Positive},
        {"OpenCore, saved kit without patcher", true, [](PreparationInputs &in) { savedKit(in, false); },
         "Local kit incomplete", Tone::Caution},
        // A kit without the patcher is incomplete also where this version reviewed no package.
        {"OpenCore without a reviewed package, saved kit without patcher", true,
         [](PreparationInputs &in) {
             withoutReviewedPackage(in);
             savedKit(in, false);
         },
         "Local kit incomplete", Tone::Caution},
        {"OpenCore without a reviewed package, finished save without patcher", true,
         [](PreparationInputs &in) {
             withoutReviewedPackage(in);
             // No remembered kit is set, so the job's own result is judged: a finished copy
             // without the patcher is Incomplete on OpenCore, while the Apple route calls the same
             // result "Verified".
             in.kitOperation = kitJob(Kind::SaveToFolder, copied(false));
         },
         "Incomplete", Tone::Caution},
        {"OpenCore without a reviewed package, USB kit without patcher", true,
         [](PreparationInputs &in) {
             withoutReviewedPackage(in);
             // The false matters: the kit on the stick is Verified, yet without the patcher it
             // reads "Incomplete" on this route.
             usbKit(in, RecoveryKitState::Verified, false);
         },
         "Incomplete", Tone::Caution},
        {"saved kit not verified goes on", false,
         [](PreparationInputs &in) {
             // Only a Verified saved kit answers for the area at this point. An Incomplete one is
             // passed over, and the scan without drives then gives "Not on USB", as if no kit were
             // remembered.
             in.savedLocalKit = kitFolder(RecoveryKitState::Incomplete, false);
             in.recoveryUSB = scanOf({});
         },
         "Not on USB", Tone::Neutral},
        {"checking the remembered kit", false, [](PreparationInputs &in) { in.checkingLocalKit = true; },
         "Checking local copy", Tone::Neutral},
        {"checking takes the tone of a failed USB kit", false,
         [](PreparationInputs &in) {
             // Text and tone part ways here: the running check supplies the words, while the tone
             // still comes from the failed USB kit. In the row before, with nothing found on USB,
             // the same words are Neutral.
             in.checkingLocalKit = true;
             usbKit(in, RecoveryKitState::FailedVerification);
         },
         "Checking local copy", Tone::Critical},
        // A save in progress has no verdict: a failed USB kit's tone would read as a failed save.
        {"running save beside a failed USB kit", false,
         [](PreparationInputs &in) {
             in.kitOperation = kitJob(Kind::SaveToFolder);
             usbKit(in, RecoveryKitState::FailedVerification);
         },
         "Copying", Tone::Neutral},
        {"running save beside a verified USB kit", false,
         [](PreparationInputs &in) {
             // The counterpart of the failed kit above: a verified stick must not colour a running
             // save Positive either, since that would look like a finished one.
             in.kitOperation = kitJob(Kind::SaveToFolder);
             usbKit(in, RecoveryKitState::Verified);
         },
         "Copying", Tone::Neutral},
        {"finished save", false,
         [](PreparationInputs &in) { in.kitOperation = kitJob(Kind::SaveToFolder, copied(false)); }, "Verified",
         Tone::Positive},
        {"finished save without patcher on OpenCore", true,
         [](PreparationInputs &in) { in.kitOperation = kitJob(Kind::SaveToFolder, copied(false)); }, "Incomplete",
         Tone::Caution},
        {"finished save that failed its later check", false,
         [](PreparationInputs &in) {
             // The job's folder is set so that the job and the remembered kit speak of the same
             // place. The later failed check then overrides the successful copy, which alone would
             // read "Verified".
             KitCopySuccess success = copied(false);
             success.folder = QStringLiteral("/home/me/Kits/Kit");
             in.kitOperation = kitJob(Kind::SaveToFolder, success);
             in.savedLocalKit = kitFolder(RecoveryKitState::FailedVerification, false);
         },
         "Check failed", Tone::Critical},
        {"failed save", false,
         [](PreparationInputs &in) {
             // The failure's message plays no part in the chip, which shows a fixed word; the
             // message belongs to the folder status further down.
             in.kitOperation = kitJob(Kind::SaveToFolder, kitFailure(RecoveryKitFailure::Kind::Failed, "x"));
         },
         "Failed", Tone::Critical},
        {"verification jobs are ignored", false,
         [](PreparationInputs &in) { in.kitOperation = kitJob(Kind::Verify, KitOperation::Verified{}); }, "Not checked",
         Tone::Neutral},
        {"USB kit verified", false, [](PreparationInputs &in) { usbKit(in, RecoveryKitState::Verified); }, "Verified",
         Tone::Positive},
        {"USB kit lacks the patcher", true,
         [](PreparationInputs &in) { usbKit(in, RecoveryKitState::Verified, false); }, "Incomplete", Tone::Caution},
        {"USB kit not checked yet", false, [](PreparationInputs &in) { usbKit(in, RecoveryKitState::Unverified); },
         "Not verified", Tone::Neutral},
        {"USB kit failed", false, [](PreparationInputs &in) { usbKit(in, RecoveryKitState::FailedVerification); },
         "Verification failed", Tone::Critical},
        {"USB kit unreadable", false, [](PreparationInputs &in) { usbKit(in, RecoveryKitState::Unreadable); },
         "Unknown", Tone::Neutral},
        {"kit destination without a kit", false,
         [](PreparationInputs &in) {
             // A volume that could take a kit is not a kit: the evidence says Missing, so the area
             // stays at "Not on USB".
             RecoveryUSBReport drive = installerDrive();
             drive.offlineKit = USBEvidence::Missing;
             in.recoveryUSB = scanOf({drive});
             in.usbDestinations = {toolsVolume()};
         },
         "Not on USB", Tone::Neutral},
    };
    // Each row gets new inputs, so nothing leaks from one to the next. EXPECT with the row's name
    // lets the remaining rows run after a mismatch and tells which one failed.
    for (const ChipCase &c : cases) {
        PreparationInputs in = recoveryInputs(c.openCore);
        c.setup(in);
        // Built only after setup has run, because the state is made from the inputs as they stand
        // at that moment.
        const PreparationState state(in);
        EXPECT_EQ(RecoveryArea::recoveryStatus(state), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(RecoveryArea::recoveryTone(state), c.tone) << c.name;
    }
}

// Walks one set of inputs through several stages, each building on the one before, so the order of
// the steps matters. The title and the line are asked at the same stages because they follow
// related but different conditions.
TEST(RecoveryAreaLines, SaveTitleAndIncompleteKitLine)
{
    PreparationInputs in = recoveryInputs(true);
    EXPECT_EQ(RecoveryArea::saveButtonTitle(PreparationState(in)), QStringLiteral("Save to Folder…"));
    // With no kit saved there is nothing to call incomplete, so the line is absent rather than
    // empty and the button offers a first save.
    EXPECT_FALSE(RecoveryArea::incompleteKitLine(PreparationState(in)));

    savedKit(in, false);
    const std::optional<Fact> download = RecoveryArea::incompleteKitLine(PreparationState(in));
    // Stops the test here if the line is absent, since the next checks read through the optional.
    ASSERT_TRUE(download);
    EXPECT_TRUE(download->text.contains(QStringLiteral("Download and verify it")));
    EXPECT_EQ(download->tone, Tone::Caution);

    // With the package already on disk, the missing step is no longer a download but a new save.
    // The line and the button title therefore change together.
    in.hasSavedPackage = true;
    EXPECT_TRUE(
        RecoveryArea::incompleteKitLine(PreparationState(in))->text.contains(QStringLiteral("Save an updated")));
    EXPECT_EQ(RecoveryArea::saveButtonTitle(PreparationState(in)), QStringLiteral("Save Updated Kit to Folder…"));
    // A kit in any state that lacks the patcher is offered the update.
    in.savedLocalKit = kitFolder(RecoveryKitState::Incomplete, false);
    EXPECT_EQ(RecoveryArea::saveButtonTitle(PreparationState(in)), QStringLiteral("Save Updated Kit to Folder…"));
    // The line needs a verified kit, the title does not. With the state Incomplete the line goes
    // away while the button still offers the update.
    EXPECT_FALSE(RecoveryArea::incompleteKitLine(PreparationState(in)));
    // Only a save into a folder is the button's own work.
    for (const Kind kind : {Kind::Verify, Kind::CopyToUSB}) {
        in.kitOperation = kitJob(kind);
        EXPECT_EQ(RecoveryArea::saveButtonTitle(PreparationState(in)), QStringLiteral("Save Updated Kit to Folder…"));
    }
    // A job without a result counts as running, and its title comes before the offer to update,
    // although the saved kit still lacks the patcher.
    in.kitOperation = kitJob(Kind::SaveToFolder);
    EXPECT_EQ(RecoveryArea::saveButtonTitle(PreparationState(in)), QStringLiteral("Saving…"));

    // The Apple route needs no patcher, so the same saved kit and package give neither the line
    // nor the update title.
    PreparationInputs apple = recoveryInputs(false);
    savedKit(apple, false);
    apple.hasSavedPackage = true;
    EXPECT_FALSE(RecoveryArea::incompleteKitLine(PreparationState(apple)));
    EXPECT_EQ(RecoveryArea::saveButtonTitle(PreparationState(apple)), QStringLiteral("Save to Folder…"));

    // A save just ended and not remembered speaks for the area as a remembered kit does.
    PreparationInputs justSaved = recoveryInputs(true);
    // savedLocalKit stays unset, so only the job's result can bring up the line. The copy with the
    // patcher that replaces it below must make the line disappear.
    justSaved.kitOperation = kitJob(Kind::SaveToFolder, copied(false));
    EXPECT_TRUE(RecoveryArea::incompleteKitLine(PreparationState(justSaved)));
    justSaved.kitOperation = kitJob(Kind::SaveToFolder, copied(true));
    EXPECT_FALSE(RecoveryArea::incompleteKitLine(PreparationState(justSaved)));
}

// The area drawn from a snapshot with the program's controls, and what the program asked of its
// dialogs (file choices, the file manager) after each press.
struct Area
{
    // Declared before widget so that it is destroyed after it: the drawn buttons act through these
    // controls and this view, which must outlive them.
    testing::ProgramControls program;
    std::unique_ptr<QWidget> widget;

    // Pointers obtained from an earlier draw dangle after this call, because the old tree is
    // deleted. Look the children up again each time.
    void draw(const PreparationInputs &in)
    {
        // Without this line the new area would be built while the old one still existed, since the
        // argument of reset is evaluated before the old widget is deleted. Both trees would then
        // share the same controls and view for a moment.
        widget.reset();
        widget.reset(RecoveryArea::recoveryWorkspace(PreparationState(in), program.controls, program.view));
    }
    // Requests pile up over presses and redraws and draw does not clear them, so a test can check
    // how many there were as well as their order.
    [[nodiscard]] const QStringList &asked() const { return program.program.asked; }
    // The program's own model, separate from the snapshot given to draw. A press changes the
    // model, while the snapshot changes only when a test edits it.
    [[nodiscard]] PreflightModel &preflight() { return program.program.preflight(); }
};

// Searches all levels below root, but not root itself. The result is null both when no child has
// the name and when the named child is of another type, so asking for QWidget tests mere presence.
template <typename T> T *child(QWidget &root, const char *name)
{
    return root.findChild<T *>(QString::fromLatin1(name));
}

// Draws the same saved kit twice, first during its check and then after it, and presses each
// control to see which part of the program it reaches.
TEST(RecoveryAreaWorkspace, SavedKitControlsAndTheirState)
{
    Area drawn;
    PreparationInputs in = recoveryInputs(true);
    savedKit(in, false);
    in.checkingLocalKit = true;
    in.exportedURL = QUrl::fromLocalFile(QStringLiteral("/home/me/Tessary-MacBookPro11_4-Sequoia.html"));
    in.kitError = QStringLiteral("Kit error");
    drawn.draw(in);
    QWidget *area = drawn.widget.get();

    auto *chip = child<StatusChip>(*area, "recovery-kit-state");
    ASSERT_TRUE(chip);
    // The incomplete saved kit outranks the check that is also under way, so the chip does not
    // read "Checking local copy".
    EXPECT_EQ(chip->title(), QStringLiteral("Local kit incomplete"));
    auto *open = child<NativeButton>(*area, "open-local-recovery-kit");
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->isEnabled()) << "disabled while the remembered kit is checked";
    EXPECT_TRUE(child<QWidget>(*area, "local-kit-contents"));
    EXPECT_TRUE(child<QLabel>(*area, "local-kit-checking"));
    // Compares only the first 36 characters, the fixed opening of the sentence, which ends in the
    // middle of "contain". The rest depends on whether a package is offered or saved.
    EXPECT_EQ(child<QLabel>(*area, "recovery-local-kit-incomplete")->text().left(36),
              QStringLiteral("Your saved folder kit does not conta"));
    EXPECT_EQ(child<QLabel>(*area, "planner-kit-error")->text(), QStringLiteral("Kit error"));
    EXPECT_FALSE(child<QWidget>(*area, "recovery-usb-separate-state")) << "no drives scanned";

    // Each press reaches the program: the file manager, the package's save dialog, the patcher
    // section of the installation area, the kit's folder dialog.
    child<LinkButton>(*area, "reveal-export")->activate();
    child<NativeButton>(*area, "recovery-download-oclp")->activate();
    child<LinkButton>(*area, "recovery-get-patcher")->activate();
    // This link only navigates: it selects the installation area and leaves a jump target in the
    // view, without asking for any dialog.
    EXPECT_EQ(drawn.program.program.model().navigation().preparationArea(), PreparationArea::Installation);
    EXPECT_EQ(drawn.program.view.jumpTarget, QStringLiteral("patcher"));
    child<NativeButton>(*area, "planner-kit")->activate();
    // Four presses leave three requests, because the patcher link asks for nothing. The third, for
    // the kit's folder, is only counted; the first two are compared in the order of the presses.
    ASSERT_EQ(drawn.asked().size(), 3);
    EXPECT_EQ(drawn.asked().mid(0, 2),
              (QStringList{"/home/me/Tessary-MacBookPro11_4-Sequoia.html", "Save OpenCore Legacy Patcher"}));
    // "Kit error" was only part of the drawn snapshot. The model must still have none after the
    // save was pressed, or the press would have stopped at an error instead of asking for a
    // folder.
    EXPECT_EQ(drawn.preflight().kitError(), std::nullopt) << "the program's plan has a kit to save";

    in.checkingLocalKit = false;
    drawn.draw(in);
    // Makes sure that the model is idle before the press, so the true value afterwards is the work
    // of the button and not left over.
    ASSERT_FALSE(drawn.preflight().checkingLocalKit());
    child<NativeButton>(*drawn.widget, "open-local-recovery-kit")->activate();
    EXPECT_TRUE(drawn.preflight().checkingLocalKit()) << "the remembered kit is checked again before it opens";
}

// Goes through three draws: a download and a verification running, both over, and the package on
// disk. Buttons are disabled while work runs and offered again after a failure, and the download
// offers vanish once the package is there.
TEST(RecoveryAreaWorkspace, JobsDisableTheirButtons)
{
    Area drawn;
    PreparationInputs in = recoveryInputs(true);
    in.download = PatcherDownloader::State::downloading(5'000'000, 10'000'000);
    in.downloadVersion = QStringLiteral("2.4.1");
    // A verification is chosen on purpose: it disables the save button without changing its title,
    // which only a save into a folder does.
    in.kitOperation = kitJob(Kind::Verify);
    in.recoveryUSB = scanOf({});
    drawn.draw(in);
    QWidget *area = drawn.widget.get();

    auto *get = child<NativeButton>(*area, "recovery-download-oclp");
    EXPECT_EQ(get->title(), QStringLiteral("Downloading…"));
    EXPECT_FALSE(get->isEnabled());
    EXPECT_TRUE(child<QWidget>(*area, "patcher-progress"));
    auto *save = child<NativeButton>(*area, "planner-kit");
    EXPECT_EQ(save->title(), QStringLiteral("Save to Folder…")) << "a verification saves nothing";
    EXPECT_FALSE(save->isEnabled()) << "every kit job, a verification too, disables the save";
    // A verification job brings up the connected-USB panel.
    EXPECT_TRUE(child<QWidget>(*area, "usb-panel"));

    // A failed download must be repeatable, so the button returns with its normal title. The
    // widgets found above belong to the tree that the next draw deletes, which is why area is
    // assigned again.
    in.download = PatcherDownloader::State::failed(QStringLiteral("The download failed."));
    in.kitOperation.reset();
    drawn.draw(in);
    area = drawn.widget.get();
    EXPECT_EQ(child<NativeButton>(*area, "recovery-download-oclp")->title(), QStringLiteral("Get OCLP 2.4.1…"));
    EXPECT_FALSE(child<QWidget>(*area, "patcher-status")) << "the download lines show only while it runs";
    EXPECT_TRUE(child<NativeButton>(*area, "planner-kit")->isEnabled());

    in.hasSavedPackage = true;
    drawn.draw(in);
    area = drawn.widget.get();
    // With a saved package both ways to fetch the patcher are gone, the button as well as the link
    // to its section.
    EXPECT_FALSE(child<QWidget>(*area, "recovery-download-oclp"));
    EXPECT_FALSE(child<QWidget>(*area, "recovery-get-patcher"));
}

// Narrows one set of inputs in three draws: no reviewed package, then a saved kit without OCLP,
// then no compatibility result either. The button stays away from the start, while the wording and
// the releases link depend on why there is no package.
TEST(RecoveryAreaWorkspace, OpenCoreWithoutAnOfferShowsOnlyTheChipAndDetails)
{
    Area drawn;
    PreparationInputs in = recoveryInputs(true);
    withoutReviewedPackage(in);
    drawn.draw(in);
    // The download button needs a package to offer; the link to the patcher section does not and
    // stays.
    EXPECT_FALSE(child<QWidget>(*drawn.widget, "recovery-download-oclp"));
    EXPECT_TRUE(child<QWidget>(*drawn.widget, "recovery-get-patcher"));

    // A saved kit without OCLP while this version reviewed no package: the line beside the state
    // says why none is in it and where OCLP comes from; the kit stays incomplete.
    savedKit(in, false);
    drawn.draw(in);
    auto *line = child<QLabel>(*drawn.widget, "recovery-local-kit-incomplete");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QStringLiteral("Your saved folder kit does not contain OCLP. ")
                                + QString::fromUtf8(kNoReviewedPatcherPackage));
    EXPECT_TRUE(child<QWidget>(*drawn.widget, "recovery-oclp-releases"));
    // Having no package to offer does not excuse the kit: the area still needs attention, and the
    // chip agrees with it.
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Recovery), PreparationState::AreaState::NeedsAttention);
    EXPECT_EQ(RecoveryArea::recoveryStatus(PreparationState(in)), QStringLiteral("Local kit incomplete"));

    // No reviewed release covers the target: this version is not the reason, and no release page
    // is offered.
    in.assessment.compatibility.reset();
    drawn.draw(in);
    line = child<QLabel>(*drawn.widget, "recovery-local-kit-incomplete");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QStringLiteral("Your saved folder kit does not contain OCLP. No reviewed official OCLP "
                                           "download is available for this destination. Check compatibility before "
                                           "proceeding."));
    EXPECT_FALSE(child<QWidget>(*drawn.widget, "recovery-oclp-releases"));
}

// Whether the row shows its widget of this kind named `name` (both the spinner and the bar are
// made; one shows).
template <typename T> bool showsPart(QWidget &row, const char *name)
{
    // Spinner and bar share one object name, so the type picks the part. isHidden is used because
    // the row itself is never shown: isVisible would be false for both parts, while isHidden tells
    // which one was hidden on purpose.
    const T *part = child<T>(row, name);
    return part && !part->isHidden();
}

// Follows the status row of a folder save from start to end. The job is passed as an argument and
// is not put into the snapshot, so the snapshot adds only the remembered kit.
TEST(RecoveryAreaFolderStatus, RunningSavedAndFailed)
{
    testing::ProgramControls program;
    PreparationInputs in = recoveryInputs(false);
    const PreparationControls &controls = program.controls;
    PreparationViewState &view = program.view;

    KitOperation job = kitJob(Kind::SaveToFolder);
    std::unique_ptr<QWidget> status(RecoveryArea::folderKitStatus(job, PreparationState(in), controls, view));
    EXPECT_TRUE(showsPart<Spinner>(*status, "kit-folder-progress"));
    EXPECT_FALSE(showsPart<DeterminateProgress>(*status, "kit-folder-progress"));
    EXPECT_EQ(child<QLabel>(*status, "kit-folder-phase")->text(), QStringLiteral("Preparing the kit…"));

    job.progress.phase = RecoveryKitPhase::Copying;
    // Without a total no share can be computed, so the spinner stays even though copying has
    // begun.
    job.progress.totalBytes = 0;
    status.reset(RecoveryArea::folderKitStatus(job, PreparationState(in), controls, view));
    EXPECT_TRUE(showsPart<Spinner>(*status, "kit-folder-progress")) << "nothing to count yet";

    job.progress.doneBytes = 5'000'000;
    job.progress.totalBytes = 10'000'000;
    status.reset(RecoveryArea::folderKitStatus(job, PreparationState(in), controls, view));
    EXPECT_FALSE(showsPart<Spinner>(*status, "kit-folder-progress"));
    ASSERT_TRUE(showsPart<DeterminateProgress>(*status, "kit-folder-progress"));
    // 5,000,000 of 10,000,000 bytes is one half, so the bar stands at kSteps / 2; the label gives
    // the same amounts as 5 MB of 10 MB.
    EXPECT_EQ(child<DeterminateProgress>(*status, "kit-folder-progress")->value(), DeterminateProgress::kSteps / 2);
    EXPECT_EQ(child<QLabel>(*status, "kit-folder-phase")->text(), QStringLiteral("Copying files… 5 MB of 10 MB"));
    job.progress.phase = RecoveryKitPhase::Verifying;
    // The byte counts are still set from the copy, but this phase does not show them.
    EXPECT_EQ(RecoveryKitStatus::phaseText(job.progress), QStringLiteral("Verifying integrity…"));

    KitCopySuccess success = copied(false);
    success.folder = QStringLiteral("/home/me/Kits/Kit");
    // Zero is a valid count and must be printed as such, not left out or replaced by another text.
    success.checkedFiles = 0;
    status.reset(
        RecoveryArea::folderKitStatus(kitJob(Kind::SaveToFolder, success), PreparationState(in), controls, view));
    EXPECT_EQ(child<StatusChip>(*status, "planner-kit-saved")->title(), QStringLiteral("0 files verified"));
    child<NativeButton>(*status, "reveal-kit")->activate();
    EXPECT_EQ(program.program.asked, QStringList{"/home/me/Kits/Kit"}) << "the new folder in the file manager";
    // The remembered kit is already this folder: it opens from its own button.
    savedKit(in, false);
    status.reset(
        RecoveryArea::folderKitStatus(kitJob(Kind::SaveToFolder, success), PreparationState(in), controls, view));
    EXPECT_FALSE(child<QWidget>(*status, "reveal-kit"));

    // A cancelled save is no error and stays Neutral with an Info mark; running out of space is
    // Critical with a cross. The title is the same for both.
    const struct
    {
        RecoveryKitFailure::Kind kind;
        Tone tone;
        GlyphMark mark;
    } failures[] = {{RecoveryKitFailure::Kind::Cancelled, Tone::Neutral, GlyphMark::Info},
                    {RecoveryKitFailure::Kind::NoSpace, Tone::Critical, GlyphMark::Cross}};
    for (const auto &f : failures) {
        status.reset(RecoveryArea::folderKitStatus(kitJob(Kind::SaveToFolder, kitFailure(f.kind, "Not enough room.")),
                                                   PreparationState(in), controls, view));
        // The callout is the returned widget itself, so it is reached by a cast; a search among
        // children would pass over it.
        auto *callout = qobject_cast<Callout *>(status.get());
        ASSERT_TRUE(callout);
        EXPECT_EQ(callout->titleLabel()->objectName(), QStringLiteral("planner-kit-error"));
        EXPECT_EQ(callout->tone(), f.tone);
        EXPECT_EQ(callout->findChild<StatusGlyph *>()->mark(), f.mark);
        EXPECT_EQ(callout->titleLabel()->text(), QStringLiteral("The recovery kit wasn’t saved"));
    }
    // A Verified result in a save job is neither a copy nor a failure, so there is no row to show.
    // Callers must expect null.
    EXPECT_EQ(RecoveryArea::folderKitStatus(kitJob(Kind::SaveToFolder, KitOperation::Verified{}), PreparationState(in),
                                            controls, view),
              nullptr);
}

TEST(RecoveryAreaWorkspace, AJumpToTheUSBSectionScrollsItIntoView)
{
    testing::ProgramControls program;
    PreparationViewState &view = program.view;
    // Starts in another area, so the change to Recovery can only come from the jump.
    PreparationArea selected = PreparationArea::Backup;
    const PreparationState state(recoveryInputs(true));
    // Must come before the workspace is built: the jump leaves its target in view, and the area
    // built from that view then scrolls to it.
    state.jump(QStringLiteral("usb"), selected, view);
    EXPECT_EQ(selected, PreparationArea::Recovery);

    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    // A height of 160 is meant to be too small for the whole area, so reaching the USB section
    // takes real scrolling.
    scroll.resize(600, 160);
    // The scroll area takes ownership of the widget. It is declared after program and so destroyed
    // first, while the controls still exist.
    scroll.setWidget(RecoveryArea::recoveryWorkspace(state, program.controls, view));
    scroll.show();
    // Positions are settled only after the area has been shown and its pending events handled, so
    // the scroll bar is read after this call.
    testing::deliver();
    auto *usb = scroll.widget()->findChild<QWidget *>(QStringLiteral("recovery-usb-section"));
    ASSERT_TRUE(usb);
    EXPECT_GT(scroll.verticalScrollBar()->value(), 0);
    // Converts the section's corner to viewport coordinates, where 0 is the upper visible edge. A
    // value of the viewport's height or more would put the section below the visible part.
    const QPoint top = usb->mapTo(scroll.viewport(), QPoint(0, 0));
    EXPECT_LT(top.y(), scroll.viewport()->height());
}

} // namespace
} // namespace corbelan
