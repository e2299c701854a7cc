#include "shell/AppDelegate.h"

#include "app/AppTesting.h"
#include "app/design/DesignTesting.h"
#include "design/Announcer.h"
#include "design/DesktopAppearance.h"
#include "design/FixedDesktopAppearance.h"
#include "shell/AppBrand.h"
#include "shell/AppUpdater.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

TEST(AppDelegate, DrawsTheProgramInTheChosenAppearanceFromLaunchOn)
{
    AppearanceScope system(AppearancePreference::System);
    AppSetup setup;
    std::unique_ptr<Preferences> preferences = setup.makePreferences();
    preferences->setAppearance(Preferences::Appearance::Dark);
    EXPECT_EQ(Appearance::shared().preference(), AppearancePreference::System);

    AppDelegate delegate(
        std::move(preferences), [&setup] { return setup.services(); }, [] {});
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(Appearance::shared().preference(), AppearancePreference::Dark);

    const QList<AppearancePreference> drawn{AppearancePreference::System, AppearancePreference::Light,
                                            AppearancePreference::Dark};
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        delegate.preferences().setAppearance(Preferences::allAppearances().at(i));
        EXPECT_EQ(Appearance::shared().preference(), drawn.at(i)) << i;
    }
}

// What the toolkit draws by itself (menus, file dialogs) takes the application palette: it follows
// the chosen appearance, "system" still follows the desktop, and the desktop's palette comes
// back when the program ends.
TEST(AppDelegate, MenusAndDialogsFollowTheAppearance)
{
    Appearance::shared().setDesktop(std::make_unique<FixedDesktopAppearance>());
    const QPalette previous = QApplication::palette();
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(light);
    AppearanceScope system(AppearancePreference::System);
    {
        AppSetup setup;
        std::unique_ptr<Preferences> preferences = setup.makePreferences();
        preferences->setAppearance(Preferences::Appearance::Dark);
        AppDelegate delegate(
            std::move(preferences), [&setup] { return setup.services(); }, [] {});
        delegate.applicationDidFinishLaunching();

        const auto windowColor = [] {
            QFileDialog dialog;
            QMenu menu;
            EXPECT_EQ(menu.palette().color(QPalette::Window), dialog.palette().color(QPalette::Window));
            return dialog.palette().color(QPalette::Window);
        };
        EXPECT_EQ(windowColor(), QColor(0x0D1422)) << "the dark canvas";
        EXPECT_EQ(QApplication::palette().color(QPalette::Text), QColor(0xEDF3FF));

        delegate.preferences().setAppearance(Preferences::Appearance::Light);
        EXPECT_EQ(windowColor(), QColor(0xEAF0F8)) << "the light canvas";

        // The program's own dark palette must not make "system" dark on a light desktop.
        delegate.preferences().setAppearance(Preferences::Appearance::Dark);
        delegate.preferences().setAppearance(Preferences::Appearance::System);
        EXPECT_FALSE(Appearance::shared().isDark());
        EXPECT_EQ(windowColor(), QColor(0xEAF0F8));
        delegate.preferences().setAppearance(Preferences::Appearance::Dark);
    }
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
    QApplication::setPalette(previous);
    Appearance::shared().setDesktop(makeDesktopAppearance());
}

TEST(AppDelegate, HandsTheModelsAnnouncementsToTheAnnouncer)
{
    LaunchedApp app;
    Announcer::clearRecent();

    app.setup.runJobs();

    ASSERT_FALSE(Announcer::recent().isEmpty());
    EXPECT_EQ(Announcer::recent().last().message, QStringLiteral("Finished reading this Mac."));
    Announcer::clearRecent();
}

TEST(AppDelegate, StartsTheUpdaterOffOnThisSystem)
{
    LaunchedApp app;
    ASSERT_NE(app.delegate.updater(), nullptr);
    EXPECT_FALSE(app.delegate.updater()->isAvailable());
    EXPECT_EQ(app.delegate.updater()->unavailableReason(),
              QStringLiteral("This copy of Tessary isn’t the released app."));
    // "Check for Updates…" opens the download page, so it is enabled exactly when the build has one.
    const MenuState state = app.delegate.menuState();
    EXPECT_TRUE(state.updaterExists);
    EXPECT_EQ(state.updaterCanCheck, AppBrand::newerVersion().has_value());
}

} // namespace
} // namespace corbelan::testing
