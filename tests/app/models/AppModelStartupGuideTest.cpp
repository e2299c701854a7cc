/*
 * Checks which startup guide the app model picks: "unknown" without a planner, otherwise a key
 * that follows the processor architecture of the Mac shown.
 */
#include "app/views/ViewTesting.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// --- The startup guide's route ----------------------------------------------------------------

TEST(AppModelStartupGuideKey, IsUnknownWithoutAPlanner)
{
    PageHarness page(patchedAssessment(), std::nullopt);
    ASSERT_EQ(page.model().planner(), nullptr);
    EXPECT_EQ(page.model().startupGuideKey(), QStringLiteral("unknown"));
}

// The assessment already names Macmini9,1 while the reading says x86_64, and the first answer is
// "intel": a reading's architecture wins over the catalog. Once the same model is entered by hand,
// the answer turns to "silicon".
TEST(AppModelStartupGuideKey, TakesAHandEnteredMacsArchitectureFromTheCatalog)
{
    CompatibilityAssessment assessment = patchedAssessment();
    assessment.status = QStringLiteral("official");
    assessment.route = QStringLiteral("apple");
    assessment.modelId = QStringLiteral("Macmini9,1");
    HardwareProfile profile = macProfile("MacBookPro11,3", "11.7");
    profile.architecture = QStringLiteral("x86_64");
    PageHarness page(assessment, planWith({}), profile);
    EXPECT_EQ(page.model().startupGuideKey(), QStringLiteral("intel"));

    // The catalog lists Macmini9,1 as arm64; a hand-entered Mac has no reading to go by.
    page.model().navigation().setDraftModel(QStringLiteral("Macmini9,1"));
    page.model().navigation().setDraftOS(QStringLiteral("14.6"));
    page.model().applyManual();
    ASSERT_TRUE(page.model().manual());
    EXPECT_EQ(page.model().startupGuideKey(), QStringLiteral("silicon"));
}

} // namespace
} // namespace corbelan::testing
