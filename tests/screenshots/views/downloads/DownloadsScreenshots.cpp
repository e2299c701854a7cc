#include "app/views/downloads/DownloadsScenes.h"
#include "screenshots/Screenshots.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// Draws each scene in the chosen appearance.
DownloadsSceneViewer kept(bool dark)
{
    return [dark](QWidget &shown, const QString &name) { keepScreenshot(shown, inAppearance(name, dark)); };
}

// The Downloads page, the recovery-kit panel in its main states and its confirmation:
// downloads-page-*.png, downloads-kit-*.png.
TEST(Downloads, PageAndKitPanelInBothAppearances)
{
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        viewDownloadsScreens(kept(dark));
    }
}

// The page when the knowledge package reviews no patcher package:
// downloads-no-reviewed-package-{light,dark}.png.
TEST(Downloads, NoReviewedPackage)
{
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        viewPageWithoutReviewedPackage(kept(dark));
    }
}

} // namespace
} // namespace corbelan::testing
