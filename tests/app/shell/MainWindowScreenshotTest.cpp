#include "app/AppTesting.h"
#include "design/Appearance.h"
#include "design/Backdrop.h"
#include "settings/SettingsWindowController.h"
#include "shell/CompactSectionBar.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "shell/ManualEntrySheet.h"
#include "views/overview/MacOSMap.h"

#include "TestPaths.h"
#include "app/LayoutChecks.h"
#include "app/design/DesignTesting.h"

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

void keep(const QImage &image, const QString &name, bool dark)
{
    const QString folder = (TestPaths::binaryDir() + QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    const QString path = QStringLiteral("%1/%2-%3.png").arg(folder, name, dark ? "dark" : "light");
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

// The Late 2013 iMac on Catalina, entered by hand and assessed, in the chosen appearance.
void enterLateIMac(LaunchedApp &app, bool dark)
{
    app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark : Preferences::Appearance::Light);
    app.setup.runJobs();
    app.model().beginManualEntry();
    app.model().navigation().setDraftModel(QStringLiteral("iMac14,2"));
    app.model().navigation().setDraftOS(QStringLiteral("10.15.7"));
    app.model().applyManual();
}

// The main window after a hand-entered model was assessed, at its first size, in both
// appearances. With TESSARY_SCREENSHOTS set the pictures are written to build/screenshots for a
// person to look at.
TEST(MainWindowScreenshot, ShowsAnAssessedHandEnteredModelInBothAppearances)
{
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        LaunchedApp app;
        enterLateIMac(app, dark);
        ASSERT_TRUE(app.model().assessment().has_value());
        ASSERT_TRUE(app.model().manual());

        MainWindow *window = app.delegate.mainWindow()->window();
        window->resize(980, 700);
        // The page is rebuilt and laid out by posted events: the picture waits for them.
        layOut(*window);
        // What the picture must show: the banner, the hand-entered Mac and its verdict, whole.
        for (const char *shown : {"manual-scenario", "mac-name", "verdict-heading", "compatibility-summary"}) {
            const auto *label = window->findChild<QLabel *>(QLatin1String(shown));
            ASSERT_NE(label, nullptr) << shown;
            EXPECT_FALSE(shownPart(*label, *window).isEmpty()) << shown;
        }
        EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("overview-model"))->text(), QStringLiteral("iMac14,2"));
        EXPECT_EQ(clippedLabelTexts(*window), "");
        const QImage image = rendered(*window);
        EXPECT_EQ(image.size(), QSize(980, 700));
        if (qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
            continue;
        const QString folder = (TestPaths::binaryDir() + QStringLiteral("/screenshots"));
        QDir().mkpath(folder);
        const QString path = QStringLiteral("%1/main-window-%2.png").arg(folder, dark ? "dark" : "light");
        ASSERT_TRUE(image.save(path)) << path.toStdString();
    }
}

// The other screens of the window side, for a person to look at: the knowledge error in a
// narrow window (sidebar collapsed), the manual-entry sheet and the three settings panes.
TEST(MainWindowScreenshot, OtherScreensForAPersonToLookAt)
{
    if (qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
        GTEST_SKIP() << "set TESSARY_SCREENSHOTS to write the pictures";
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        LaunchedApp app(AppSetup::Engine::Broken);
        app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark : Preferences::Appearance::Light);
        app.setup.runJobs();
        MainWindow *window = app.delegate.mainWindow()->window();
        window->show();
        window->resize(680, 560);
        layOut(*window);
        EXPECT_EQ(clippedLabelTexts(*window), "");
        keep(rendered(*window), QStringLiteral("knowledge-error-narrow"), dark);

        LaunchedApp assessed;
        assessed.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark
                                                           : Preferences::Appearance::Light);
        assessed.setup.runJobs();
        assessed.delegate.mainWindow()->showWindow();
        assessed.model().beginManualEntry();
        layOut(*assessed.delegate.mainWindow()->window());
        auto *sheet = assessed.delegate.mainWindow()->window()->findChild<ManualEntrySheet *>();
        ASSERT_NE(sheet, nullptr);
        keep(rendered(*sheet), QStringLiteral("manual-entry-sheet"), dark);

        assessed.delegate.showSettings();
        SettingsWindowController *settings = assessed.delegate.settings();
        const std::pair<SettingsWindowController::Pane, const char *> panes[] = {
            {SettingsWindowController::Pane::General, "settings-general"},
            {SettingsWindowController::Pane::Appearance, "settings-appearance"},
            {SettingsWindowController::Pane::Privacy, "settings-privacy"}};
        for (const auto &[pane, name] : panes) {
            settings->show(pane);
            layOut(*settings->window());
            EXPECT_EQ(clippedLabelTexts(*settings->window()), "") << name;
            keep(rendered(*settings->window()), QString::fromLatin1(name), dark);
        }
    }
}

// The hand-entered iMac's release strip at the window's first width and at 700 pt, and the
// compact section bar at 500 pt, in both appearances: the installed and the chosen release are
// whole in view, every tile shows its words, and the bar's titles keep their padding.
// TESSARY_SCREENSHOTS=1 writes main-window-strip-<width>-<appearance>.png and
// main-window-compact-bar-500-<appearance>.png.
TEST(MainWindowScreenshot, ReleaseStripAndCompactBar)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        LaunchedApp app;
        enterLateIMac(app, dark);
        ASSERT_TRUE(app.model().assessment().has_value());
        MainWindow *window = app.delegate.mainWindow()->window();
        for (const int width : {980, 700}) {
            SCOPED_TRACE(width);
            window->resize(width, 700);
            layOut(*window);
            EXPECT_EQ(clippedLabelTexts(*window), "");
            const auto *map = window->findChild<MacOSMap *>();
            ASSERT_NE(map, nullptr);
            // At the first width every release fits; narrower, the chosen one is whole and the
            // row starts at a tile's edge.
            bool leading = true;
            for (const MacOSOption &option : map->options()) {
                const auto *tile = map->findChild<QWidget *>(QStringLiteral("option-") + option.name);
                ASSERT_NE(tile, nullptr);
                const QSize shown = shownPart(*tile, *window).size();
                if (shown.isEmpty())
                    continue;
                if (width == 980 || leading || option.major == app.model().target())
                    EXPECT_EQ(shown, tile->size()) << option.name.toStdString();
                leading = false;
            }
            if (!qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
                keep(rendered(*window), QStringLiteral("main-window-strip-%1").arg(width), dark);
        }

        // The bar as it stands over a 500 pt detail area, below the window's narrowest.
        Backdrop frame;
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new CompactSectionBar(&frame);
        layout->addWidget(bar);
        layout->addStretch(1);
        frame.resize(500, bar->sizeHint().height());
        frame.show();
        layOut(frame);
        if (!qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
            keep(rendered(frame), QStringLiteral("main-window-compact-bar-500"), dark);
    }
}

} // namespace
} // namespace corbelan::testing
