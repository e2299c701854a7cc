/*
 * Runs the Installer USB page, its sheet and the connected-USB card inside a whole program and
 * checks that a change in the preflight controller or the app model reaches what is drawn. Each
 * table row makes its change, gives the event loop a turn and then looks at the widgets. The
 * choice between the two ways of waiting matters: turn() lets redraws through while started work
 * is still held, and settle() carries that work to its end. Other tests use draw counters and
 * guarded pointers to tell a redraw from a replaced widget or a needless drawing.
 */
#include "app/views/ProgramTesting.h"
#include "app/views/usb/ShownInstallerUSB.h"
#include "app/views/usb/UsbTesting.h"
#include "design/DisclosureButton.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/common/ScreenBinding.h"
#include "views/usb/ConnectedUSBBinding.h"
#include "views/usb/ConnectedUSBCard.h"
#include "views/usb/InstallerUSBScreen.h"
#include "views/usb/InstallerUSBSheet.h"
#include "views/usb/UsbStyles.h"

#include <QApplication>
#include <QPointer>

#include "views/downloads/AppleInstallerProgressView.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// softwareupdate is missing here: the list says so, once, instead of asking to try again.
const QString kListCouldNotStart =
    QStringLiteral("Apple’s full installers are listed and downloaded by macOS’s softwareupdate tool, which isn’t "
                   "available on this system.");

// The drives the program reads, checked again.
void checkUSB(ProgramUnderTest &program, const QStringList &drives)
{
    // The check is asked for after the drives are connected, so it finds them, and settling
    // carries it to its result. An empty list stands for no drive connected.
    program.connectDrives(drives);
    program.preflight().verifyRecoveryUSB(std::nullopt);
    program.settle();
}

// An installer in Applications for the creation's guide.
LocalInstaller tahoeInstaller()
{
    LocalInstaller tahoe;
    tahoe.name = QStringLiteral("Install macOS Tahoe");
    tahoe.path = QStringLiteral("/Applications/Install macOS Tahoe.app");
    tahoe.version = QStringLiteral("26.1");
    return tahoe;
}

// --- The page and its sheet -----------------------------------------------------------------------

struct ScreenRow
{
    const char *name;
    // Runs before the turn of the event loop, and expect after it. A fatal assertion inside either
    // one leaves just that function, so the test goes on with the rest of the row.
    std::function<void(ProgramUnderTest &, InstallerUSBScreen &)> change;
    std::function<void(ProgramUnderTest &, InstallerUSBScreen &)> expect;
};

