#include "OverviewScenes.h"
#include "OverviewTesting.h"

#include "views/overview/MacOSMap.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The overview of a Mac of each verdict, and of a model the catalog does not know, against
// macOS 26 in the main window at its first size: the verdict shows, and every label gets the room
// its text needs.
TEST(OverviewLayout, EachVerdictFitsTheWindowsFirstSize)
{
    for (const OverviewMac &mac : verdictMacs()) {
        SCOPED_TRACE(mac.name);
        LaunchedOverview launched(mac.profile, false);
        launched.target(26);
        ASSERT_TRUE(launched.model().assessment().has_value());
        ASSERT_EQ(launched.model().assessment()->targetMajor, 26);
        MainWindow &window = launched.window(kOverviewWindowSize);
        EXPECT_NE(window.findChild<QLabel *>(QStringLiteral("verdict-heading")), nullptr);
        EXPECT_EQ(clippedLabelTexts(window), "");
    }
}

// The overview in the main window as a person sees it, light and dark, at a narrower and a wide
// window, for a Mac that sees every release of the catalog on the map and a model the catalog
// does not know: every label gets the room its text needs, every tile the width its words need,
// and the chosen target is in view.
TEST(OverviewLayout, EveryReleaseAndAnUnknownModelShowWholeTexts)
{
    for (const OverviewMac &mac : mapMacs()) {
        for (const QSize &size : {QSize(1040, 760), QSize(1440, 900)}) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                                 .arg(QLatin1String(mac.name))
                                 .arg(size.width())
                                 .arg(dark ? "dark" : "light")
                                 .toStdString());
                LaunchedOverview launched(mac.profile, dark);
                ASSERT_TRUE(launched.model().assessment().has_value());
                MainWindow &window = launched.window(size);
                const auto *heading = window.findChild<QLabel *>(QStringLiteral("verdict-heading"));
                const auto *summary = window.findChild<QLabel *>(QStringLiteral("compatibility-summary"));
                ASSERT_TRUE(heading && summary);
                EXPECT_FALSE(shownPart(*heading, window).isEmpty());
                EXPECT_EQ(clippedLabelTexts(window), "");

                auto *map = window.findChild<MacOSMap *>();
                ASSERT_NE(map, nullptr);
                const std::optional<double> target = launched.model().target();
                for (const MacOSOption &option : map->options()) {
                    const auto *tile = map->findChild<QWidget *>(QStringLiteral("option-") + option.name);
                    ASSERT_NE(tile, nullptr);
                    EXPECT_GE(tile->width(), MacOSMap::contentWidth(option)) << option.name.toStdString();
                    if (target && *target == option.major) {
                        EXPECT_EQ(shownPart(*tile, window).size(), tile->size()) << "chosen tile out of view";
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace corbelan::testing
