#include "HandEnteredIMac.h"

#include "app/AppTesting.h"
#include "app/LayoutChecks.h"
#include "app/design/DesignTesting.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/overview/MacOSMap.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The main window after a hand-entered model was assessed, at its first size, in both
// appearances: the banner, the hand-entered Mac and its verdict are whole.
TEST(MainWindowLayout, ShowsAnAssessedHandEnteredModelInBothAppearances)
{
    for (const bool dark : {false, true}) {
        HandEnteredIMac shown(dark);
        ASSERT_TRUE(shown.app.model().assessment().has_value());
        ASSERT_TRUE(shown.app.model().manual());
        MainWindow &window = shown.window({980, 700});
        for (const char *part : {"manual-scenario", "mac-name", "verdict-heading", "compatibility-summary"}) {
            const auto *label = window.findChild<QLabel *>(QLatin1String(part));
            ASSERT_NE(label, nullptr) << part;
            EXPECT_FALSE(shownPart(*label, window).isEmpty()) << part;
        }
        EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("overview-model"))->text(), QStringLiteral("iMac14,2"));
        EXPECT_EQ(clippedLabelTexts(window), "");
        EXPECT_EQ(rendered(window).size(), QSize(980, 700));
    }
}

// When the knowledge package cannot load, the error fits a narrow window with the sidebar
// collapsed: every label gets the room its text needs.
TEST(MainWindowLayout, TheKnowledgeErrorFitsANarrowWindow)
{
    LaunchedApp app(AppSetup::Engine::Broken);
    app.setup.runJobs();
    MainWindow *window = app.delegate.mainWindow()->window();
    window->show();
    window->resize(680, 560);
    layOut(*window);
    const auto *heading = window->findChild<QWidget *>(QStringLiteral("knowledge-error"));
    ASSERT_NE(heading, nullptr);
    EXPECT_FALSE(shownPart(*heading, *window).isEmpty());
    EXPECT_EQ(clippedLabelTexts(*window), "");
}

// The hand-entered iMac's release row at the window's first width and at 700 pt, in both
// appearances: the installed and the chosen release are whole in view, and every tile shows its
// words.
TEST(MainWindowLayout, TheReleaseRowKeepsTheChosenReleaseWholeAtBothWidths)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        HandEnteredIMac shown(dark);
        ASSERT_TRUE(shown.app.model().assessment().has_value());
        for (const int width : {980, 700}) {
            SCOPED_TRACE(width);
            MainWindow &window = shown.window({width, 700});
            EXPECT_EQ(clippedLabelTexts(window), "");
            const auto *map = window.findChild<MacOSMap *>();
            ASSERT_NE(map, nullptr);
            // At the first width every release fits; narrower, the chosen one is whole and the
            // row starts at a tile's edge.
            bool leading = true;
            for (const MacOSOption &option : map->options()) {
                const auto *tile = map->findChild<QWidget *>(QStringLiteral("option-") + option.name);
                ASSERT_NE(tile, nullptr);
                const QSize visible = shownPart(*tile, window).size();
                if (visible.isEmpty())
                    continue;
                if (width == 980 || leading || option.major == shown.app.model().target()) {
                    EXPECT_EQ(visible, tile->size()) << option.name.toStdString();
                }
                leading = false;
            }
        }
    }
}

} // namespace
} // namespace corbelan::testing