TEST(InstallerUSBBinding, EveryPublishedValueReachesThePageAndItsSheet)
{
    const ScreenRow rows[] = {
        {"Apple's list fails: no button stays on “Checking Apple…”",
         [](ProgramUnderTest &program, InstallerUSBScreen &) {
             // The appearance asked already; a second attempt within seconds is not made.
             EXPECT_EQ(program.preflight().appleInstallerError(), kListCouldNotStart);
             program.preflight().checkAppleInstallers();
         },
         [](ProgramUnderTest &, InstallerUSBScreen &screen) {
             const auto *check = shown<QuietButton>(screen, QStringLiteral("usb-workspace-check-apple"));
             ASSERT_NE(check, nullptr);
             EXPECT_NE(check->title(), QStringLiteral("Checking Apple…"));
             EXPECT_TRUE(check->isEnabled());
             EXPECT_EQ(labelText(screen, QStringLiteral("usb-workspace-apple-error")), kListCouldNotStart);
             EXPECT_FALSE(has(screen, QStringLiteral("usb-installer-availability")));
         }},
        {"Apple's download cannot start here: the list's line says why, and nothing says it twice",
         [](ProgramUnderTest &program, InstallerUSBScreen &) {
             AppleFullInstaller tahoe;
             tahoe.version = QStringLiteral("26.1");
             program.preflight().fetchAppleInstaller(tahoe);
         },
         [](ProgramUnderTest &program, InstallerUSBScreen &screen) {
             EXPECT_EQ(labelText(screen, QStringLiteral("usb-workspace-apple-error")), kListCouldNotStart);
             EXPECT_FALSE(program.preflight().appleFetchMessage());
             // Nor can Apple's installer tool run here: the page says so before a drive is chosen.
             EXPECT_EQ(labelText(screen, QStringLiteral("usb-workspace-unavailable")),
                       QStringLiteral("This system has no macOS administrator prompt, so Tessary can’t run Apple’s "
                                      "installer tool here."));
             // Apple's download block is the program's, following the controller.
             const auto *block = screen.findChild<AppleInstallerProgressView *>();
             ASSERT_NE(block, nullptr);
             // Compared with a state taken from the controller at this moment, so a block that
             // missed the last change would differ.
             EXPECT_EQ(block->state(), AppleInstallerProgressView::State::from(program.preflight()));
             EXPECT_TRUE(screen.findChild<QWidget *>(QStringLiteral("usb-workspace-panel"))->isAncestorOf(block));
         }},
        {"local installers are read again: the button shows it until the reading ends",
         [](ProgramUnderTest &program, InstallerUSBScreen &) { program.preflight().refresh(); },
         [](ProgramUnderTest &program, InstallerUSBScreen &screen) {
             const auto *rescan = shown<QuietButton>(screen, QStringLiteral("usb-rescan-local"));
             ASSERT_NE(rescan, nullptr);
             EXPECT_EQ(rescan->title(), QStringLiteral("Rescanning…"));
             EXPECT_FALSE(rescan->isEnabled());
             // The row's change left the reading unfinished, which is what kept the button off;
             // settling here ends it, and the second half checks the way back.
             program.settle();
             const auto *again = shown<QuietButton>(screen, QStringLiteral("usb-rescan-local"));
             ASSERT_NE(again, nullptr);
             EXPECT_EQ(again->title(), QStringLiteral("Rescan Local Installers"));
             EXPECT_TRUE(again->isEnabled());
         }},
        {"a USB check runs",
         [](ProgramUnderTest &program, InstallerUSBScreen &) { program.preflight().verifyRecoveryUSB(std::nullopt); },
         [](ProgramUnderTest &, InstallerUSBScreen &screen) {
             EXPECT_EQ(labelText(screen, QStringLiteral("usb-workspace-checking")),
                       QStringLiteral("Checking connected USBs…"));
         }},
        {"a creation begins: the sheet opens",
         [](ProgramUnderTest &program, InstallerUSBScreen &screen) {
             program.preflight().prepareAppleInstallerUSB(tahoeInstaller(), screen.config());
         },
         [](ProgramUnderTest &program, InstallerUSBScreen &screen) {
             ASSERT_NE(screen.sheet(), nullptr);
             EXPECT_TRUE(screen.sheet()->isVisible());
             EXPECT_EQ(labelText(*screen.sheet(), QStringLiteral("usb-guide-title")),
                       program.preflight().installerUSBGuide()->title());
         }},
        {"the creation is cancelled: the sheet closes",
         [](ProgramUnderTest &program, InstallerUSBScreen &screen) {
             // The sheet has to be open before the cancel, or the null check afterwards would pass
             // without anything having closed.
             program.preflight().prepareAppleInstallerUSB(tahoeInstaller(), screen.config());
             program.settle();
             ASSERT_NE(screen.sheet(), nullptr);
             program.preflight().cancelInstallerUSB();
         },
         [](ProgramUnderTest &, InstallerUSBScreen &screen) { EXPECT_EQ(screen.sheet(), nullptr); }},
    };
    for (const ScreenRow &row : rows) {
        SCOPED_TRACE(row.name);
        // A new program and section for each row, so rows do not depend on their order and a scan
        // left running by one cannot affect another.
        ProgramUnderTest program;
        ShownInstallerUSB section(program);
        row.change(program, *section.screen);
        ProgramUnderTest::turn();
        row.expect(program, *section.screen);
    }
}

// The page's links follow the assessment of each target the app model offers.
TEST(InstallerUSBBinding, ThePatcherLinkFollowsTheAssessment)
{
    ProgramUnderTest program;
    ShownInstallerUSB section(program);
    // A set of bool can hold two values at most, so a size of 2 means both outcomes came up. Three
    // targets giving true, true and false end as {true, false}.
    QSet<bool> seen;
    for (const Release &release : program.model().releases()) {
        program.model().setTarget(release.major);
        // The assessment is worked out after the target changes, so it is read once the program
        // has settled.
        program.settle();
        ASSERT_TRUE(program.model().assessment().has_value());
        const bool openCore = program.model().assessment()->requiresOpenCore();
        seen.insert(openCore);
        EXPECT_EQ(has(*section.screen, QStringLiteral("usb-acquisition-oclp")), openCore) << release.major;
    }
    EXPECT_EQ(seen.size(), 2) << "the targets should include one with and one without the patcher";
}

