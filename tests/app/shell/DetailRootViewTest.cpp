/*
 * Checks which content the detail area shows, when it is rebuilt, and how the bars above it follow
 * the model. The pure functions for the content rule, the identity key and the banner text are
 * tested directly. The other tests launch the app with test jobs that wait until runJobs() is
 * called, then change the model. The model changes at once but the view redraws on a later turn of
 * the event loop, so processEvents() must come between a change and a check of the view.
 */
#include "shell/DetailRootView.h"
#include "CaseName.h"
#include "app/AppTesting.h"
#include "design/NativeButton.h"
#include "design/SegmentedControl.h"
#include "design/ThemedLabel.h"
#include "shell/CompactSectionBar.h"
#include "shell/KnowledgeErrorView.h"
#include "shell/LoadingView.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "shell/ManualScenarioBanner.h"

#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

struct ContentCase
{
    const char *name;
    bool engineError;
    bool scanning;
    bool assessment;
    DetailContent expected;
};

class DetailContentRule : public ::testing::TestWithParam<ContentCase>
{
};

TEST_P(DetailContentRule, TakesTheFirstRuleThatApplies)
{
    const ContentCase &content = GetParam();
    EXPECT_EQ(detailContent(content.engineError, content.scanning, content.assessment), content.expected);
}

// An error wins even while reading is under way. With no error and no reading, a missing
// assessment still shows loading, so a section appears only once there is something to show in it.
INSTANTIATE_TEST_SUITE_P(
    Rules, DetailContentRule,
    ::testing::Values(ContentCase{"error_while_reading", true, true, false, DetailContent::KnowledgeError},
                      ContentCase{"error_alone", true, false, false, DetailContent::KnowledgeError},
                      ContentCase{"reading", false, true, false, DetailContent::Loading},
                      ContentCase{"no_assessment_yet", false, false, false, DetailContent::Loading},
                      ContentCase{"assessed", false, false, true, DetailContent::Section}),
    CaseName());

TEST(DetailIdentityKey, JoinsSectionScenarioModelAndVersion)
{
    // Empty parts keep their separators, so the key always has four fields. Without a profile the
    // last two are empty, and a profile with neither value set gives the same ending.
    EXPECT_EQ(detailIdentityKey(AppSection::Overview, false, std::nullopt), QStringLiteral("overview|false||"));
    HardwareProfile profile;
    EXPECT_EQ(detailIdentityKey(AppSection::Evidence, true, profile), QStringLiteral("evidence|true||"));
    profile.modelIdentifier = QStringLiteral("iMac14,2");
    profile.osVersion = QStringLiteral("10.15.7");
    EXPECT_EQ(detailIdentityKey(AppSection::InstallerUSB, true, profile),
              QStringLiteral("installerUSB|true|iMac14,2|10.15.7"));
}

// Finds the view by its object name and dereferences it unchecked, so the main window must already
// exist. The reference is valid only as long as that window.
DetailRootView &detailOf(LaunchedApp &app)
{
    return *app.delegate.mainWindow()->window()->findChild<DetailRootView *>(QStringLiteral("detail"));
}

TEST(DetailRoot, ShowsLoadingWhileReadingThenTheSection)
{
    LaunchedApp app;
    DetailRootView &detail = detailOf(app);
    // The jobs have not run yet, so the app is still in its first loading state.
    EXPECT_EQ(detail.contentKind(), DetailContent::Loading);
    EXPECT_NE(qobject_cast<LoadingView *>(detail.content()), nullptr);
    app.setup.runJobs();
    // The detail redraws on the next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(detail.contentKind(), DetailContent::Section);
    EXPECT_EQ(detail.content()->objectName(), QStringLiteral("overview"));
    app.model().setSection(AppSection::Health);
    QCoreApplication::processEvents();
    EXPECT_EQ(detail.content()->objectName(), QStringLiteral("section-health"));
}

