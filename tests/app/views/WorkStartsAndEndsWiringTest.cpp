// The moments work starts and ends on the Preparation pane, through the composed program: a kit
// copied onto a USB from the pane's panel with the real copier, the rescan of the drives that
// follows it, a cancelled copy, and buttons that start work pressed from the keyboard. What the
// person set stays: the drive picked, its Technical Details, the focus inside the pane, and the
// page where it was while the focused control stays; the outcome ends up in view.

#include "app/LayoutChecks.h"
#include "app/views/LiveWork.h"

#include "design/DisclosureButton.h"
#include "design/InteractiveControl.h"
#include "design/NativeButton.h"
#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/common/ScreenBinding.h"
#include "views/downloads/RecoveryKitConfirmationSheet.h"
#include "views/downloads/RecoveryUSBPanel.h"
#include "views/preparation/PreparationPane.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

const QString kDrive = QStringLiteral("disk5");

// What the page looks like at one moment: the focused control and the scroll position.
struct Moment
{
    QPointer<QWidget> focused;
    int scroll = 0;
};

// The pane of the program with the recovery area shown.
struct RecoveryPage
{
    explicit RecoveryPage(LiveProgram &program)
        : live(program)
    {
        live.show(AppSection::Preparation, PreparationArea::Recovery);
        pane = live.window()->findChild<PreparationPane *>();
        scroll = pane ? pane->findChild<QScrollArea *>(QStringLiteral("preparation")) : nullptr;
    }

    [[nodiscard]] Moment now() const { return {QApplication::focusWidget(), scroll->verticalScrollBar()->value()}; }
    [[nodiscard]] RecoveryUSBPanel *panel() const { return pane->findChild<RecoveryUSBPanel *>(); }
    [[nodiscard]] bool focusInPanel() const
    {
        QWidget *focused = QApplication::focusWidget();
        return panel() && focused && panel()->isAncestorOf(focused);
    }
    [[nodiscard]] bool focusInPane() const
    {
        QWidget *focused = QApplication::focusWidget();
        return focused && pane->isAncestorOf(focused);
    }
    // Whether the widget named `name` is shown whole inside the page's view.
    [[nodiscard]] bool inView(const QString &name) const
    {
        QWidget *widget = live.shown<QWidget>(name);
        if (!widget)
            return false;
        const QRect place(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        return place.top() >= 0 && place.bottom() < scroll->viewport()->height();
    }
    [[nodiscard]] bool detailsOpen() const
    {
        auto *details = live.shown<DisclosureButton>(QStringLiteral("usb-details-") + kDrive);
        return details && details->isExpanded() && live.shown<QWidget>(QStringLiteral("usb-technical-") + kDrive);
    }

    LiveProgram &live;
    PreparationPane *pane = nullptr;
    QScrollArea *scroll = nullptr;
};

// While the focused control stays, the page stays where it was.
void expectStill(const Moment &before, const Moment &after, const std::string &when)
{
    if (before.focused && after.focused == before.focused) {
        EXPECT_EQ(after.scroll, before.scroll) << when << ": the page moved under the focused control";
    }
}

enum class End { Finished, Cancelled };

void PrintTo(End end, std::ostream *out)
{
    *out << (end == End::Finished ? "finished" : "cancelled");
}

class USBKitCopyFromThePanel : public ::testing::TestWithParam<End>
{
};

// The stick is listed first, so the drive with the tools volume is picked by hand; the copy runs a
// step at a time on a thread of its own. Through every step, the end and the rescan after it the
// pick and its Technical Details stay, the page does not move under a focused control, and at the
// end the outcome is in view with the focus inside the panel.
TEST_P(USBKitCopyFromThePanel, KeepsWhatThePersonSetAndShowsTheOutcome)
{
    LiveProgram live(LiveProgram::Drives::StickAndToolsVolume);
    RecoveryPage page(live);
    ASSERT_NE(page.pane, nullptr);
    ASSERT_NE(page.scroll, nullptr);
    ASSERT_TRUE(live.pickSecondStick());
    const QPointer<RecoveryUSBPanel> panel = page.panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->selectedDrive(), kDrive);
    ASSERT_TRUE(page.detailsOpen());

