/*
 * Checks that makeSectionScreen gives each section its page, told by the widget's type and object
 * name. The screens are made without a parent, so each test owns its screen through a unique_ptr,
 * declared after the harness so that the screen goes before the model and preferences it was made
 * from. Health is tried both with and without health services, since the section must yield a
 * screen either way.
 */
#include "shell/SectionScreens.h"

#include "app/views/ViewTesting.h"
#include "design/InteractiveControl.h"
#include "design/SegmentedControl.h"
#include "health/PerformanceSessionStore.h"
#include "models/HealthModel.h"
#include "process/DiagnosticsLog.h"
#include "testing/FixtureVitalsSource.h"
#include "testing/ManualCheckpointQueue.h"
#include "testing/ManualSamplerQueue.h"
#include "views/downloads/DownloadsView.h"
#include "views/evidence/EvidenceView.h"
#include "views/health/HealthView.h"
#include "views/health/VitalsDashboard.h"
#include "views/health/workbench/WorkbenchView.h"
#include "views/overview/OverviewPage.h"
#include "views/troubleshooting/TroubleshootingView.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan::testing {
namespace {

TEST(SectionScreens, OverviewTroubleshootingAndEvidenceHaveTheirPages)
{
    PageHarness page(patchedAssessment(), planWith({}));
    Preferences &preferences = *page.app.preferences;

    const std::unique_ptr<QWidget> overview(
        makeSectionScreen(AppSection::Overview, page.model(), preferences, nullptr));
    EXPECT_NE(qobject_cast<OverviewPage *>(overview.get()), nullptr);
    EXPECT_EQ(overview->objectName(), QStringLiteral("overview"));

    const std::unique_ptr<QWidget> troubleshooting(
        makeSectionScreen(AppSection::Troubleshooting, page.model(), preferences, nullptr));
    EXPECT_NE(qobject_cast<TroubleshootingView *>(troubleshooting.get()), nullptr);
    EXPECT_EQ(troubleshooting->objectName(), QStringLiteral("troubleshooting"));

    // Set before the screen is made, because the test looks at the expanded state straight after
    // construction, with no event loop turn in which a later change could arrive.
    preferences.setShowTechnicalDetails(true);
    const std::unique_ptr<QWidget> evidence(
        makeSectionScreen(AppSection::Evidence, page.model(), preferences, nullptr));
    auto *evidencePage = qobject_cast<EvidenceView *>(evidence.get());
    // Stops the test here, as the next line follows the pointer.
    ASSERT_NE(evidencePage, nullptr);
    EXPECT_TRUE(evidencePage->technicalExpanded());
}

TEST(SectionScreens, HealthShowsTheFrameWhenThereIsAHealthSide)
{
    AppModelHarness app;
    DiagnosticsLog log{app.folder.filePath(QStringLiteral("health.log"))};
    // Installed before start(), so that the health services are in place when the harness brings
    // the model up.
    app.adjustServices = [&app, &log](AppModelServices &services) {
        services.makeHealthServices = [&app, &log] {
            HealthModelServices health;
            // The sampler's clock and `health.now` below both read `app.now` when called, so they
            // share the harness's time and cannot drift apart.
            health.sampler = std::make_unique<VitalsSampler>(
                std::make_shared<FixtureVitalsSource>(), HealthModel::samplerConfiguration(),
                std::make_unique<ManualSamplerQueue>(), [&app] { return app.now; });
            // Sessions are kept under the harness's own folder, apart from any real recordings.
            health.store =
                std::make_shared<PerformanceSessionStore>(app.folder.filePath(QStringLiteral("Sessions")), &log);
            health.checkpointQueue = std::make_unique<ManualCheckpointQueue>();
            health.executor = app.executor;
            health.now = [&app] { return app.now; };
            return health;
        };
    };
    app.start();
    app.settle();

    const std::unique_ptr<QWidget> screen(makeSectionScreen(AppSection::Health, *app.model, *app.preferences, nullptr));
    auto *frame = qobject_cast<HealthView *>(screen.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->objectName(), QStringLiteral("section-health"));
    EXPECT_NE(qobject_cast<VitalsDashboard *>(frame->page()), nullptr);
    // Segment 1 is the Workbench. Activating it changes the model's tab at once, while the frame's
    // page follows only after posted events are delivered, so the two are checked on either side
    // of that step.
    frame->tabs()->segment(1)->activate();
    EXPECT_EQ(app.model->health()->tab(), HealthTab::Workbench);
    // The frame draws the new tab on the next turn of the event loop.
    QCoreApplication::sendPostedEvents();
    // Asks the frame for its page again, since the one it had before the switch was the dashboard.
    EXPECT_NE(qobject_cast<WorkbenchView *>(frame->page()), nullptr);
}

TEST(SectionScreens, HealthWithoutAHealthSideShowsItsTitle)
{
    // This harness is given no health services, unlike the one in the test above.
    PageHarness page(patchedAssessment(), planWith({}));
    const std::unique_ptr<QWidget> screen(
        makeSectionScreen(AppSection::Health, page.model(), *page.app.preferences, nullptr));
    // The cast must fail: without a health side the section gets another kind of widget. It keeps
    // the object name "section-health", so a lookup by name finds the section in both cases.
    EXPECT_EQ(qobject_cast<HealthView *>(screen.get()), nullptr);
    EXPECT_EQ(screen->objectName(), QStringLiteral("section-health"));
}

TEST(SectionScreens, DownloadsShowsThePageOverThePreparationController)
{
    AppModelHarness app;
    app.start();
    app.settle();
    const std::unique_ptr<QWidget> screen(
        makeSectionScreen(AppSection::Downloads, *app.model, *app.preferences, nullptr));
    // Only type and name are checked here; the page's content is left alone.
    EXPECT_NE(qobject_cast<DownloadsView *>(screen.get()), nullptr);
    EXPECT_EQ(screen->objectName(), QStringLiteral("downloads"));
}

} // namespace
} // namespace corbelan::testing
