/*
 * Runs the program's real models and checks that the Downloads page, the recovery-kit panel and
 * the kit confirmation sheet follow them. The table tests pair a change to the program with what
 * the screen must show after one turn of the event loop. A turn lets the screen redraw while a
 * started USB check is still running; settle() lets that check finish, so the choice between them
 * decides which state is seen. Other tests compare draw counts around changes that must not be
 * drawn, and two check that open details and keyboard focus survive a redraw.
 */
#include "app/views/ProgramTesting.h"
#include "app/views/downloads/DownloadsTesting.h"
#include "app/views/usb/UsbTesting.h"
#include "design/DisclosureButton.h"
#include "design/NativeButton.h"
#include "shell/MainWindowController.h"
#include "views/common/ScreenBinding.h"
#include "views/downloads/DownloadsView.h"
#include "views/downloads/RecoveryKitConfirmationSheet.h"
#include "views/downloads/RecoveryUSBPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// softwareupdate is missing here: the list says so, once, instead of asking to try again.
const QString kListCouldNotStart =
    QStringLiteral("Apple’s full installers are listed and downloaded by macOS’s softwareupdate tool, which isn’t "
                   "available on this system.");

// A verified kit folder's report, as a scan would list it on the drive.
RecoveryKitFolderReport kitOnDrive(const QString &folder)
{
    // Only the path is filled in, which is enough to start the verification that the tests leave
    // running.
    RecoveryKitFolderReport kit;
    kit.path = folder;
    return kit;
}

// --- Downloads ----------------------------------------------------------------------------------

struct DownloadsRow
{
    // Names the row in the output of a failed check, through SCOPED_TRACE.
    const char *name;
    // Runs once the page exists, so the row tests an update and not the first drawing.
    std::function<void(ProgramUnderTest &)> change;
    std::function<void(const DownloadsView &, ProgramUnderTest &)> expect;
};

// The page as the program makes it for the Downloads section, with the test's clock.
DownloadsView *downloadsPage(ProgramUnderTest &program, QWidget &holder)
{
    // The callers do not delete the page. They declare the program before the holder, so the
    // holder is destroyed first, while the models still exist.
    return DownloadsView::forModels(program.model(), program.preflight(), &holder, AppSetup::clock());
}

TEST(DownloadsBinding, EveryPublishedValueReachesThePage)
{
    const DownloadsRow rows[] = {
        {"Apple's list fails: the check button no longer says it checks",
         [](ProgramUnderTest &program) {
             program.preflight().checkAppleInstallers();
             // The failure arrives later, from the event loop. A failed ASSERT leaves only this
             // lambda: the row's expect still runs and reports what the page showed.
             ASSERT_TRUE(ProgramUnderTest::turnUntil([&] {
                 return program.preflight().appleInstallerError().has_value();
             })) << "Apple's list neither loaded nor failed";
         },
         [](const DownloadsView &page, ProgramUnderTest &) {
             const auto *check = shown<NativeButton>(page, QStringLiteral("downloads-check-apple"));
             ASSERT_NE(check, nullptr);
             // The title and the enabled state are checked together: after a failure the button
             // must have left its checking state in both.
             EXPECT_EQ(check->title(), QStringLiteral("Check Apple’s List"));
             EXPECT_TRUE(check->isEnabled());
             EXPECT_EQ(labelText(page, QStringLiteral("downloads-apple-error")), kListCouldNotStart);
         }},
        {"the release check runs",
         // The check's job is held, so it never reaches the network.
         [](ProgramUnderTest &program) { program.preflight().checkOfficialReleases(); },
         [](const DownloadsView &page, ProgramUnderTest &) {
             const auto *check = shown<NativeButton>(page, QStringLiteral("downloads-check-releases"));
             ASSERT_NE(check, nullptr);
             EXPECT_EQ(check->title(), QStringLiteral("Checking…"));
             EXPECT_FALSE(check->isEnabled());
         }},
        {"a kit error changes nothing the page shows",
         [](ProgramUnderTest &program) { program.preflight().setKitError(QStringLiteral("Not shown here.")); },
         [](const DownloadsView &page, ProgramUnderTest &) {
             // Searches the texts the page shows, not one label, so the message is noticed
             // wherever it might turn up.
             EXPECT_FALSE(shownTexts(page).contains(QStringLiteral("Not shown here.")));
         }},
    };
    for (const DownloadsRow &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh program for each row keeps an error or a running check from reaching the next
        // one.
        ProgramUnderTest program;
        QWidget holder;
        DownloadsView *page = downloadsPage(program, holder);
        row.change(program);
        // The change is only published so far; the page is read after this turn, once it has had
        // the chance to redraw.
        ProgramUnderTest::turn();
        row.expect(*page, program);
    }
}

