/*
 * Checks how the main window's sidebar collapses and returns with the width, what is remembered
 * between launches, and the window's first size, subtitle and key handling. The sidebar tests
 * drive a real controller by resizing its window and letting events run, or by calling the width
 * rule directly. They turn on one distinction: a collapse made by the width is undone by the
 * width, while one made by hand stays until it is undone by hand.
 */
#include "shell/MainWindowController.h"

#include "CaseName.h"
#include "foundation/UserDefaults.h"
#include "shell/MainWindow.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

class SplitLayout : public ::testing::Test
{
protected:
    // Each controller gets fresh widgets but the same defaults, so a second one in a test reads
    // what the first saved. `sidebar` points to the latest one made.
    std::unique_ptr<MainWindowController> makeController()
    {
        sidebar = new QWidget;
        sidebar->setMinimumWidth(200);
        sidebar->setMaximumWidth(280);
        return std::make_unique<MainWindowController>(sidebar, new QWidget, *defaults);
    }

    void resizeTo(MainWindowController &controller, int width)
    {
        controller.window()->resize(width, 600);
        // Lets the events that follow the resize run before a test looks at the sidebar.
        QCoreApplication::processEvents();
    }

    // Declared before `defaults`, whose initializer uses its path, and so also destroyed after it.
    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> defaults =
        std::make_unique<UserDefaults>(folder.filePath(QStringLiteral("defaults.json")));
    QWidget *sidebar = nullptr;
};

TEST_F(SplitLayout, CollapsesBelowSevenHundredAndReturnsAtSevenHundredForty)
{
    auto controller = makeController();
    controller->window()->show();
    resizeTo(*controller, 900);
    EXPECT_FALSE(controller->isSidebarCollapsed());
    resizeTo(*controller, 690);
    EXPECT_TRUE(controller->isSidebarCollapsed());
    // 720 lies between the two limits, so the sidebar keeps the state it had. The gap stops it
    // from flickering when the width hovers around one value: 690 collapses it and only 740 brings
    // it back.
    resizeTo(*controller, 720);
    EXPECT_TRUE(controller->isSidebarCollapsed());
    resizeTo(*controller, 740);
    EXPECT_FALSE(controller->isSidebarCollapsed());
    EXPECT_FALSE(controller->collapsedAutomatically());
}

TEST_F(SplitLayout, ASidebarCollapsedByHandStaysCollapsed)
{
    auto controller = makeController();
    controller->window()->show();
    resizeTo(*controller, 900);
    controller->toggleSidebar();
    resizeTo(*controller, 1200);
    EXPECT_TRUE(controller->isSidebarCollapsed());
    // Passing through a narrow width must not turn the collapse by hand into an automatic one, or
    // 1200 would open the sidebar again.
    resizeTo(*controller, 690);
    resizeTo(*controller, 1200);
    EXPECT_TRUE(controller->isSidebarCollapsed());
}

TEST_F(SplitLayout, ExpandingByHandInANarrowWindowClearsTheAutomaticCollapse)
{
    auto controller = makeController();
    controller->window()->show();
    resizeTo(*controller, 650);
    ASSERT_TRUE(controller->collapsedAutomatically());
    // The same toggle that collapses a shown sidebar opens a collapsed one, here at 650, below the
    // limit.
    controller->toggleSidebar();
    EXPECT_FALSE(controller->isSidebarCollapsed());
    EXPECT_FALSE(controller->collapsedAutomatically());
    // Narrowing further collapses it again, since it is expanded at that moment.
    controller->applyCompactRule(640);
    EXPECT_TRUE(controller->isSidebarCollapsed());
}

