#include "shell/SectionScreens.h"

#include "app/views/ViewTesting.h"
#include "views/evidence/EvidenceView.h"
#include "views/overview/OverviewPage.h"
#include "views/troubleshooting/TroubleshootingView.h"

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

    preferences.setShowTechnicalDetails(true);
    const std::unique_ptr<QWidget> evidence(
        makeSectionScreen(AppSection::Evidence, page.model(), preferences, nullptr));
    auto *evidencePage = qobject_cast<EvidenceView *>(evidence.get());
    ASSERT_NE(evidencePage, nullptr);
    EXPECT_TRUE(evidencePage->technicalExpanded());
}

} // namespace
} // namespace corbelan::testing