// The host note follows the assessment of each target the app model offers.
TEST(DownloadsBinding, TheHostNoteFollowsTheAssessment)
{
    ProgramUnderTest program;
    QWidget holder;
    DownloadsView *page = downloadsPage(program, holder);
    // Collects the two possible answers as a set, so its size reaches 2 only when both kinds of
    // target came up.
    QSet<bool> seen;
    for (const Release &release : program.model().releases()) {
        program.model().setTarget(release.major);
        // The assessment of the new target has to be finished before it is read; otherwise the
        // note might be compared with the previous target's answer.
        program.settle();
        ASSERT_TRUE(program.model().assessment().has_value());
        const bool openCore = program.model().assessment()->requiresOpenCore();
        seen.insert(openCore);
        // The equality works both ways: a target that needs the patcher must have this note, and
        // one that doesn't must not.
        EXPECT_EQ(labelText(*page, QStringLiteral("downloads-host-note")).startsWith("Apple’s list depends on"),
                  openCore)
            << release.major;
    }
    EXPECT_EQ(seen.size(), 2) << "the targets should include one with and one without the patcher";
}

TEST(DownloadsBinding, ChangesThePageDoesNotDrawCauseNoRedraw)
{
    ProgramUnderTest program;
    QWidget holder;
    DownloadsView *page = downloadsPage(program, holder);
    // Lets any drawing still due from building the page happen before the count is taken.
    ProgramUnderTest::turn();
    const int before = page->binding().drawCount();
    program.tenUnseenChanges();
    EXPECT_EQ(page->binding().drawCount(), before);
}

// --- Recovery-kit panel -------------------------------------------------------------------------

struct PanelRow
{
    const char *name;
    std::function<void(ProgramUnderTest &)> change;
    // Takes only the panel, since the rows have no need to look at the program again.
    std::function<void(const RecoveryUSBPanel &)> expect;
};

RecoveryUSBPanel *programPanel(ProgramUnderTest &program, QWidget &holder)
{
    // As with the page, the holder is declared after the program and so goes first.
    return RecoveryUSBPanel::forModel(program.preflight(), panelConfig(), {}, {}, &holder);
}

