#include "app/LaunchedInAppearance.h"
#include "app/LayoutChecks.h"
#include "app/design/DesignTesting.h"
#include "app/shell/HandEnteredIMac.h"
#include "design/Backdrop.h"
#include "design/NativeCheckbox.h"
#include "screenshots/Screenshots.h"
#include "settings/SettingsWindowController.h"
#include "shell/CompactSectionBar.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "shell/ManualEntrySheet.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The main window after a hand-entered model was assessed, at its first size:
// main-window-<appearance>.png.
TEST(MainWindow, HandEnteredModelInBothAppearances)
{
    for (const bool dark : {false, true}) {
        HandEnteredIMac shown(dark);
        ASSERT_TRUE(shown.app.model().assessment().has_value());
        keepScreenshot(shown.window({980, 700}), inAppearance(QStringLiteral("main-window"), dark));
    }
}

// The other screens of the window side: the knowledge error in a narrow window (sidebar
// collapsed) and the manual-entry sheet.
TEST(MainWindow, OtherScreens)
{
    for (const bool dark : {false, true}) {
        LaunchedInAppearance broken(dark, AppSetup::Engine::Broken);
        MainWindow *window = broken.app.delegate.mainWindow()->window();
        window->show();
        window->resize(680, 560);
        layOut(*window);
        keepScreenshot(*window, inAppearance(QStringLiteral("knowledge-error-narrow"), dark));

        LaunchedInAppearance assessed(dark);
        AppDelegate &delegate = assessed.app.delegate;
        delegate.mainWindow()->showWindow();
        assessed.app.model().beginManualEntry();
        layOut(*delegate.mainWindow()->window());
        auto *sheet = delegate.mainWindow()->window()->findChild<ManualEntrySheet *>();
        ASSERT_NE(sheet, nullptr);
        keepScreenshot(*sheet, inAppearance(QStringLiteral("manual-entry-sheet"), dark));
    }
}

// The settings window on each of its panes, each as tall as the pane, and the General pane once
// more with the notice that settings can't be saved (the settings file is a folder):
// settings-<pane>-<appearance>.png and settings-general-save-failure-<appearance>.png.
TEST(Settings, EveryPane)
{
    for (const bool dark : {false, true}) {
        LaunchedInAppearance assessed(dark);
        AppDelegate &delegate = assessed.app.delegate;
        delegate.showSettings();
        SettingsWindowController *settings = delegate.settings();
        const std::pair<SettingsWindowController::Pane, const char *> panes[] = {
            {SettingsWindowController::Pane::General, "settings-general"},
            {SettingsWindowController::Pane::Appearance, "settings-appearance"},
            {SettingsWindowController::Pane::Privacy, "settings-privacy"}};
        for (const auto &[pane, name] : panes) {
            settings->show(pane);
            layOut(*settings->window());
            keepScreenshot(*settings->window(), inAppearance(QString::fromLatin1(name), dark));
        }

        settings->show(SettingsWindowController::Pane::General);
        const QString file = assessed.app.setup.folder.filePath(QStringLiteral("defaults.json"));
        QFile::remove(file);
        ASSERT_TRUE(QDir().mkdir(file));
        auto *remember = settings->window()->findChild<NativeCheckbox *>(QStringLiteral("settings-remember-target"));
        ASSERT_NE(remember, nullptr);
        remember->activate();
        layOut(*settings->window());
        keepScreenshot(*settings->window(), inAppearance(QStringLiteral("settings-general-save-failure"), dark));
        ASSERT_TRUE(QDir().rmdir(file));
    }
}

// The hand-entered iMac's release row at the window's first width and at 700 pt, and the
// compact section bar as it stands over a 500 pt detail area, below the window's narrowest:
// main-window-strip-<width>-<appearance>.png and main-window-compact-bar-500-<appearance>.png.
TEST(MainWindow, ReleaseRowAndCompactBar)
{
    for (const bool dark : {false, true}) {
        HandEnteredIMac shown(dark);
        ASSERT_TRUE(shown.app.model().assessment().has_value());
        for (const int width : {980, 700})
            keepScreenshot(shown.window({width, 700}),
                           inAppearance(QStringLiteral("main-window-strip-%1").arg(width), dark));

        Backdrop frame;
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new CompactSectionBar(&frame);
        layout->addWidget(bar);
        layout->addStretch(1);
        frame.resize(500, bar->sizeHint().height());
        frame.show();
        layOut(frame);
        keepScreenshot(frame, inAppearance(QStringLiteral("main-window-compact-bar-500"), dark));
    }
}

} // namespace
} // namespace corbelan::testing
