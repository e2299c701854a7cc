#include "shell/AppDelegate.h"

#include "app/AppTesting.h"
#include "app/design/DesignTesting.h"
#include "design/Announcer.h"
#include "shell/AppBrand.h"
#include "shell/AppUpdater.h"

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