TEST(DetailRoot, AnEngineErrorShowsTheKnowledgeErrorAndTryAgainRetries)
{
    // One failure is set up, so the first reading fails and the retry can succeed.
    LaunchedApp app(AppSetup::Engine::Broken);
    *app.setup.engineFailures = 1;
    app.setup.runJobs();
    QCoreApplication::processEvents();
    DetailRootView &detail = detailOf(app);
    ASSERT_EQ(detail.contentKind(), DetailContent::KnowledgeError);
    auto *error = qobject_cast<KnowledgeErrorView *>(detail.content());
    ASSERT_NE(error, nullptr);
    // Guards the loop below, which dereferences the error text.
    ASSERT_TRUE(app.model().scenario().engineError().has_value());
    // Any one label with the model's exact error text is enough, wherever it sits in the view.
    bool messageShown = false;
    for (const ThemedLabel *label : error->findChildren<ThemedLabel *>())
        messageShown = messageShown || label->text() == *app.model().scenario().engineError();
    EXPECT_TRUE(messageShown);
    EXPECT_NE(error->findChild<ThemedLabel *>(QStringLiteral("knowledge-error")), nullptr);

    NativeButton *retry = error->retryButton();
    EXPECT_EQ(retry->objectName(), QStringLiteral("retry-knowledge"));
    // Shown first so that the simulated click lands on a visible button.
    app.delegate.mainWindow()->showWindow();
    QTest::mouseClick(retry, Qt::LeftButton);
    // Checked before events are processed: the click itself clears the error and produces the
    // assessment, and only the view has to wait.
    EXPECT_FALSE(app.model().scenario().engineError().has_value());
    EXPECT_TRUE(app.model().assessment().has_value());
    // The redraw may replace the error view, so the error and retry pointers are not used after
    // this.
    QCoreApplication::processEvents();
    EXPECT_EQ(detail.contentKind(), DetailContent::Section);
}

TEST(DetailRoot, ShowsTheCompactBarAboveTheManualBanner)
{
    LaunchedApp app;
    app.setup.runJobs();
    DetailRootView &detail = detailOf(app);
    auto *bar = detail.findChild<CompactSectionBar *>();
    auto *banner = detail.findChild<ManualScenarioBanner *>();
    ASSERT_TRUE(bar && banner);
    // isHidden() tells whether the widget itself was hidden, whether or not its window is on
    // screen, so this works without showing the window.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(banner->isHidden());

    // Collapsing the sidebar brings up the compact bar; applying a manual scenario brings up the
    // banner.
    app.delegate.mainWindow()->toggleSidebar();
    QCoreApplication::processEvents();
    EXPECT_TRUE(app.model().navigation().sidebarCollapsed());
    app.model().beginManualEntry();
    app.model().navigation().setDraftModel(QStringLiteral("iMac14,2"));
    // An empty version is allowed and appears in the banner as "no macOS version".
    app.model().navigation().setDraftOS(QString());
    app.model().applyManual();
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(banner->isHidden());
    // Compares positions in the layout and not coordinates, so the order can be checked without
    // laying out the window.
    const auto *stack = detail.layout();
    EXPECT_LT(stack->indexOf(bar), stack->indexOf(banner));
    EXPECT_LT(stack->indexOf(banner), stack->indexOf(detail.content()));
    EXPECT_EQ(banner->scenarioLabel()->text(), QStringLiteral("iMac14,2 · no macOS version"));
    EXPECT_FALSE(banner->useThisMacButton()->isHidden());

    // Choosing a segment selects the section in the model.
    app.model().setSection(AppSection::Overview);
    // The section was just set to Overview, so reading Preparation afterwards proves that the
    // segment made the change. No events are processed, so the model must change during the call.
    bar->picker()->segment(2)->activate();
    EXPECT_EQ(app.model().navigation().section(), AppSection::Preparation);
}

TEST(ManualScenarioLine, NamesMissingParts)
{
    // Each missing part has its own wording, and the separator stays even when both are missing.
    EXPECT_EQ(manualScenarioLine(std::nullopt, std::nullopt), QStringLiteral("No model · no macOS version"));
    EXPECT_EQ(manualScenarioLine(QStringLiteral("MacBookPro11,3"), QStringLiteral("12.7")),
              QStringLiteral("MacBookPro11,3 · macOS 12.7"));
}

} // namespace
} // namespace corbelan::testing