TEST(RecoveryUSBPanelBinding, EveryPublishedValueReachesThePanel)
{
    const PanelRow rows[] = {
        {"a USB check runs", [](ProgramUnderTest &program) { program.preflight().verifyRecoveryUSB(std::nullopt); },
         [](const RecoveryUSBPanel &panel) {
             // No settle() came before this, so the USB check is still running and its button must
             // not start a second one.
             EXPECT_TRUE(has(panel, QStringLiteral("recovery-usb-checking")));
             EXPECT_FALSE(enabled(panel, QStringLiteral("usb-check")));
         }},
        {"the disk utility cannot list the drives",
         [](ProgramUnderTest &program) {
             program.preflight().verifyRecoveryUSB(std::nullopt);
             // Lets the check end without a drive connected: the progress goes, a status text
             // takes its place and the button works again.
             program.settle();
         },
         [](const RecoveryUSBPanel &panel) {
             EXPECT_FALSE(has(panel, QStringLiteral("recovery-usb-checking")));
             EXPECT_FALSE(labelText(panel, QStringLiteral("recovery-usb-status")).isEmpty());
             EXPECT_TRUE(enabled(panel, QStringLiteral("usb-check")));
         }},
        {"one drive is connected",
         [](ProgramUnderTest &program) {
             // The drive is connected before the check starts, so that the scan can find it.
             program.connectDrives({QStringLiteral("SanDisk Ultra")});
             program.preflight().verifyRecoveryUSB(std::nullopt);
             program.settle();
         },
         [](const RecoveryUSBPanel &panel) {
             // Looks for the name within the label, leaving room for other text beside it.
             EXPECT_TRUE(labelText(panel, QStringLiteral("usb-drive-name")).contains(QStringLiteral("SanDisk Ultra")));
         }},
        {"two drives are connected",
         [](ProgramUnderTest &program) {
             program.connectDrives({QStringLiteral("SanDisk Ultra"), QStringLiteral("Kingston")});
             program.preflight().verifyRecoveryUSB(std::nullopt);
             program.settle();
         },
         [](const RecoveryUSBPanel &panel) {
             const auto *picker = shown<QComboBox>(panel, QStringLiteral("usb-drive-picker"));
             ASSERT_NE(picker, nullptr);
             // One entry per drive: a prompt such as "Choose a drive" as an extra entry would make
             // this 3.
             EXPECT_EQ(picker->count(), 2);
         }},
        {"a kit job runs on the drive",
         [](ProgramUnderTest &program) {
             program.connectDrives({QStringLiteral("SanDisk Ultra")});
             program.preflight().verifyRecoveryUSB(std::nullopt);
             // The scan has to finish first, so that the drive is on the panel when the job
             // starts. Settling after verifyKit instead could let the job end before the panel is
             // read.
             program.settle();
             // Held: the job stays running.
             program.preflight().verifyKit(kitOnDrive(program.files.filePath(QStringLiteral("Kit"))),
                                           QStringLiteral("disk4"), QStringLiteral("SanDisk Ultra"));
         },
         [](const RecoveryUSBPanel &panel) {
             EXPECT_TRUE(has(panel, QStringLiteral("kit-progress-block")));
             // Once a drive is listed the button goes by usb-check-again; the rows without a drive
             // look for usb-check.
             EXPECT_FALSE(enabled(panel, QStringLiteral("usb-check-again")));
         }},
    };
    for (const PanelRow &row : rows) {
        SCOPED_TRACE(row.name);
        ProgramUnderTest program;
        QWidget holder;
        // Built before the change, so the panel has to learn of it from the model.
        RecoveryUSBPanel *panel = programPanel(program, holder);
        row.change(program);
        ProgramUnderTest::turn();
        row.expect(*panel);
    }
}

TEST(RecoveryUSBPanelBinding, ChangesThePanelDoesNotDrawCauseNoRedraw)
{
    ProgramUnderTest program;
    QWidget holder;
    RecoveryUSBPanel *panel = programPanel(program, holder);
    const int before = panel->binding().drawCount();
    program.tenUnseenChanges();
    // Demands an equal count, so a single redraw caused by the ten changes fails the test.
    EXPECT_EQ(panel->binding().drawCount(), before);
}

// A kit job starting on the shown drive redraws the panel: the open details and the focus stay.
TEST(RecoveryUSBPanelBinding, OpenDetailsAndFocusSurviveARedraw)
{
    ProgramUnderTest program;
    // The drive is scanned before the panel is built, so its details button is there from the
    // start.
    program.connectDrives({QStringLiteral("SanDisk Ultra")});
    program.preflight().verifyRecoveryUSB(std::nullopt);
    program.settle();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    RecoveryUSBPanel *panel = programPanel(program, window);
    layout->addWidget(panel);
    // Qt reports a focus widget only for the active window, so the window must be shown and made
    // active before setFocus() can be checked.
    window.show();
    QApplication::setActiveWindow(&window);
    auto *details = shown<DisclosureButton>(*panel, QStringLiteral("usb-details-disk4"));
    ASSERT_NE(details, nullptr);
    details->activate();
    ProgramUnderTest::turn();
    // Looked up again because opening the details may redraw the panel and replace the button; the
    // old pointer must not be used after the turn.
    details = shown<DisclosureButton>(*panel, QStringLiteral("usb-details-disk4"));
    ASSERT_NE(details, nullptr);
    details->setFocus();
    // Proves that the focus was on the button before the redraw; without this the last check would
    // say nothing about keeping it.
    ASSERT_EQ(QApplication::focusWidget(), details);
    // Taken after the details were opened, so the drawing that opening them caused is not counted.
    const int before = panel->binding().drawCount();

    program.preflight().verifyKit(kitOnDrive(program.files.filePath(QStringLiteral("Kit"))), QStringLiteral("disk4"),
                                  QStringLiteral("SanDisk Ultra"));
    ProgramUnderTest::turn();
    // Exactly one more drawing. None would mean the checks below had no redraw to survive, and two
    // would mean the job's start was drawn in pieces.
    EXPECT_EQ(panel->binding().drawCount(), before + 1);
    EXPECT_TRUE(has(*panel, QStringLiteral("kit-progress-block")));
    EXPECT_TRUE(has(*panel, QStringLiteral("usb-technical-disk4")));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Compared by name, not by pointer, because the redraw may have put a new button in the old
    // one's place.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("usb-details-disk4"));
}

