// The moments work starts and ends on the Preparation pane, through the composed program: a kit
// copied onto a USB from the pane's panel with the real copier, the rescan of the drives that
// follows it, a cancelled copy, and buttons that start work pressed from the keyboard. What the
// person set stays: the drive picked, its Technical Details, the focus inside the pane, and the
// page where it was while the focused control stays; the outcome ends up in view.

#include "app/LayoutChecks.h"
#include "app/views/LiveWork.h"

#include "design/DisclosureButton.h"
#include "design/InteractiveControl.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "platform/VolumeWatching.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/common/ScreenBinding.h"
#include "views/downloads/RecoveryKitConfirmationSheet.h"
#include "views/downloads/RecoveryUSBPanel.h"
#include "views/preparation/PreparationPane.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace corbelan::testing {
namespace {

const QString kDrive = QStringLiteral("disk5");

// A control a person can act on from the keyboard: not a screen holding the focus for one.
bool isControl(const QWidget *widget)
{
    return widget && (qobject_cast<const InteractiveControl *>(widget) || qobject_cast<const QComboBox *>(widget))
           && widget->isEnabled() && widget->isVisible();
}

std::string nameOf(const QWidget *widget)
{
    return widget ? widget->objectName().toStdString() + " (" + widget->metaObject()->className() + ")"
                  : std::string("nothing");
}

// What the page looks like at one moment: the focused control, where it sits in the page's view,
// and the scroll position.
struct Moment
{
    QPointer<QWidget> focused;
    QString name;
    int top = 0;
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

    [[nodiscard]] Moment now() const
    {
        QWidget *focused = live.window()->focusWidget();
        return {focused, focused ? focused->objectName() : QString(), focused ? topOf(focused) : 0,
                scroll->verticalScrollBar()->value()};
    }
    [[nodiscard]] int topOf(const QWidget *widget) const { return widget->mapTo(scroll->viewport(), QPoint(0, 0)).y(); }
    [[nodiscard]] RecoveryUSBPanel *panel() const { return pane->findChild<RecoveryUSBPanel *>(); }
    // The focus is on a control of the USB panel, not on the panel or a block of it.
    [[nodiscard]] bool focusOnAPanelControl() const
    {
        QWidget *focused = live.window()->focusWidget();
        return panel() && isControl(focused) && panel()->isAncestorOf(focused);
    }
    [[nodiscard]] bool focusOnAPaneControl() const
    {
        QWidget *focused = live.window()->focusWidget();
        return isControl(focused) && pane->isAncestorOf(focused);
    }
    // Whether `widget` would be shown whole inside the page's view with the page scrolled to `at`.
    [[nodiscard]] bool inViewAt(const QWidget *widget, int at) const
    {
        const int top = topOf(widget) + scroll->verticalScrollBar()->value() - at;
        return top >= 0 && top + widget->height() <= scroll->viewport()->height();
    }
    [[nodiscard]] bool inView(const QString &name) const
    {
        QWidget *widget = live.shown<QWidget>(name);
        return widget && inViewAt(widget, scroll->verticalScrollBar()->value());
    }
    [[nodiscard]] bool detailsOpen() const
    {
        auto *details = live.shown<DisclosureButton>(QStringLiteral("usb-details-") + kDrive);
        return details && details->isExpanded() && live.shown<QWidget>(QStringLiteral("usb-technical-") + kDrive);
    }
    // Scrolls so that `widget` sits at `fraction` of the view's height, as far as the page reaches.
    void place(QWidget *widget, double fraction) const
    {
        QScrollBar *bar = scroll->verticalScrollBar();
        const int inPage = widget->mapTo(scroll->widget(), QPoint(0, 0)).y();
        const int wanted = inPage - int(fraction * (scroll->viewport()->height() - widget->height()));
        bar->setValue(std::clamp(wanted, bar->minimum(), bar->maximum()));
        ProgramUnderTest::turn();
    }