    // "Add Recovery Kit…" pressed from the keyboard, then confirmed in the sheet.
    ASSERT_TRUE(live.copyKitFromThePanel()) << "no copy started from the panel";
    ASSERT_TRUE(live.kitStep());
    live.program.settle();
    layOut(*live.window());
    EXPECT_EQ(page.panel(), panel.data()) << "starting the copy kept the panel";
    EXPECT_EQ(panel->selectedDrive(), kDrive) << "starting the copy kept the pick";
    EXPECT_TRUE(page.detailsOpen());
    EXPECT_TRUE(page.focusInPane()) << "starting the copy sent the focus out of the pane";

    // A control of the panel focused, the page scrolled to show it in the middle.
    auto *stop = live.shown<NativeButton>(QStringLiteral("kit-cancel"));
    ASSERT_NE(stop, nullptr);
    stop->setFocus(Qt::TabFocusReason);
    QScrollBar *bar = page.scroll->verticalScrollBar();
    const int middle = stop->mapTo(page.scroll->widget(), QPoint(0, 0)).y() - page.scroll->viewport()->height() / 2;
    bar->setValue(middle);
    ProgramUnderTest::turn();
    ASSERT_GT(bar->value(), 0) << "the page must scroll for the test to mean anything";

    // Through the copy's steps and its phases; a cancel stops it while it copies.
    Moment before = page.now();
    QStringList phases;
    for (int step = 0; step < 400 && live.program.preflight().kitOperation()->isRunning(); ++step) {
        const RecoveryKitPhase phase = live.program.preflight().kitOperation()->progress.phase;
        if (GetParam() == End::Cancelled && phase == RecoveryKitPhase::Copying) {
            ASSERT_EQ(QApplication::focusWidget(), stop);
            QTest::keyClick(stop, Qt::Key_Space);
            live.work.clock.release();
            ASSERT_TRUE(ProgramUnderTest::turnUntil([&live] { return live.kitJob->ended(); }));
            break;
        }
        ASSERT_TRUE(live.kitStep()) << "step " << step;
        ProgramUnderTest::turn();
        if (!live.program.preflight().kitOperation()->isRunning())
            break;
        const Moment after = page.now();
        EXPECT_EQ(after.focused, before.focused) << "step " << step << ": the focus moved";
        expectStill(before, after, "step " + std::to_string(step));
        EXPECT_EQ(page.panel(), panel.data()) << "step " << step;
        EXPECT_EQ(panel->selectedDrive(), kDrive) << "step " << step;
        EXPECT_TRUE(page.detailsOpen()) << "step " << step;
        phases << QString::number(int(live.program.preflight().kitOperation()->progress.phase));
        before = after;
    }
    phases.removeDuplicates();
    if (GetParam() == End::Finished) {
        EXPECT_GE(phases.size(), 2) << "the copy went through more than one phase while the test looked";
    }

    // The end, the rescan it asks for while it is held, and the rescan's outcome.
    const QString outcome =
        GetParam() == End::Finished ? QStringLiteral("kit-completion") : QStringLiteral("kit-result");
    ProgramUnderTest::turn();
    ProgramUnderTest::turn();
    const std::optional<KitOperation> job = live.program.preflight().kitOperation();
    ASSERT_TRUE(job && job->result);
    EXPECT_EQ(std::holds_alternative<KitCopySuccess>(*job->result), GetParam() == End::Finished);
    for (const char *moment : {"at the end", "after the rescan"}) {
        if (std::string(moment) == "after the rescan") {
            before = page.now();
            live.program.settle();
            layOut(*live.window());
            ProgramUnderTest::turn();
            expectStill(before, page.now(), moment);
            ASSERT_TRUE(live.program.preflight().recoveryUSB()) << "no rescan followed the copy";
            EXPECT_TRUE(page.detailsOpen()) << moment;
        }
        EXPECT_EQ(page.panel(), panel.data()) << moment;
        EXPECT_EQ(panel->selectedDrive(), kDrive) << moment;
        EXPECT_TRUE(page.focusInPanel()) << moment << ": the focus is on "
                                         << (QApplication::focusWidget()
                                                 ? QApplication::focusWidget()->objectName().toStdString()
                                                 : std::string("nothing"));
        EXPECT_TRUE(page.inView(outcome)) << moment << ": the outcome is out of view";
    }
    live.finish();
}

INSTANTIATE_TEST_SUITE_P(EndedOrCancelled, USBKitCopyFromThePanel, ::testing::Values(End::Finished, End::Cancelled),
                         [](const ::testing::TestParamInfo<End> &row) {
                             return std::string(row.param == End::Finished ? "finished" : "cancelled");
                         });

