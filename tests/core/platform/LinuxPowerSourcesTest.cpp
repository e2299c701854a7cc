#include "platform/LinuxPowerSources.h"

#include "core/platform/FakeSysTree.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::FakeSysTree;

PowerSourceDescription source(std::optional<QString> type, std::optional<QString> state)
{
    return PowerSourceDescription{std::move(type), std::move(state)};
}

TEST(LinuxPowerSourcesTest, DescribesEachPowerSupplyInNameOrder)
{
    FakeSysTree tree;
    const QString folder = QStringLiteral("class/power_supply/");
    tree.file(folder + QStringLiteral("AC/type"), QStringLiteral("Mains"));
    tree.file(folder + QStringLiteral("AC/online"), QStringLiteral("1"));
    tree.file(folder + QStringLiteral("BAT0/type"), QStringLiteral("Battery"));
    tree.file(folder + QStringLiteral("BAT0/scope"), QStringLiteral("System"));
    tree.file(folder + QStringLiteral("BAT0/status"), QStringLiteral("Discharging"));
    tree.file(folder + QStringLiteral("BAT1/type"), QStringLiteral("Battery"));
    tree.file(folder + QStringLiteral("BAT1/status"), QStringLiteral("Charging"));
    tree.file(folder + QStringLiteral("BAT2/type"), QStringLiteral("Battery"));
    tree.file(folder + QStringLiteral("BAT2/status"), QStringLiteral("Full"));
    tree.file(folder + QStringLiteral("BAT3/type"), QStringLiteral("Battery"));
    tree.file(folder + QStringLiteral("BAT3/status"), QStringLiteral("Not charging"));
    tree.file(folder + QStringLiteral("BAT4/type"), QStringLiteral("Battery"));
    tree.file(folder + QStringLiteral("BAT4/status"), QStringLiteral("Unknown"));
    tree.file(folder + QStringLiteral("broken/uevent"), QString());
    tree.file(folder + QStringLiteral("hidpp_battery_0/type"), QStringLiteral("Battery"));
    tree.file(folder + QStringLiteral("hidpp_battery_0/scope"), QStringLiteral("Device"));
    tree.file(folder + QStringLiteral("hidpp_battery_0/status"), QStringLiteral("Discharging"));

    const auto sources = LinuxPowerSources(tree.root()).sources();
    ASSERT_TRUE(sources.has_value());
    const QString internal = QStringLiteral("InternalBattery");
    const QList<PowerSourceDescription> expected{
        source(QStringLiteral("Mains"), std::nullopt),
        source(internal, QStringLiteral("Battery Power")),
        source(internal, QStringLiteral("AC Power")),
        source(internal, QStringLiteral("AC Power")),
        source(internal, QStringLiteral("AC Power")),
        source(internal, QStringLiteral("Unknown")),
        source(std::nullopt, std::nullopt),
        // A wireless mouse's battery is not the computer's.
        source(QStringLiteral("Battery"), QStringLiteral("Battery Power")),
    };
    EXPECT_EQ(*sources, expected);
}

TEST(LinuxPowerSourcesTest, AnEmptyPowerSupplyClassListsNoSources)
{
    FakeSysTree tree;
    tree.file(QStringLiteral("class/power_supply/.keep"), QString());
    const auto sources = LinuxPowerSources(tree.root()).sources();
    ASSERT_TRUE(sources.has_value());
    EXPECT_TRUE(sources->isEmpty());
}

TEST(LinuxPowerSourcesTest, WithoutAPowerSupplyClassThereIsNoList)
{
    FakeSysTree tree;
    EXPECT_FALSE(LinuxPowerSources(tree.root()).sources().has_value());
}

} // namespace
} // namespace corbelan
