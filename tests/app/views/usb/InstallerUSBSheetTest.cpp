/*
 * Feeds an InstallerUSBSheet hand-made guides and checks what it draws and which controller
 * actions it asks for. A guide goes through readingsFor, which pairs it with a one-drive scan, and
 * the sheet takes those readings at construction or later through setReadings. Widgets are then
 * found by object name, so renaming one in the sheet breaks the lookups here. The callbacks from
 * Calls mostly count, and none of them changes the guide: a press leaves the stage as it was, and
 * a test moves the sheet on by editing the readings and setting them again.
 */
#include "views/usb/InstallerUSBSheet.h"
#include "app/models/PreflightTesting.h"
#include "app/views/usb/UsbTesting.h"
#include "design/DisclosureButton.h"
#include "design/NativeButton.h"
#include "design/NativeCheckbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace corbelan::testing {
namespace {

using Stage = InstallerUSBGuide::Stage;
using Outcome = InstallerUSBGuide::Outcome;

// Uses the same disk ID, names and size as the target built in sequoiaGuide, so the chooser and
// the later stages speak of one drive. Its 32'000'000'000 bytes are expected to read as 32 GB,
// counted in decimal units.
AppleInstallerUSBCommand::Choice choiceOn(const QString &diskID)
{
    AppleInstallerUSBCommand::Choice choice;
    choice.diskID = diskID;
    choice.displayName = QStringLiteral("Untitled");
    choice.mountPath = QStringLiteral("/Volumes/Untitled");
    choice.diskBytes = 32'000'000'000;
    choice.deviceName = QStringLiteral("SanDisk Ultra");
    return choice;
}

// A guide for Sequoia with one drive, picked and acknowledged.
InstallerUSBGuide sequoiaGuide(Stage stage = Stage::Choose)
{
    InstallerUSBGuide guide;
    guide.config.targetName = QStringLiteral("Sequoia");
    guide.config.host = QStringLiteral("this Mac");
    guide.choices = {choiceOn(QStringLiteral("disk4"))};
    // The selection is an index into choices, so 0 picks disk4. A test that empties the list has
    // to reset this too, or the index would point past the end.
    guide.selected = 0;
    guide.acknowledged = true;
    // With the kit off, no package requirement stands in the way of continuing. ChooserStates
    // turns it on to bring that requirement in.
    guide.includeKit = false;
    guide.stage = stage;
    InstallerUSBTarget target;
    target.diskID = QStringLiteral("disk4");
    target.volumeName = QStringLiteral("Untitled");
    target.mediaName = QStringLiteral("SanDisk Ultra");
    target.wholeDiskBytes = 32'000'000'000;
    // Choose and Checking keep the target empty, as the drive is still a selection there; from
    // Authorizing on the guide carries one. The frame test shows the difference: the subtitle
    // names the macOS release in the first two stages and the drive in the working and finished
    // ones.
    if (stage != Stage::Choose && stage != Stage::Checking)
        guide.target = target;
    return guide;
}

// Counts each controller call the sheet makes.
struct Calls
{
    int cancel = 0;
    int confirm = 0;
    int stop = 0;
    int retry = 0;
    int diagnostics = 0;
    int terminal = 0;
    // Keeps the values asked for and not just a count, so a test can tell a request to open the
    // log from one to close it.
    QList<bool> showLog;