// --- Kit confirmation ---------------------------------------------------------------------------

// The confirmation sheet the program shows over its main window, if one is open.
RecoveryKitConfirmationSheet *openSheet()
{
    // The sheet is a window of its own, so it is searched for among the application's top-level
    // widgets. Hidden sheets are passed over, and null is a regular answer meaning that none is
    // open.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *sheet = qobject_cast<RecoveryKitConfirmationSheet *>(window); sheet && sheet->isVisible())
            return sheet;
    }
    return nullptr;
}

KitConfirmationPresenter &programPresenter(ProgramUnderTest &program)
{
    // Searched for below the application delegate, so the reference is good only while the program
    // exists.
    auto *presenter = program.app.delegate.findChild<KitConfirmationPresenter *>();
    EXPECT_NE(presenter, nullptr) << "the program shows no kit confirmation";
    return *presenter;
}

struct SheetRow
{
    const char *name;
    std::function<void(ProgramUnderTest &)> change;
    // Takes a pointer, unlike the other tables, because a row may expect that no sheet is open.
    std::function<void(RecoveryKitConfirmationSheet *)> expect;
};

TEST(KitConfirmationBinding, EveryPublishedValueReachesTheSheet)
{
    const SheetRow rows[] = {
        {"a copy waits for its answer",
         [](ProgramUnderTest &program) { program.preflight().requestKitCopy(kitRequest(true)); },
         [](RecoveryKitConfirmationSheet *sheet) {
             ASSERT_NE(sheet, nullptr);
             EXPECT_EQ(sheet->request().driveName, QStringLiteral("SanDisk"));
             EXPECT_FALSE(labelText(*sheet, QStringLiteral("kit-confirm-title")).isEmpty());
             EXPECT_TRUE(enabled(*sheet, QStringLiteral("kit-confirm-add")));
             EXPECT_FALSE(has(*sheet, QStringLiteral("kit-confirm-blocked")));
         }},
        {"a USB check starts while it waits",
         [](ProgramUnderTest &program) {
             program.preflight().requestKitCopy(kitRequest(true));
             // Gives the sheet time to open, so the check that follows has to update an open sheet
             // and not merely shape a new one.
             ProgramUnderTest::turn();
             program.preflight().verifyRecoveryUSB(std::nullopt);
         },
         [](RecoveryKitConfirmationSheet *sheet) {
             ASSERT_NE(sheet, nullptr);
             // Both halves matter: the button is disabled, and the sheet says why.
             EXPECT_FALSE(enabled(*sheet, QStringLiteral("kit-confirm-add")));
             EXPECT_TRUE(labelText(*sheet, QStringLiteral("kit-confirm-blocked"))
                             .startsWith(QStringLiteral("Tessary is checking the connected USB drives.")));
         }},
        {"the USB check ends",
         [](ProgramUnderTest &program) {
             program.preflight().requestKitCopy(kitRequest(true));
             ProgramUnderTest::turn();
             program.preflight().verifyRecoveryUSB(std::nullopt);
             // Lets the sheet draw its blocked state first. The row then tests that the block is
             // lifted, not just that it never appeared.
             ProgramUnderTest::turn();
             program.settle();
         },
         [](RecoveryKitConfirmationSheet *sheet) {
             ASSERT_NE(sheet, nullptr);
             EXPECT_TRUE(enabled(*sheet, QStringLiteral("kit-confirm-add")));
             EXPECT_FALSE(has(*sheet, QStringLiteral("kit-confirm-blocked")));
         }},
        {"a kit job starts while it waits",
         [](ProgramUnderTest &program) {
             program.preflight().requestKitCopy(kitRequest(true));
             ProgramUnderTest::turn();
             program.preflight().verifyKit(kitOnDrive(program.files.filePath(QStringLiteral("Kit"))),
                                           QStringLiteral("disk4"), QStringLiteral("Tessary"));
         },
         [](RecoveryKitConfirmationSheet *sheet) {
             ASSERT_NE(sheet, nullptr);
             EXPECT_FALSE(enabled(*sheet, QStringLiteral("kit-confirm-add")));
             EXPECT_TRUE(labelText(*sheet, QStringLiteral("kit-confirm-blocked"))
                             .startsWith(QStringLiteral("Tessary is working on a recovery kit.")));
         }},
        {"the request is dropped elsewhere",
         [](ProgramUnderTest &program) {
             program.preflight().requestKitCopy(kitRequest(true));
             // The sheet opens here, so the row shows that dropping the request closes it.
             ProgramUnderTest::turn();
             program.preflight().dismissPendingKitCopy();
         },
         [](RecoveryKitConfirmationSheet *sheet) { EXPECT_EQ(sheet, nullptr); }},
    };
    for (const SheetRow &row : rows) {
        SCOPED_TRACE(row.name);
        ProgramUnderTest program;
        row.change(program);
        ProgramUnderTest::turn();
        // Looked up only now, because the sheet does not exist before the row's change asks for
        // it.
        row.expect(openSheet());
    }
}