// While the guide changes, the same sheet stays open and draws the new guide.
TEST(InstallerUSBBinding, TheOpenSheetStaysOpenAndRedraws)
{
    ProgramUnderTest program;
    ShownInstallerUSB section(program);
    program.preflight().prepareAppleInstallerUSB(tahoeInstaller(), section.screen->config());
    program.settle();
    // QPointer turns null if the sheet is deleted, so the comparison after the change fails for a
    // replaced sheet and does not touch a dead one.
    QPointer<InstallerUSBSheet> sheet = section.screen->sheet();
    ASSERT_NE(sheet, nullptr);
    // A copy, so it keeps the old guide after the sheet has drawn the new one; both the toggle and
    // its check start from this value and work whichever way it was set.
    const InstallerUSBSheetReadings before = sheet->readings();

    program.preflight().setIncludeKit(!before.guide.includeKit);
    ProgramUnderTest::turn();
    ASSERT_EQ(section.screen->sheet(), sheet.data());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->readings().guide.includeKit, !before.guide.includeKit);
    EXPECT_EQ(sheet->readings().guide, *program.preflight().installerUSBGuide());
}

// The sheet stays inside its window at the program's first size, at the smallest window and after
// the window grows again: its footer is always on screen, and the content scrolls instead.
TEST(InstallerUSBBinding, TheSheetFitsItsWindow)
{
    ProgramUnderTest program;
    ShownInstallerUSB section(program);
    checkUSB(program, {QStringLiteral("SanDisk Ultra"), QStringLiteral("Samsung T7"), QStringLiteral("Cruzer")});
    QWidget *window = program.app.delegate.mainWindow()->window();
    const MainWindowStyle &style = MainWindowStyle::standard();
    // The window gets its size before the sheet opens, so the first height measured is the one at
    // the program's first size.
    window->resize(style.initialContentSize);
    program.settle();
    program.preflight().prepareAppleInstallerUSB(tahoeInstaller(), section.screen->config());
    program.settle();
    QPointer<InstallerUSBSheet> sheet = section.screen->sheet();
    ASSERT_NE(sheet, nullptr);
    // The longest stage: a created installer's results, phone actions and next steps.
    InstallerUSBSheetReadings finished = sheet->readings();
    finished.guide.stage = InstallerUSBGuide::Stage::Finished;
    finished.guide.outcome = InstallerUSBGuide::Outcome::created(true);
    // The finished stage is put into the sheet directly; the test does not take the controller's
    // guide through the creation to get there.
    sheet->setReadings(finished);
    program.settle();
    const auto *content = sheet->findChild<QWidget *>(QStringLiteral("usb-guide-content"));
    ASSERT_NE(content, nullptr);
    // The content's height at the first size, kept as the floor for the tall window at the end.
    const int roomy = content->height();

    // Order matters: the smallest window comes between the other two, so the last pass shows the
    // sheet growing back after shrinking, and the checks after the loop read the window that is
    // 1200 high.
    for (const QSize &size : {style.initialContentSize, style.minimumSize, QSize(1000, 1200)}) {
        SCOPED_TRACE(size.height());
        window->resize(size);
        program.settle();
        ASSERT_EQ(section.screen->sheet(), sheet.data());
        EXPECT_LE(sheet->height(), window->height());
        // frameGeometry() takes in the sheet's title bar and border, where there is one, so these
        // two checks are stricter than the height alone.
        EXPECT_GE(sheet->frameGeometry().top(), window->geometry().top());
        EXPECT_LE(sheet->frameGeometry().bottom(), window->geometry().bottom());
        const auto *done = sheet->findChild<QWidget *>(QStringLiteral("usb-guide-done"));
        ASSERT_NE(done, nullptr);
        ASSERT_TRUE(done->isVisible());
        // The button's bottom edge in the sheet's coordinates: a button 32 high whose top lies at
        // 500 gives 532, which the sheet's height must reach.
        EXPECT_LE(done->mapTo(sheet.data(), QPoint(0, done->height())).y(), sheet->height());
    }
    // A window tall enough gives the content all it asks for, up to the sheet's most.
    EXPECT_GE(content->height(), roomy);
    EXPECT_LE(content->height(), UsbStyle::standard().sheetContentHeight);
}

TEST(InstallerUSBBinding, ChangesThePageDoesNotDrawCauseNoRedraw)
{
    ProgramUnderTest program;
    ShownInstallerUSB section(program);
    // Both counters are read after the section is up, so its opening draws are not counted. Page
    // and card have a binding each, and either could redraw alone.
    const int page = section.screen->binding().drawCount();
    const int card = section.screen->connectedUSBCard()->binding().drawCount();
    program.tenUnseenChanges();
    EXPECT_EQ(section.screen->binding().drawCount(), page);
    EXPECT_EQ(section.screen->connectedUSBCard()->binding().drawCount(), card);
}