    // The lambdas capture this, so the Calls object must stay in place and outlive the sheet that
    // holds them. The tests declare it before the sheet, which makes it the last of the two to be
    // destroyed.
    InstallerUSBSheetActions actions()
    {
        InstallerUSBSheetActions made;
        // Actions without a counter get a body that does nothing, so pressing their controls has
        // no effect and leaves no record.
        made.verifyRecoveryUSB = [](const std::optional<PatcherDownloadOffer> &) {};
        // The terminal counter follows the copying of the command. The openTerminal action below
        // is separate and counts nothing.
        made.copyInstallerUSBCommand = [this] { ++terminal; };
        made.cancelInstallerUSB = [this] { ++cancel; };
        made.confirmInstallerUSB = [this] { ++confirm; };
        made.stopInstallerUSB = [this] { ++stop; };
        made.restartInstallerUSBChoice = [] {};
        made.recheckInstallerUSB = [] {};
        made.addInstallerKit = [] {};
        made.retryInstallerKit = [this] { ++retry; };
        made.useExistingInstallerUSB = [] {};
        made.finishInstallerUSB = [](const std::optional<PatcherDownloadOffer> &) {};
        made.selectInstallerUSB = [](std::optional<qsizetype>) {};
        made.acknowledgeInstallerUSB = [](bool) {};
        made.setIncludeKit = [](bool) {};
        made.setIncludePatcher = [](bool) {};
        made.setShowInstallerLog = [this](bool on) { showLog << on; };
        made.openPatcher = [] {};
        made.getPatcher = [] {};
        made.openRecovery = [] {};
        made.openTerminal = [] {};
        made.copyDiagnostics = [this] { ++diagnostics; };
        return made;
    }
};

// The scan's single drive matches disk4, and its layout is one the Terminal shortcut accepts.
// Tests that need a worse layout, or no scan, change recoveryUSB afterwards; savingKit keeps its
// default until a test sets it.
InstallerUSBSheetReadings readingsFor(InstallerUSBGuide guide)
{
    InstallerUSBSheetReadings readings;
    readings.guide = std::move(guide);
    readings.recoveryUSB = usbScan({usbDrive()});
    return readings;
}

// The buttons below the content, the toolbar's left out.
QStringList footerButtons(const InstallerUSBSheet &sheet)
{
    // The content widget has to exist in each stage tested, because the loop asks it whether it is
    // an ancestor of each button.
    const QWidget *content = sheet.findChild<QWidget *>(QStringLiteral("usb-guide-content"));
    QStringList names;
    // Most sheets here are never shown, so isVisible would be false for each button; isVisibleTo
    // asks whether a button would appear if the sheet did. The names keep the order in which
    // findChildren walks the widgets, and the table compares them as ordered lists, so swapping
    // two footer buttons fails the test.
    for (const NativeButton *button : sheet.findChildren<NativeButton *>())
        if (button->isVisibleTo(&sheet) && !content->isAncestorOf(button)
            && button->objectName() != QStringLiteral("usb-guide-refresh"))
            names << button->objectName();
    return names;
}

// Title, subtitle, toolbar and footer for every stage and outcome.
TEST(InstallerUSBSheet, FrameByStageAndOutcome)
{
    // The outcome is separate from the stage and empty for the unfinished ones. An empty footer
    // list means that no button may be there, not that the check is skipped.
    struct Case
    {
        Stage stage;
        std::optional<Outcome> outcome;
        QString title;
        QString subtitle;
        bool toolbar;
        QStringList footer;
    };
    // The two subtitles differ by the volume name in front. Authorizing and Creating expect the
    // long one; Verifying, AddingKit and Finished expect the drive and its size alone.
    const QString full = QStringLiteral("Untitled · SanDisk Ultra · 32 GB");
    const QString media = QStringLiteral("SanDisk Ultra · 32 GB");
    // The footers show where the user may step in. Authorizing, Verifying and AddingKit offer
    // nothing to press, Creating offers Stop, and both created outcomes offer just Done. Refused,
    // failed and stopped offer Cancel and another try. The refresh button belongs to Choose alone
    // and is gone as soon as checking starts.
    const QList<Case> cases = {
        {Stage::Choose,
         std::nullopt,
         QStringLiteral("Create Installer USB"),
         QStringLiteral("macOS Sequoia installer"),
         true,
         {"usb-guide-cancel", "usb-guide-continue"}},
        {Stage::Checking,
         std::nullopt,
         QStringLiteral("Create Installer USB"),
         QStringLiteral("macOS Sequoia installer"),
         false,
         {"usb-guide-cancel", "usb-guide-continue"}},
        {Stage::Authorizing, std::nullopt, QStringLiteral("Waiting for your permission"), full, false, {}},
        {Stage::Creating,
         std::nullopt,
         QStringLiteral("Creating your macOS Sequoia installer"),
         full,
         false,
         {"usb-guide-stop"}},
        {Stage::Verifying, std::nullopt, QStringLiteral("Checking the USB"), media, false, {}},
        {Stage::AddingKit, std::nullopt, QStringLiteral("Adding your recovery kit"), media, false, {}},
        {Stage::Finished,
         Outcome::created(true),
         QStringLiteral("Installer created"),
         media,
         false,
         {"usb-guide-done"}},
        {Stage::Finished,
         Outcome::created(false),
         QStringLiteral("Apple’s tool finished"),
         media,
         false,
         {"usb-guide-done"}},
        {Stage::Finished,
         Outcome::refused(QStringLiteral("No. Nothing was erased.")),
         QStringLiteral("Nothing was erased"),
         media,
         false,
         {"usb-guide-cancel", "usb-guide-again"}},
        {Stage::Finished,
         Outcome::failed(QStringLiteral("It broke.")),
         QStringLiteral("The installer wasn’t finished"),
         media,
         false,
         {"usb-guide-cancel", "usb-guide-again"}},
        {Stage::Finished,
         Outcome::stopped(),
         QStringLiteral("Stopped"),
         media,
         false,
         {"usb-guide-cancel", "usb-guide-again"}},
        // A finished guide without an outcome is drawn like a failure.
        {Stage::Finished,
         std::nullopt,
         QStringLiteral("Create Installer USB"),
         media,
         false,
         {"usb-guide-cancel", "usb-guide-again"}},
        {Stage::Terminal,
         std::nullopt,
         QStringLiteral("Finish in Terminal"),
         QStringLiteral("Apple’s command is copied and Terminal is open."),
         false,
         {"usb-guide-cancel", "usb-guide-done"}},
    };
    for (const Case &c : cases) {
        // The title does not single out a case: Create Installer USB heads three of them, so a
        // failure there has to be told apart by its subtitle, toolbar or footer.
        SCOPED_TRACE(c.title.toStdString());
        InstallerUSBGuide guide = sequoiaGuide(c.stage);
        guide.outcome = c.outcome;
        Calls calls;
        IdleController live;
        // Each case gets a new sheet, so these checks cover a first drawing and not a change from
        // one stage to another. The tests that call setReadings cover the changes.
        InstallerUSBSheet sheet(live, readingsFor(guide), calls.actions());
        EXPECT_EQ(labelText(sheet, QStringLiteral("usb-guide-title")), c.title);
        EXPECT_EQ(labelText(sheet, QStringLiteral("usb-guide-subtitle")), c.subtitle);
        EXPECT_EQ(has(sheet, QStringLiteral("usb-guide-refresh")), c.toolbar);
        EXPECT_EQ(footerButtons(sheet), c.footer);
    }
}

// One sheet lives through the whole test and is redrawn by setReadings, so each step starts from
// what the step before left on screen.
TEST(InstallerUSBSheet, ChooseAndCheckingControls)
{
    Calls calls;
    IdleController live;
    InstallerUSBSheet sheet(live, readingsFor(sequoiaGuide()), calls.actions());
    // The default guide meets what both ways forward ask for: a drive is selected, the erase is
    // acknowledged, no kit is wanted and the scan shows a usable layout.
    EXPECT_TRUE(enabled(sheet, QStringLiteral("usb-guide-continue")));
    EXPECT_TRUE(enabled(sheet, QStringLiteral("usb-guide-terminal")));
    // The callback only counts, so the guide stays in Choose after the press and the same sheet
    // can serve the next steps.
    shown<NativeButton>(sheet, QStringLiteral("usb-guide-continue"))->activate();
    EXPECT_EQ(calls.confirm, 1);
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-kit-busy")));

    // The controller takes no creation while a kit job runs: the button is off and a line says why.
    InstallerUSBSheetReadings kitBusy = readingsFor(sequoiaGuide());
    // The flag sits in the readings beside the guide. The guide itself is unchanged and would
    // otherwise allow the creation, so the flag alone turns the button off.
    kitBusy.savingKit = true;
    sheet.setReadings(kitBusy);
    EXPECT_FALSE(enabled(sheet, QStringLiteral("usb-guide-continue")));
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-kit-busy")));

    // While checking, the chooser stays, Cancel is off and the continue button says why.
    InstallerUSBSheetReadings checking = readingsFor(sequoiaGuide(Stage::Checking));
    sheet.setReadings(checking);
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-chooser")));
    EXPECT_FALSE(enabled(sheet, QStringLiteral("usb-guide-cancel")));
    EXPECT_FALSE(enabled(sheet, QStringLiteral("usb-guide-continue")));
    EXPECT_EQ(shown<NativeButton>(sheet, QStringLiteral("usb-guide-continue"))->title(),
              QStringLiteral("Checking the drive…"));

    // The Terminal shortcut needs the drive's last scan to show a GUID map.
    for (const std::optional<USBEvidence> gpt :
         {std::optional(USBEvidence::Unknown), std::optional(USBEvidence::Missing), std::optional<USBEvidence>()}) {
        // An empty gpt stands for no scan at all: the whole recoveryUSB reading is dropped. The
        // other two cases keep the scan and change only the drive's layout.
        InstallerUSBSheetReadings readings = readingsFor(sequoiaGuide());
        if (gpt)
            readings.recoveryUSB->drives[0].gptLayout = *gpt;
        else
            readings.recoveryUSB.reset();
        sheet.setReadings(readings);
        EXPECT_FALSE(enabled(sheet, QStringLiteral("usb-guide-terminal")));
        // The explanation appears when the layout is known to be Missing. Unknown and no scan turn
        // the shortcut off without it. An empty optional never equals Missing, so the comparison
        // also gives false for the case without a scan.
        EXPECT_EQ(has(sheet, QStringLiteral("usb-guide-needs-guid")), gpt == USBEvidence::Missing);
    }
}

// Escape and the window's close never drop a working guide; otherwise they go through cancel.
TEST(InstallerUSBSheet, DismissalGoesThroughTheControllersCancel)
{
    for (const Stage stage : {Stage::Choose, Stage::Checking, Stage::Authorizing, Stage::Creating, Stage::Verifying,
                              Stage::AddingKit, Stage::Finished, Stage::Terminal}) {
        // Each stage gets its own guide, sheet and counter, so the expected 0 or 2 cancels belong
        // to that stage alone.
        InstallerUSBGuide guide = sequoiaGuide(stage);
        if (stage == Stage::Finished)
            guide.outcome = Outcome::stopped();
        Calls calls;
        IdleController live;
        InstallerUSBSheet sheet(live, readingsFor(guide), calls.actions());
        // The sheet has to be really shown here, since the check below uses isVisible, which is
        // false for a window that was never opened.
        sheet.show();
        // QDialog turns Escape into reject, while close sends a close event. Both routes are tried
        // in turn, and each must reach cancel once, which makes two calls for an idle guide.
        sheet.reject();
        sheet.close();
        // The sheet stays open even when cancel was called, because it leaves the closing to the
        // controller and this callback only counts. Hiding itself on Escape would fail here.
        EXPECT_TRUE(sheet.isVisible()) << int(stage);
        // The expected value comes from the guide's own isWorking, so the sheet and the guide have
        // to agree on which stages must not be interrupted.
        EXPECT_EQ(calls.cancel, guide.isWorking() ? 0 : 2) << int(stage);
    }
}

TEST(InstallerUSBSheet, StopAsksFirstAndKeepCreatingChangesNothing)
{
    Calls calls;
    IdleController live;
    InstallerUSBSheet sheet(live, readingsFor(sequoiaGuide(Stage::Creating)), calls.actions());
    sheet.show();
    // Presses Stop, picks the answer by its object name and lets the box finish. The box must be
    // opened without blocking: activate has to return while the question is still up, or the click
    // below would never be reached.
    const auto press = [&](const char *answer) {
        shown<NativeButton>(sheet, QStringLiteral("usb-guide-stop"))->activate();
        QMessageBox *box = sheet.stopConfirmation();
        EXPECT_NE(box, nullptr);
        // EXPECT_NE records a failure but carries on, so this return keeps the lines below from
        // using a null box.
        if (!box)
            return;
        EXPECT_EQ(box->text(), QStringLiteral("Stop creating the installer?"));
        // Enter triggers the default button, so a stray key press keeps the creation running.
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Keep Creating"));
        box->findChild<QAbstractButton *>(QString::fromLatin1(answer))->click();
        // Lets events queued by the click run, so that the box has been dealt with before the
        // counter is read or Stop is pressed again.
        QApplication::processEvents();
    };
    // Keep Creating goes first so that the second press also shows that the question can be asked
    // again after it was turned down once.
    press("usb-guide-keep-creating");
    EXPECT_EQ(calls.stop, 0);
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-stop")));
    press("usb-guide-confirm-stop");
    EXPECT_EQ(calls.stop, 1);
}

TEST(InstallerUSBSheet, ChooserStates)
{
    Calls calls;
    InstallerUSBGuide empty = sequoiaGuide();
    empty.choices.clear();
    // The selection goes with the list, since index 0 would no longer name a drive.
    empty.selected.reset();
    IdleController live;
    InstallerUSBSheet sheet(live, readingsFor(empty), calls.actions());
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-empty")));
    // The drive area stays beside the empty note, while the erase warning and the kit option,
    // which concern a chosen drive, are absent.
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-drives")));
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-erase-title")));
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-include-kit")));

    // An installer already there on a drive of unknown layout: the GUID fact instead of reuse.
    InstallerUSBGuide reuse = sequoiaGuide();
    // The stored name is the bundle's file name; the title checked below drops the .app ending.
    reuse.existingInstaller = QStringLiteral("Install macOS Sequoia.app");
    InstallerUSBSheetReadings unknownLayout = readingsFor(reuse);
    unknownLayout.recoveryUSB->drives[0].gptLayout = USBEvidence::Unknown;
    sheet.setReadings(unknownLayout);
    EXPECT_TRUE(shownTexts(sheet).contains(QStringLiteral("“Untitled” already has Install macOS Sequoia")));
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-reuse-needs-guid")));
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-reuse")));
    // A single GUID line is expected. The general one belongs to a layout that is Missing, and
    // here it is Unknown.
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-needs-guid")));
    // readingsFor builds a new scan, which undoes the Unknown layout set above, and reuse is then
    // offered.
    sheet.setReadings(readingsFor(reuse));
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-reuse")));

    // The kit with the patcher package but no saved package: the fact, and no creating.
    InstallerUSBGuide patcher = sequoiaGuide();
    // All three flags are needed for this state: the target needs OpenCore, a kit is wanted and
    // the patcher package is to be part of it.
    patcher.config.needsOpenCore = true;
    patcher.includeKit = true;
    patcher.includePatcher = true;
    sheet.setReadings(readingsFor(patcher));
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-needs-package")));
    EXPECT_FALSE(enabled(sheet, QStringLiteral("usb-guide-continue")));
    // The checkbox is off although its option is on in the guide, so the user cannot clear it
    // here. The way out is to turn off the kit, as the next step does.
    EXPECT_FALSE(enabled(sheet, QStringLiteral("usb-guide-include-patcher")));
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-oclp-unavailable")));
    // Turning the kit off lets the installer be made without it.
    patcher.includeKit = false;
    // includePatcher is still true. Without the kit it neither shows its checkbox nor holds back
    // the creation.
    sheet.setReadings(readingsFor(patcher));
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-needs-package")));
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-include-patcher")));
    EXPECT_TRUE(enabled(sheet, QStringLiteral("usb-guide-continue")));

    // How many items the drive holds, one of them named as one.
    InstallerUSBGuide listed = sequoiaGuide();
    listed.contents = InstallerUSBGuide::Contents{{QStringLiteral("Notes")}, 1};
    sheet.setReadings(readingsFor(listed));
    EXPECT_EQ(labelText(sheet, QStringLiteral("usb-guide-contents")),
              QStringLiteral("It holds 1 item. Back up anything you need before continuing."));
    // The contents listing opens on the sheet's own flag.
    listed.contents = InstallerUSBGuide::Contents{{QStringLiteral("Photos"), QStringLiteral("Notes")}, 40};
    sheet.setReadings(readingsFor(listed));
    // The number comes from the second value and not from the length of the name list: two names
    // with a count of 40 read as 40 items.
    EXPECT_EQ(labelText(sheet, QStringLiteral("usb-guide-contents")),
              QStringLiteral("It holds 40 items. Back up anything you need before continuing."));
    // No setReadings follows this press; the list must appear at once. The log toggle works
    // differently and waits for the controller to send the flag back.
    shown<DisclosureButton>(sheet, QStringLiteral("usb-guide-contents-details"))->activate();
    EXPECT_TRUE(sheet.contentsExpanded());
    EXPECT_EQ(labelText(sheet, QStringLiteral("usb-guide-contents-list")), QStringLiteral("Photos, Notes"));
}

// While a creation moves on within its phase, the percent, the bar, the status line and the log
// update in place: the controls (the log toggle, Stop) stay the same widgets.
TEST(InstallerUSBSheet, ProgressMovesInPlace)
{
    Calls calls;
    InstallerUSBGuide copying = sequoiaGuide(Stage::Creating);
    copying.progress.phase = InstallerUSBPhase::Copying;
    copying.progress.percent = 20;
    // The log is open from the start, so its text and toggle are on screen when the percent moves.
    copying.showLog = true;
    InstallerUSBSheetReadings readings = readingsFor(copying);
    readings.installerLogText = QStringLiteral("Copying to disk: 20%");
    IdleController live;
    InstallerUSBSheet sheet(live, readings, calls.actions());
    // A QPointer turns null when its widget is destroyed. Taken before the update, these pointers
    // tell a widget that was kept from one rebuilt under the same name, which a fresh lookup could
    // not.
    const QPointer<QWidget> bar = shown(sheet, QStringLiteral("usb-guide-progress"));
    const QPointer<QWidget> toggle = shown(sheet, QStringLiteral("usb-guide-log-toggle"));
    const QPointer<QWidget> stop = shown(sheet, QStringLiteral("usb-guide-stop"));
    ASSERT_FALSE(bar.isNull());
    ASSERT_FALSE(toggle.isNull());

    // Stage and phase stay as they were, and only the percent and the log text change. That is the
    // condition for updating in place.
    readings.guide.progress.percent = 35;
    readings.installerLogText = QStringLiteral("Copying to disk: 35%");
    sheet.setReadings(readings);
    // Widgets dropped with deleteLater are destroyed when their DeferredDelete event is handled.
    // Without this flush a replaced widget would still be alive, and the pointer checks would pass
    // even though the sheet had rebuilt it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(bar.isNull());
    EXPECT_FALSE(toggle.isNull());
    EXPECT_FALSE(stop.isNull());
    // Reads through the old pointer, so the value proves that the kept bar itself was updated.
    EXPECT_EQ(bar->accessibleDescription(), QStringLiteral("35 percent"));
    EXPECT_TRUE(shownTexts(sheet).contains(QStringLiteral("Copying to disk: 35%")));
    EXPECT_EQ(labelText(sheet, QStringLiteral("usb-guide-percent")), QStringLiteral("35%"));

    // The next phase draws the phase list anew.
    readings.guide.stage = Stage::Verifying;
    sheet.setReadings(readings);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Also shows that the pointers do notice a rebuild, which gives the checks above their
    // meaning.
    EXPECT_TRUE(toggle.isNull());
}

TEST(InstallerUSBSheet, ProgressShowsTheFinishingLineAndTheLog)
{
    Calls calls;
    InstallerUSBGuide erasing = sequoiaGuide(Stage::Creating);
    erasing.progress.phase = InstallerUSBPhase::Erasing;
    // At 100 percent the erase is reported as complete while the phase is still running. The sheet
    // then swaps the bar for a finishing line, though barPercent still gives 100 for such a guide
    // in the text tests.
    erasing.progress.percent = 100;
    InstallerUSBSheetReadings readings = readingsFor(erasing);
    IdleController live;
    InstallerUSBSheet sheet(live, readings, calls.actions());
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-phase-finishing")));
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-progress")));
    EXPECT_EQ(labelText(sheet, QStringLiteral("usb-guide-percent")), QStringLiteral("Finishing…"));
    // These readings carry no log text yet. The next step sets a text along with a lower percent,
    // and the toggle is there.
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-log-toggle")));

    readings.guide.progress.percent = 45;
    readings.installerLogText = QStringLiteral("No output yet.");
    sheet.setReadings(readings);
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-progress")));
    shown<DisclosureButton>(sheet, QStringLiteral("usb-guide-log-toggle"))->activate();
    // The press only sends a request: one call, asking for true. The log stays closed until
    // readings arrive with showLog set, so the controller remains the owner of the flag.
    EXPECT_EQ(calls.showLog, QList<bool>{true});
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-log")));
    readings.guide.showLog = true;
    sheet.setReadings(readings);
    EXPECT_TRUE(shownTexts(sheet).contains(QStringLiteral("No output yet.")));

    // The log goes with the creating stage, even while its flag stays on.
    readings.guide.stage = Stage::Verifying;
    // showLog and the log text are both still set here, so the stage alone takes the log away.
    sheet.setReadings(readings);
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-log-toggle")));
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-log")));
}

TEST(InstallerUSBSheet, ResultByOutcome)
{
    Calls calls;
    InstallerUSBGuide unverified = sequoiaGuide(Stage::Finished);
    // created(false) means that the tool finished but the read-back did not confirm the result.
    // The row says so and the sheet offers no next steps. The phone callback is not set at this
    // point either.
    unverified.outcome = Outcome::created(false);
    IdleController live;
    InstallerUSBSheet sheet(live, readingsFor(unverified), calls.actions());
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-results")));
    EXPECT_EQ(labelText(sheet, QStringLiteral("usb-guide-row-installer-detail")),
              QStringLiteral("Read-back unavailable · Check USB again"));
    for (const char *absent : {"usb-guide-next-apple", "usb-guide-next-oclp", "usb-guide-phone"})
        EXPECT_FALSE(has(sheet, QString::fromLatin1(absent))) << absent;

    // Starts as a copy of the unverified guide, so the differences below come from the outcome and
    // the settings changed here.
    InstallerUSBGuide verified = unverified;
    verified.outcome = Outcome::created(true);
    int phone = 0;
    // Setting this callback comes together with the phone button, and the counter proves that the
    // button calls the one from the guide's config and not one of the sheet's actions.
    verified.config.savePlanToPhone = [&] { ++phone; };
    sheet.setReadings(readingsFor(verified));
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-next-apple")));
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-row-opencore")));
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-phone-html")));
    shown<NativeButton>(sheet, QStringLiteral("usb-guide-phone"))->activate();
    EXPECT_EQ(phone, 1);

    // The same verified result with OpenCore needed: the OpenCore steps replace Apple's, and the
    // row about OpenCore and the download offer join them.
    verified.config.needsOpenCore = true;
    sheet.setReadings(readingsFor(verified));
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-next-oclp")));
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-next-apple")));
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-row-opencore")));
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-get-oclp")));

    // A kit copy that failed because the drive changed offers no retry on the same drive.
    verified.kit = InstallerUSBGuide::KitState::failed(QStringLiteral("The drive changed during the copy."));
    sheet.setReadings(readingsFor(verified));
    // The installer on the drive is still good when only the kit failed, so the sheet keeps a line
    // about preserving it and offers a new check of the drive.
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-kit-preserve-installer")));
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-kit-recheck")));
    EXPECT_FALSE(has(sheet, QStringLiteral("usb-guide-retry-kit")));
    // A full drive is still the same drive, so the retry comes back with this reason. The reason's
    // wording decides, as the offersKitRetry checks in the text tests show.
    verified.kit = InstallerUSBGuide::KitState::failed(QStringLiteral("The drive is full."));
    InstallerUSBSheetReadings busy = readingsFor(verified);
    // While another kit job runs, both buttons stay visible but are off, so a second job cannot be
    // started from here.
    busy.savingKit = true;
    sheet.setReadings(busy);
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-retry-kit")));
    EXPECT_FALSE(enabled(sheet, QStringLiteral("usb-guide-retry-kit")));
    EXPECT_FALSE(enabled(sheet, QStringLiteral("usb-guide-kit-recheck")));

    InstallerUSBGuide failed = sequoiaGuide(Stage::Finished);
    failed.outcome = Outcome::failed(QStringLiteral("createinstallmedia exited with status 1."));
    sheet.setReadings(readingsFor(failed));
    EXPECT_TRUE(has(sheet, QStringLiteral("usb-guide-failed")));
    // Diagnostics are reached through a link and not a footer button, which is why the frame test
    // does not list it.
    shown<LinkButton>(sheet, QStringLiteral("usb-guide-copy-diagnostics"))->activate();
    EXPECT_EQ(calls.diagnostics, 1);
}

} // namespace
} // namespace corbelan::testing