TEST(KitConfirmationBinding, ChangesTheSheetDoesNotDrawCauseNoRedraw)
{
    ProgramUnderTest program;
    // The draw count is kept by the presenter's binding and not by the sheet.
    KitConfirmationPresenter &presenter = programPresenter(program);
    program.preflight().requestKitCopy(kitRequest(true));
    // The space the kit needs is worked out after the request, and drawn when it arrives.
    program.settle();
    ASSERT_NE(openSheet(), nullptr);
    const int before = presenter.binding().drawCount();
    program.tenUnseenChanges();
    EXPECT_EQ(presenter.binding().drawCount(), before);
    // An unchanged count would also fit a sheet that had closed, so it must still be open.
    EXPECT_NE(openSheet(), nullptr);
}

// A USB check that starts while the details are open redraws the sheet: it stays open, the
// details stay open and the focus stays on their disclosure.
TEST(KitConfirmationBinding, OpenDetailsAndFocusSurviveARedraw)
{
    ProgramUnderTest program;
    program.app.delegate.mainWindow()->showWindow();
    program.preflight().requestKitCopy(kitRequest(true));
    ProgramUnderTest::turn();
    // Turns null if the redraw destroys the sheet, so the comparison further down never rests on a
    // stale address.
    QPointer<RecoveryKitConfirmationSheet> sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QApplication::setActiveWindow(sheet);
    shown<DisclosureButton>(*sheet, QStringLiteral("kit-confirm-details"))->activate();
    // Opening the details may redraw the sheet, so the button is fetched again before it gets the
    // focus.
    ProgramUnderTest::turn();
    shown<DisclosureButton>(*sheet, QStringLiteral("kit-confirm-details"))->setFocus();

    // Started but not settled: the check is still running when the sheet is examined, which keeps
    // the blocked note in place.
    program.preflight().verifyRecoveryUSB(std::nullopt);
    ProgramUnderTest::turn();
    // Must be the same object; a sheet closed and opened again would fail here even if it looked
    // alike.
    ASSERT_EQ(openSheet(), sheet.data());
    EXPECT_TRUE(has(*sheet, QStringLiteral("kit-confirm-blocked")));
    // Checks the sheet's own record of being expanded, and then that the content was really drawn.
    EXPECT_TRUE(sheet->detailsExpanded());
    EXPECT_TRUE(has(*sheet, QStringLiteral("kit-confirm-details-content")));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("kit-confirm-details"));
}

} // namespace
} // namespace corbelan::testing
