#include "DownloadsScenes.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The Downloads page at full length, with and without a reviewed package, the recovery-kit panel
// in each main state with its details open, and the kit confirmation: every label gets the room
// its text needs.
TEST(DownloadsLayout, EveryLabelGetsTheRoomItsTextNeeds)
{
    QStringList seen;
    const DownloadsSceneViewer whole = [&seen](QWidget &shown, const QString &name) {
        seen << name;
        EXPECT_EQ(clippedLabelTexts(shown), "") << name.toStdString();
    };
    viewDownloadsScreens(whole);
    viewPageWithoutReviewedPackage(whole);
    EXPECT_EQ(seen, QStringList({"downloads-page", "downloads-kit-empty", "downloads-kit-drive",
                                 "downloads-kit-copying", "downloads-kit-copied", "downloads-kit-failed",
                                 "downloads-kit-confirm", "downloads-no-reviewed-package"}));
}

} // namespace
} // namespace corbelan::testing