TEST_F(SplitLayout, ReportsTheCollapsedStateFromTheEventLoopOncePerChange)
{
    auto controller = makeController();
    QSignalSpy reported(controller.get(), &MainWindowController::sidebarCollapsedChanged);
    // Both widths are below 700, so the second call changes nothing. The signal waits for the
    // event loop, hence the count of 0 before processEvents() and 1 after it.
    controller->applyCompactRule(650);
    controller->applyCompactRule(660);
    EXPECT_EQ(reported.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(reported.count(), 1);
    EXPECT_TRUE(reported.first().first().toBool());
}

// Three controllers run one after another on the same defaults, and the scopes destroy each before
// the next is made.
TEST_F(SplitLayout, RemembersTheFrameAndAHandCollapsedSidebarButNotAnAutomaticOne)
{
    {
        auto controller = makeController();
        controller->window()->show();
        resizeTo(*controller, 1000);
        controller->toggleSidebar();
        controller->saveWindowState();
    }
    {
        auto controller = makeController();
        EXPECT_EQ(controller->window()->width(), 1000);
        EXPECT_TRUE(controller->isSidebarCollapsed());
        controller->window()->show();
        // Opens the sidebar restored as collapsed, so that the collapse at 650 is the width's
        // doing and not the hand's when the state is saved.
        controller->toggleSidebar();
        resizeTo(*controller, 650);
        ASSERT_TRUE(controller->collapsedAutomatically());
        controller->saveWindowState();
    }
    auto controller = makeController();
    EXPECT_TRUE(controller->isSidebarCollapsed()); // the restored 650-wide frame collapses it at once...
    controller->window()->show();
    resizeTo(*controller, 800);
    EXPECT_FALSE(controller->isSidebarCollapsed()); // ...and a wider window brings it back
}

struct FirstLaunchCase
{
    const char *name;
    QSize visible;
    QSize expected;
};

class FirstLaunchSize : public ::testing::TestWithParam<FirstLaunchCase>
{
};

// The margin is 48 in each direction: 1024 by 768 gives 976 by 720. On 1440 by 900 that would
// leave 1392 by 852, so the largest size, 1040 by 760, applies instead.
TEST_P(FirstLaunchSize, LeavesAMarginAndStaysWithinTheLargestSize)
{
    EXPECT_EQ(MainWindowController::firstLaunchContentSize(GetParam().visible), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstLaunchSize,
                         ::testing::Values(FirstLaunchCase{"large_screen", {1440, 900}, {1040, 760}},
                                           FirstLaunchCase{"small_screen", {1024, 768}, {976, 720}},
                                           FirstLaunchCase{"assumed_screen", {1024, 740}, {976, 692}}),
                         CaseName());

// Reading comes first, even in a manual scenario with a model. Outside both, the subtitle is empty
// although a model is given.
TEST(MainWindowSubtitle, SaysWhatIsShown)
{
    EXPECT_EQ(mainWindowSubtitle(true, true, QStringLiteral("iMac14,2")), QStringLiteral("Reading this Mac…"));
    EXPECT_EQ(mainWindowSubtitle(false, true, QStringLiteral("iMac14,2")),
              QStringLiteral("Manual scenario · iMac14,2"));
    EXPECT_EQ(mainWindowSubtitle(false, true, std::nullopt), QStringLiteral("Manual scenario · no model"));
    EXPECT_EQ(mainWindowSubtitle(false, false, QStringLiteral("iMac14,2")), QString());
}

TEST(MainWindow, EscapeGoesToTheHandlerAndClosingAsksTheCloseHandler)
{
    MainWindow window;
    int escapes = 0;
    int closes = 0;
    window.setEscapeHandler([&] {
        ++escapes;
        return true;
    });
    window.setCloseHandler([&] { ++closes; });
    window.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Delivered straight to the window, so the test does not depend on which widget has the focus.
    QCoreApplication::sendEvent(&window, &escape);
    EXPECT_EQ(escapes, 1);
    window.close();
    EXPECT_EQ(closes, 1);
    // With a close handler set, close() only asks it. This handler just counts, so the window
    // stays open.
    EXPECT_TRUE(window.isVisible());
}

} // namespace
} // namespace corbelan