    LiveProgram &live;
    PreparationPane *pane = nullptr;
    QScrollArea *scroll = nullptr;
};

// The page moves only for the focused control: the control the person had stays where they saw
// it; another control that took the focus is shown, and the page stays where it was unless that
// control, or `outcome` (a job's outcome block, brought into view), was not whole in the view.
void expectPlace(const RecoveryPage &page, const Moment &before, const std::string &when,
                 const QString &outcome = QString())
{
    const Moment after = page.now();
    ASSERT_TRUE(after.focused) << when << ": nothing has the focus";
    EXPECT_TRUE(page.inViewAt(after.focused, after.scroll))
        << when << ": the focused " << nameOf(after.focused) << " is out of view";
    QWidget *block = outcome.isEmpty() ? nullptr : page.live.shown<QWidget>(outcome);
    // Whether the outcome would have been whole in the view had the page moved `by` less.
    const auto outcomeOutUnless = [&](int by) { return block && !page.inViewAt(block, after.scroll - by); };
    if (after.focused == before.focused || (!before.name.isEmpty() && after.name == before.name)) {
        if (after.top != before.top) {
            EXPECT_TRUE(outcomeOutUnless(before.top - after.top))
                << when << ": the page moved under the focused " << nameOf(after.focused) << " from " << before.top
                << " to " << after.top << " px although the outcome was in view";
        }
        return;
    }
    // A page that got shorter below its end cannot stay where it was.
    QScrollBar *bar = page.scroll->verticalScrollBar();
    if (after.scroll == before.scroll || (after.scroll == bar->maximum() && before.scroll > bar->maximum()))
        return;
    const bool focusedWasOut = !page.inViewAt(after.focused, before.scroll);
    const bool outcomeWasOut = outcomeOutUnless(after.scroll - before.scroll);
    EXPECT_TRUE(focusedWasOut || outcomeWasOut)
        << when << ": with the focus moved from " << before.name.toStdString() << ", the page moved from "
        << before.scroll << " to " << after.scroll << " px although the focused " << nameOf(after.focused)
        << " and the outcome were in view";
}

enum class End { Finished, Cancelled, Failed };

// Where the control the person focuses during the copy sits: "Cancel" near the top, middle or
// bottom of the view, or the drive's "Technical Details" below the progress, in the middle of the
// view or at its top (the progress above it out of view).
enum class Spot { CancelTop, CancelMiddle, CancelBottom, Details, DetailsTop };

struct CopyCase
{
    const char *name;
    End end;
    Spot spot;
    QSize window;
};

void PrintTo(const CopyCase &c, std::ostream *out)
{
    *out << c.name;
}

class USBKitCopyFromThePanel : public ::testing::TestWithParam<CopyCase>
{
};

// The stick is listed first, so the drive with the tools volume is picked by hand; the copy is
// started from the keyboard and runs a step at a time on a thread of its own. Through every step,
// the end, the rescan after it and its answer: the pick and its Technical Details stay, the focus
// is on a control of the panel, the page moves only for the focused control or the outcome, and
// the outcome ends up in view. While the drives are checked again the panel keeps showing them.
TEST_P(USBKitCopyFromThePanel, KeepsThePlaceThroughTheCopyAndTheRescan)
{
    const CopyCase &c = GetParam();
    LiveProgram live(LiveProgram::Drives::StickAndToolsVolume);
    live.window()->resize(c.window);
    RecoveryPage page(live);
    ASSERT_NE(page.pane, nullptr);
    ASSERT_NE(page.scroll, nullptr);
    ASSERT_TRUE(live.pickSecondStick());
    const QPointer<RecoveryUSBPanel> panel = page.panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->selectedDrive(), kDrive);
    ASSERT_TRUE(page.detailsOpen());