// --- The connected-USB card -----------------------------------------------------------------------

struct CardRow
{
    const char *name;
    std::function<void(ProgramUnderTest &)> change;
    std::function<void(ProgramUnderTest &, const ConnectedUSBCard &)> expect;
};

TEST(ConnectedUSBCardBinding, EveryPublishedValueReachesTheCard)
{
    const CardRow rows[] = {
        {"a drive is connected",
         [](ProgramUnderTest &program) { checkUSB(program, {QStringLiteral("SanDisk Ultra")}); },
         [](ProgramUnderTest &, const ConnectedUSBCard &card) {
             // The first connected drive is found under disk4; the name given to connectDrives
             // appears in the accessible name instead.
             const auto *block = shown(card, QStringLiteral("connected-usb-drive-disk4"));
             ASSERT_NE(block, nullptr);
             EXPECT_TRUE(block->accessibleName().contains(QStringLiteral("SanDisk Ultra")));
             EXPECT_FALSE(has(card, QStringLiteral("connected-usb-empty")));
         }},
        {"no drive is connected", [](ProgramUnderTest &program) { checkUSB(program, {}); },
         [](ProgramUnderTest &, const ConnectedUSBCard &card) {
             EXPECT_TRUE(has(card, QStringLiteral("connected-usb-empty")));
         }},
        {"a USB check runs", [](ProgramUnderTest &program) { program.preflight().verifyRecoveryUSB(std::nullopt); },
         [](ProgramUnderTest &, const ConnectedUSBCard &card) {
             const auto *refresh = shown<LinkButton>(card, QStringLiteral("connected-usb-refresh"));
             ASSERT_NE(refresh, nullptr);
             EXPECT_EQ(refresh->title(), QStringLiteral("Checking…"));
             EXPECT_FALSE(refresh->isEnabled());
         }},
        {"the end of a preparation scan checks the drives again",
         [](ProgramUnderTest &program) {
             // Settling this first check leaves a result and no check running, so the one seen at
             // the end must come from the preparation scan's finish.
             checkUSB(program, {QStringLiteral("SanDisk Ultra")});
             program.preflight().refresh();
             ProgramUnderTest::turn();
             // Without a scan under way the loop below would not run once, and the row would test
             // nothing.
             ASSERT_TRUE(program.preflight().scanning());
             // The scan's readers run; the USB check the card then asks for stays held.
             while (program.preflight().scanning()) {
                 // Jobs are run and their results delivered in steps; settle() would also finish
                 // the USB check that this row wants to catch running.
                 program.app.setup.runJobs();
                 ProgramUnderTest::turn();
             }
         },
         [](ProgramUnderTest &program, const ConnectedUSBCard &card) {
             EXPECT_TRUE(program.preflight().verifyingRecoveryUSB());
             EXPECT_EQ(shown<LinkButton>(card, QStringLiteral("connected-usb-refresh"))->title(),
                       QStringLiteral("Checking…"));
         }},
    };
    for (const CardRow &row : rows) {
        SCOPED_TRACE(row.name);
        ProgramUnderTest program;
        ShownInstallerUSB section(program);
        row.change(program);
        ProgramUnderTest::turn();
        row.expect(program, *section.screen->connectedUSBCard());
    }
}

// A preparation scan that starts redraws the card: its open details and the focus stay.
TEST(ConnectedUSBCardBinding, OpenDetailsAndFocusSurviveARedraw)
{
    ProgramUnderTest program;
    ShownInstallerUSB section(program);
    checkUSB(program, {QStringLiteral("SanDisk Ultra")});
    ConnectedUSBCard &card = *section.screen->connectedUSBCard();
    shown<DisclosureButton>(card, QStringLiteral("connected-usb-details"))->activate();
    ProgramUnderTest::turn();
    ASSERT_TRUE(card.detailsExpanded());
    // Focus goes to the header after the details have opened, so it is set on the widget now in
    // the card.
    shown<DisclosureButton>(card, QStringLiteral("connected-usb-details"))->setFocus();
    // Read after the opening and focusing, so that what follows counts just the redraw for the
    // scan's start.
    const int before = card.binding().drawCount();

    program.preflight().refresh();
    // One turn and no settling: the scan's end asks for another USB check, whose redraws would add
    // to the count.
    ProgramUnderTest::turn();
    EXPECT_EQ(card.binding().drawCount(), before + 1);
    EXPECT_TRUE(card.detailsExpanded());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Compared by object name and not by pointer, so the test holds whether the redraw keeps the
    // header or builds a new one.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("connected-usb-details"));
}

} // namespace
} // namespace corbelan::testing
