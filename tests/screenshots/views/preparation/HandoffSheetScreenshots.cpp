#include "app/design/DesignTesting.h"
#include "app/views/preparation/HandoffTesting.h"
#include "design/DisclosureButton.h"
#include "screenshots/Screenshots.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The hand-off sheet of the patcher route through the shipped installation guide, a Mac entered
// by hand, "missing" help open: prep-workspace-handoff-{light,dark}.png.
TEST(HandoffSheet, PatcherRouteWithHelpOpen)
{
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        HandoffInputs in = patcherHandoff();
        in.useGuide(InstallationGuide::shared(), QStringLiteral("oclp"));
        in.manual = true;
        InstallationHandoffSheet sheet(in, {}, nullptr);
        sheet.findChild<DisclosureButton *>(QStringLiteral("installation-guide-missing"))->activate();
        sheet.show();
        QCoreApplication::processEvents();
        keepScreenshot(sheet, inAppearance(QStringLiteral("prep-workspace-handoff"), dark));
    }
}

} // namespace
} // namespace corbelan::testing
