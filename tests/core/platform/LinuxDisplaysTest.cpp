/*
 * Checks how LinuxDisplays turns the class folder of a sysfs tree into a list of connected
 * displays. Each test writes just the files it needs into a fake tree, passes the root to a new
 * LinuxDisplays and examines the optional list. An empty list and a missing list are separate
 * results: the first is for a class tree without graphics devices, the second for a root with no
 * class tree.
 */
#include "platform/LinuxDisplays.h"

#include "core/platform/FakeSysTree.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::FakeSysTree;

TEST(LinuxDisplaysTest, ListsConnectedConnectorsAndKnowsEmbeddedPanels)
{
    FakeSysTree tree;
    const QString drm = QStringLiteral("class/drm/");
    // These two entries have no status file and must not show up as displays.
    tree.file(drm + QStringLiteral("card0/dev"), QStringLiteral("226:0"));
    tree.file(drm + QStringLiteral("renderD128/dev"), QStringLiteral("226:128"));
    tree.file(drm + QStringLiteral("card0-eDP-1/status"), QStringLiteral("connected"));
    tree.file(drm + QStringLiteral("card0-HDMI-A-1/status"), QStringLiteral("connected"));
    tree.file(drm + QStringLiteral("card0-DP-1/status"), QStringLiteral("disconnected"));
    tree.file(drm + QStringLiteral("card0-Writeback-1/status"), QStringLiteral("unknown"));
    tree.file(drm + QStringLiteral("card1-LVDS-1/status"), QStringLiteral("connected"));
    tree.file(drm + QStringLiteral("card1-DSI-1/status"), QStringLiteral("connected"));
    tree.file(drm + QStringLiteral("card1-DP-2/status"), QStringLiteral("connected"));

    auto displays = LinuxDisplays(tree.root()).onlineDisplays();
    ASSERT_TRUE(displays.has_value());
    // Sorted so that the test does not depend on folder order; capitals sort before small letters,
    // which puts "eDP-1" last.
    std::sort(displays->begin(), displays->end(),
              [](const OnlineDisplay &a, const OnlineDisplay &b) { return a.name < b.name; });
    // Only the card prefix is dropped, so "card0-HDMI-A-1" becomes "HDMI-A-1". The flag is true
    // for the eDP, LVDS and DSI connectors.
    const QList<OnlineDisplay> expected{
        {QStringLiteral("DP-2"), false},  {QStringLiteral("DSI-1"), true}, {QStringLiteral("HDMI-A-1"), false},
        {QStringLiteral("LVDS-1"), true}, {QStringLiteral("eDP-1"), true},
    };
    EXPECT_EQ(*displays, expected);
}

TEST(LinuxDisplaysTest, AComputerWithoutGraphicsDevicesHasNoDisplays)
{
    FakeSysTree tree;
    tree.file(QStringLiteral("class/net/lo/type"), QStringLiteral("772"));
    const auto displays = LinuxDisplays(tree.root()).onlineDisplays();
    ASSERT_TRUE(displays.has_value());
    EXPECT_TRUE(displays->isEmpty());
}

TEST(LinuxDisplaysTest, WithoutADeviceClassTreeTheDisplaysCannotBeListed)
{
    FakeSysTree tree;
    EXPECT_FALSE(LinuxDisplays(tree.root()).onlineDisplays().has_value());
}

} // namespace
} // namespace corbelan
