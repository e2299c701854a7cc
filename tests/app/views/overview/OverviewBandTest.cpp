#include "app/LayoutChecks.h"
#include "app/design/DesignTesting.h"
#include "app/views/ProgramTesting.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "system/HardwareScanner.h"
#include "views/overview/MacOSOptionsList.h"
#include "views/overview/OverviewPage.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The longest run of rows between `top` and `bottom` (exclusive) drawn in one colour from edge to
// edge: an empty band the reader sees.
int longestEmptyBand(const QImage &image, int top, int bottom)
{
    int longest = 0;
    int run = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        const QRgb first = image.pixel(0, y);
        bool plain = true;
        for (int x = 1; x < image.width() && plain; ++x)
            plain = image.pixel(x, y) == first;
        run = plain ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The composed overview from its top to the verdict, at the window sizes people use, with the
// sidebar out and in: between the blocks there is never more room than the theme's widest spacing. A Mac
// whose tools answer nothing (as on this system, which has no sysctl or sw_vers) has no releases
// to map; a known Mac has its row of tiles.
TEST(OverviewBand, NoEmptyBandAboveTheVerdict)
{
    struct Reading
    {
        const char *name;
        HardwareProfile profile;
    };
    const Reading readings[] = {
        {"unread Mac", HardwareScanner::parse(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                              std::nullopt, std::nullopt)},
        {"known Mac", knownMac()},
    };
    const QSize sizes[] = {{900, 600}, {1200, 800}, {1440, 900}, {1920, 1080}};
    for (const Reading &reading : readings) {
        ProgramUnderTest program({}, [&reading](AppModelServices &services) {
            auto hardware = std::make_shared<FixtureHardware>();
            hardware->setProfile(reading.profile);
            services.hardware = hardware;
        });
        MainWindowController &controller = *program.app.delegate.mainWindow();
        controller.showWindow();
        program.settle();
        for (const QSize &size : sizes) {
            for (const bool collapsed : {false, true}) {
                SCOPED_TRACE(::testing::Message() << reading.name << " " << size.width() << "x" << size.height()
                                                  << (collapsed ? " sidebar in" : " sidebar out"));
                controller.window()->resize(size);
                program.settle();
                if (controller.isSidebarCollapsed() != collapsed)
                    controller.toggleSidebar();
                layOut(*controller.window());
                program.settle();
                ASSERT_EQ(controller.isSidebarCollapsed(), collapsed);

                auto *options = controller.window()->findChild<MacOSOptionsList *>();
                auto *verdict = controller.window()->findChild<QWidget *>(QStringLiteral("verdict"));
                ASSERT_NE(options, nullptr);
                ASSERT_NE(verdict, nullptr);
                QWidget *column = verdict->parentWidget();
                const QImage page = rendered(*column);
                EXPECT_LE(longestEmptyBand(page, 0, verdict->geometry().top()), Theme::Space::xxl);
            }
        }
    }
}

} // namespace
} // namespace corbelan::testing