    // "Add Recovery Kit…" pressed from the keyboard, then confirmed in the sheet: "Cancel" takes
    // the place of the button that started the copy, and its focus.
    ASSERT_TRUE(live.copyKitFromThePanel()) << "no copy started from the panel";
    ASSERT_TRUE(live.kitStep());
    live.program.settle();
    layOut(*live.window());
    EXPECT_EQ(page.panel(), panel.data()) << "starting the copy kept the panel";
    EXPECT_EQ(panel->selectedDrive(), kDrive) << "starting the copy kept the pick";
    EXPECT_TRUE(page.detailsOpen());
    auto *stop = live.shown<NativeButton>(QStringLiteral("kit-cancel"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(live.window()->focusWidget(), stop) << "the focus went to " << nameOf(live.window()->focusWidget());

    // The person's spot on the page.
    const bool onDetails = c.spot == Spot::Details || c.spot == Spot::DetailsTop;
    QWidget *focus = onDetails ? live.shown<QWidget>(QStringLiteral("usb-details-") + kDrive) : stop;
    ASSERT_NE(focus, nullptr);
    focus->setFocus(Qt::TabFocusReason);
    const double fraction = c.spot == Spot::CancelTop || c.spot == Spot::DetailsTop ? 0.02
                            : c.spot == Spot::CancelBottom                          ? 0.95
                                                                                    : 0.5;
    page.place(focus, fraction);

    // Through the copy's steps and its phases; at the copying phase a cancel stops it, or the
    // volume goes away under it.
    // The page as the person last saw it settled; the step that ends the job already redraws.
    Moment before = page.now();
    for (int step = 0; step < 400 && live.program.preflight().kitOperation()->isRunning(); ++step) {
        before = page.now();
        const RecoveryKitPhase phase = live.program.preflight().kitOperation()->progress.phase;
        if (c.end == End::Cancelled && phase == RecoveryKitPhase::Copying) {
            ASSERT_EQ(live.window()->focusWidget(), stop);
            QTest::keyClick(stop, Qt::Key_Space);
            live.work.clock.release();
            ASSERT_TRUE(ProgramUnderTest::turnUntil([&live] { return live.kitJob->ended(); }));
            break;
        }
        if (c.end == End::Failed && phase == RecoveryKitPhase::Copying) {
            ASSERT_TRUE(QDir().rename(live.toolsVolume->selection.mountPath,
                                      live.toolsVolume->selection.mountPath + QStringLiteral("-gone")));
            live.work.clock.release();
            ASSERT_TRUE(ProgramUnderTest::turnUntil([&live] { return live.kitJob->ended(); }));
            break;
        }
        ASSERT_TRUE(live.kitStep()) << "step " << step;
        ProgramUnderTest::turn();
        if (!live.program.preflight().kitOperation()->isRunning())
            break;
        expectPlace(page, before, "step " + std::to_string(step));
        EXPECT_EQ(page.panel(), panel.data()) << "step " << step;
        EXPECT_TRUE(page.detailsOpen()) << "step " << step;
    }

    // The end, then the rescan it asks for while that is held, then the rescan's answer.
    const QString outcome = c.end == End::Finished ? QStringLiteral("kit-completion")
                            : c.end == End::Failed ? QStringLiteral("kit-failure-panel")
                                                   : QStringLiteral("kit-result");
    ProgramUnderTest::turn();
    ProgramUnderTest::turn();
    const std::optional<KitOperation> job = live.program.preflight().kitOperation();
    ASSERT_TRUE(job && job->result);
    EXPECT_EQ(std::holds_alternative<KitCopySuccess>(*job->result), c.end == End::Finished);
    EXPECT_EQ(std::holds_alternative<RecoveryKitFailure>(*job->result), c.end != End::Finished);
    // The outcome as the job ended, then the rescan that follows (a cancelled copy asks for none: a
    // drive plugged in asks for one) while it is held, then its answer.
    const auto look = [&](const std::string &moment) {
        EXPECT_EQ(page.panel(), panel.data()) << moment;
        EXPECT_EQ(panel->selectedDrive(), kDrive) << moment;
        EXPECT_TRUE(page.detailsOpen()) << moment;
        EXPECT_TRUE(page.focusOnAPanelControl())
            << moment << ": the focus is on " << nameOf(live.window()->focusWidget());
        EXPECT_TRUE(page.inView(outcome)) << moment << ": the outcome is out of view";
        expectPlace(page, before, moment, outcome);
        before = page.now();
    };
    // "Cancel" went with the job: what the outcome offers takes its focus (a cancel's outcome is a
    // line that offers nothing).
    if (!onDetails && c.end != End::Cancelled) {
        QWidget *block = live.shown<QWidget>(outcome);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(block->isAncestorOf(live.window()->focusWidget()))
            << "the focus went to " << nameOf(live.window()->focusWidget());
    }
    if (c.end == End::Cancelled) {
        look("at the end");
        ASSERT_FALSE(live.program.preflight().verifyingRecoveryUSB());
        live.program.volumes->send(
            VolumeEvent{VolumeEvent::Kind::Mounted, QStringLiteral("/media/other"), std::nullopt});
        ProgramUnderTest::turn();
        live.program.timers->advance(PreflightModel::kVolumeSettleDelay);
        ProgramUnderTest::turn();
        ProgramUnderTest::turn();
    }
    // The drives as they were stay on show, marked as being checked.
    ASSERT_TRUE(live.program.preflight().verifyingRecoveryUSB()) << "no rescan followed the copy";
    auto *checking = live.shown<LinkButton>(QStringLiteral("usb-check-again"));
    EXPECT_TRUE(checking && checking->title() == QStringLiteral("Checking…"));
    look("while the drives are checked again");
    live.program.settle();
    layOut(*live.window());
    ProgramUnderTest::turn();
    ASSERT_TRUE(live.program.preflight().recoveryUSB());
    look("after the rescan");
    live.finish();
}

INSTANTIATE_TEST_SUITE_P(
    EndedCancelledOrFailed, USBKitCopyFromThePanel,
    ::testing::Values(CopyCase{"finished_cancel_in_the_middle", End::Finished, Spot::CancelMiddle, {1000, 700}},
                      CopyCase{"finished_focus_on_details", End::Finished, Spot::Details, {1000, 700}},
                      CopyCase{"finished_cancel_at_the_bottom", End::Finished, Spot::CancelBottom, {1000, 700}},
                      CopyCase{"finished_cancel_at_the_top", End::Finished, Spot::CancelTop, {1000, 700}},
                      CopyCase{"finished_details_at_the_top", End::Finished, Spot::DetailsTop, {600, 460}},
                      CopyCase{"failed_details_at_the_top", End::Failed, Spot::DetailsTop, {600, 460}},
                      CopyCase{"finished_at_the_smallest_window", End::Finished, Spot::CancelBottom, {600, 460}},
                      CopyCase{"cancelled_at_the_top", End::Cancelled, Spot::CancelTop, {1000, 700}},
                      CopyCase{"cancelled_in_the_middle", End::Cancelled, Spot::CancelMiddle, {1000, 700}},
                      CopyCase{"cancelled_at_the_bottom", End::Cancelled, Spot::CancelBottom, {1000, 700}},
                      CopyCase{"cancelled_at_the_smallest_window", End::Cancelled, Spot::CancelBottom, {600, 460}},
                      CopyCase{"failed_at_the_bottom", End::Failed, Spot::CancelBottom, {1000, 700}},
                      CopyCase{"failed_focus_on_details", End::Failed, Spot::Details, {1000, 700}}),
    [](const ::testing::TestParamInfo<CopyCase> &row) { return std::string(row.param.name); });

// The kit confirmation opens on its confirm button: Return confirms, and the copy starts.
TEST(KitConfirmation, ReturnConfirms)
{
    LiveProgram live(LiveProgram::Drives::StickAndToolsVolume);
    RecoveryPage page(live);
    ASSERT_TRUE(live.pickSecondStick());
    auto *add = live.shown<InteractiveControl>(QStringLiteral("usb-primary-") + kDrive);
    ASSERT_NE(add, nullptr);
    add->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add, Qt::Key_Space);
    live.program.settle();
    RecoveryKitConfirmationSheet *sheet = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<RecoveryKitConfirmationSheet *>(top); candidate && candidate->isVisible())
            sheet = candidate;
    }
    ASSERT_NE(sheet, nullptr);
    QApplication::setActiveWindow(sheet);
    ASSERT_NE(sheet->focusWidget(), nullptr);
    EXPECT_EQ(sheet->focusWidget()->objectName().toStdString(), "kit-confirm-add");
    QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
    ProgramUnderTest::turn();
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(live.program.preflight().kitOperation());
    EXPECT_EQ(live.program.preflight().kitOperation()->driveID, kDrive);
    EXPECT_FALSE(sheet->detailsExpanded());
    live.program.app.setup.runJobs();
    ProgramUnderTest::turn();
    live.runKitJob();
    live.finish();
}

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
    EXPECT_TRUE(page.focusOnAPaneControl())
        << "while the work runs the focus is on " << nameOf(live.window()->focusWidget());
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
    EXPECT_TRUE(page.focusOnAPaneControl())
        << "after the work the focus is on " << nameOf(live.window()->focusWidget());
    // The control that started the work has the focus back where it stays; a download's button
    // goes with the package saved.
    auto *again = live.shown<InteractiveControl>(QString::fromLatin1(c.button));
    if (c.download) {
        EXPECT_EQ(again, nullptr) << "the saved package still offers its download";
    } else {
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(live.window()->focusWidget(), again) << "the focus is on " << nameOf(live.window()->focusWidget());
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