// A button that starts work, pressed from the keyboard, leaves the focus inside the pane while the
// work runs and after it ends: the folder save of the recovery area and the patcher download.
struct StartCase
{
    const char *name;
    const char *button;
    bool download;
};

void PrintTo(const StartCase &c, std::ostream *out)
{
    *out << c.name;
}

class WorkStartedFromTheKeyboard : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(WorkStartedFromTheKeyboard, KeepsTheFocusInThePane)
{
    const StartCase &c = GetParam();
    LiveProgram live;
    RecoveryPage page(live);
    ASSERT_NE(page.pane, nullptr);
    auto *button = live.shown<InteractiveControl>(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    if (c.download) {
        ASSERT_TRUE(live.downloadStep());
    } else {
        live.runKitJob();
        ASSERT_TRUE(live.kitStep());
    }
    live.program.settle();
    EXPECT_TRUE(page.focusInPane()) << "while the work runs the focus is on "
                                    << (QApplication::focusWidget()
                                            ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("nothing"));
    // The work runs to its end.
    if (c.download) {
        live.work.server.release();
        ASSERT_TRUE(ProgramUnderTest::turnUntil([&live] { return !live.program.preflight().isDownloading(); }));
    } else {
        live.work.clock.release();
        ASSERT_TRUE(ProgramUnderTest::turnUntil([&live] { return live.kitJob->ended(); }));
    }
    live.program.settle();
    ProgramUnderTest::turn();
    EXPECT_TRUE(page.focusInPane()) << "after the work the focus is on "
                                    << (QApplication::focusWidget()
                                            ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("nothing"));
    // The control that started the work has the focus back once it can take it.
    auto *again = live.shown<InteractiveControl>(QString::fromLatin1(c.button));
    if (again && again->isEnabled()) {
        EXPECT_EQ(QApplication::focusWidget(), again);
    }
    live.finish();
}

INSTANTIATE_TEST_SUITE_P(FolderSaveAndDownload, WorkStartedFromTheKeyboard,
                         ::testing::Values(StartCase{"folder_save", "planner-kit", false},
                                           StartCase{"download", "recovery-download-oclp", true}),
                         [](const ::testing::TestParamInfo<StartCase> &row) { return std::string(row.param.name); });

// While the pane is shown its relative dates follow the clock: each minute it draws again from the
// clock's time; a minute without a change of the minute draws nothing.
TEST(PreparationPaneClock, RelativeDatesMoveOnWhileThePaneIsShown)
{
    auto clock = std::make_shared<QDateTime>(QDate(2026, 5, 1), QTime(12, 0, 20), Qt::UTC);
    ProgramUnderTest program([clock](PreflightServices &services) {
        services.now = [clock] { return *clock; };
        auto backups = std::make_shared<FixtureTimeMachine>();
        backups->setLastBackup(QDateTime(QDate(2026, 5, 1), QTime(10, 30), Qt::UTC));
        services.timeMachine = backups;
    });
    program.app.delegate.mainWindow()->showWindow();
    program.model().setSection(AppSection::Preparation);
    program.model().navigation().setPreparationArea(PreparationArea::Backup);
    program.settle();
    const QPointer<PreparationPane> pane = program.app.delegate.mainWindow()->window()->findChild<PreparationPane *>();
    ASSERT_NE(pane, nullptr);
    const auto status = [pane] {
        auto *label = pane->findChild<QLabel *>(QStringLiteral("timemachine-status"));
        return label ? label->text() : QString();
    };
    ASSERT_TRUE(status().contains(QStringLiteral("about an hour ago"))) << status().toStdString();

    // Within the same minute the tick draws nothing.
    const int draws = pane->binding().drawCount();
    *clock = clock->addSecs(30);
    program.timers->advance(std::chrono::minutes(1));
    ProgramUnderTest::turn();
    EXPECT_EQ(pane->binding().drawCount(), draws);

    // Two days on, the next tick says so.
    *clock = clock->addDays(2);
    EXPECT_TRUE(status().contains(QStringLiteral("about an hour ago"))) << "the pane drew without a tick";
    program.timers->advance(std::chrono::minutes(1));
    ProgramUnderTest::turn();
    EXPECT_TRUE(status().contains(QStringLiteral("2 days ago"))) << status().toStdString();

    // Hidden (or gone), the pane keeps no tick of its own.
    const std::size_t shown = program.timers->active();
    program.model().setSection(AppSection::Overview);
    program.settle();
    EXPECT_LT(program.timers->active(), shown);
}

} // namespace
} // namespace corbelan::testing
