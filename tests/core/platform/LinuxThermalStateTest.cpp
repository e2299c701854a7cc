#include "platform/LinuxThermalState.h"
#include "platform/LinuxSystemStatistics.h"

#include "core/TestPrinters.h"
#include "core/platform/FakeSysTree.h"

#include <QFile>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::FakeSysTree;

struct Trip
{
    const char *type;
    int milliCelsius;
};

struct Zone
{
    int milliCelsius;
    QList<Trip> trips;
};

// Writes thermal_zone<N> folders as the kernel lays them out.
void writeZones(FakeSysTree &sys, const QList<Zone> &zones)
{
    for (qsizetype index = 0; index < zones.size(); ++index) {
        const QString folder = QStringLiteral("class/thermal/thermal_zone%1/").arg(index);
        sys.file(folder + QStringLiteral("type"), QStringLiteral("x86_pkg_temp"));
        sys.file(folder + QStringLiteral("temp"), QString::number(zones.at(index).milliCelsius));
        for (qsizetype trip = 0; trip < zones.at(index).trips.size(); ++trip) {
            const QString prefix = folder + QStringLiteral("trip_point_%1_").arg(trip);
            sys.file(prefix + QStringLiteral("temp"), QString::number(zones.at(index).trips.at(trip).milliCelsius));
            sys.file(prefix + QStringLiteral("type"), QString::fromLatin1(zones.at(index).trips.at(trip).type));
        }
    }
}

struct LevelCase
{
    const char *name;
    QList<Zone> zones;
    std::optional<ThermalLevel> level;
};

class LinuxThermalStateLevels : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(LinuxThermalStateLevels, MapsTemperaturesAndTripPoints)
{
    FakeSysTree sys;
    writeZones(sys, GetParam().zones);
    EXPECT_EQ(LinuxThermalState(sys.root()).level(), GetParam().level);
}

const Trip kLaptopTrips[] = {{"active", 55000}, {"passive", 95000}, {"hot", 100000}, {"critical", 105000}};

INSTANTIATE_TEST_SUITE_P(
    Zones, LinuxThermalStateLevels,
    ::testing::Values(LevelCase{"no_zones", {}, std::nullopt},
                      LevelCase{"zone_without_trip_points", {{60000, {}}}, std::nullopt},
                      // Drivers leave unused trip points at 0 °C; they say nothing.
                      LevelCase{"only_unused_trip_points", {{60000, {{"passive", 0}, {"passive", 0}}}}, std::nullopt},
                      LevelCase{"unknown_trip_type", {{60000, {{"fan-ish", 50000}}}}, std::nullopt},
                      // A zone reporting an error value is no reading at all.
                      LevelCase{"implausible_temperature", {{-273000, {{"critical", 105000}}}}, std::nullopt},
                      LevelCase{"cool",
                                {{40000, {kLaptopTrips[0], kLaptopTrips[1], kLaptopTrips[2], kLaptopTrips[3]}}},
                                ThermalLevel::Nominal},
                      LevelCase{"at_active",
                                {{55000, {kLaptopTrips[0], kLaptopTrips[1], kLaptopTrips[2], kLaptopTrips[3]}}},
                                ThermalLevel::Fair},
                      LevelCase{"ten_below_passive", {{85000, {{"passive", 95000}}}}, ThermalLevel::Fair},
                      LevelCase{"just_under_the_margin", {{84999, {{"passive", 95000}}}}, ThermalLevel::Nominal},
                      LevelCase{"only_critical_near", {{96000, {{"critical", 105000}}}}, ThermalLevel::Fair},
                      LevelCase{"at_passive",
                                {{95000, {kLaptopTrips[0], kLaptopTrips[1], kLaptopTrips[2], kLaptopTrips[3]}}},
                                ThermalLevel::Serious},
                      LevelCase{"at_hot",
                                {{100000, {kLaptopTrips[0], kLaptopTrips[1], kLaptopTrips[2], kLaptopTrips[3]}}},
                                ThermalLevel::Critical},
                      LevelCase{"above_critical", {{110000, {{"critical", 105000}}}}, ThermalLevel::Critical},
                      // The hottest verdict of all zones counts, whatever their order.
                      LevelCase{"one_zone_of_two_serious",
                                {{30000, {{"critical", 120000}}}, {97000, {{"passive", 95000}}}},
                                ThermalLevel::Serious},
                      LevelCase{"zone_without_trips_beside_a_cool_one",
                                {{99000, {}}, {40000, {{"critical", 105000}}}},
                                ThermalLevel::Nominal}),
    [](const ::testing::TestParamInfo<LevelCase> &row) { return std::string(row.param.name); });

// The processors' throttle counters: readable counters alone give a nominal state, and a rise
// between two readings is a slowdown that just happened.
TEST(LinuxThermalStateTest, AThrottleCounterThatRisesIsSerious)
{
    FakeSysTree sys;
    const auto counters = [&sys](int core, int package) {
        for (const QString &cpu : {QStringLiteral("cpu0"), QStringLiteral("cpu1")}) {
            const QString folder = QStringLiteral("devices/system/cpu/") + cpu + QStringLiteral("/thermal_throttle/");
            sys.file(folder + QStringLiteral("core_throttle_count"), QString::number(core));
            sys.file(folder + QStringLiteral("package_throttle_count"), QString::number(package));
        }
    };
    counters(3, 7);
    sys.file(QStringLiteral("devices/system/cpu/online"), QStringLiteral("0-1"));
    const LinuxThermalState state(sys.root());
    EXPECT_EQ(state.throttleCount(), 20u);
    EXPECT_EQ(state.level(), ThermalLevel::Nominal) << "the first reading has nothing to compare with";
    EXPECT_EQ(state.level(), ThermalLevel::Nominal);
    counters(3, 8);
    EXPECT_EQ(state.level(), ThermalLevel::Serious);
    EXPECT_EQ(state.level(), ThermalLevel::Nominal) << "the slowdown is over once the counters stand still";

    FakeSysTree none;
    none.file(QStringLiteral("devices/system/cpu/cpu0/topology/core_id"), QStringLiteral("0"));
    EXPECT_EQ(LinuxThermalState(none.root()).throttleCount(), std::nullopt);
}

// The reader finds zones and counters once and reads only those on each tick. A zone heating up
// shows at once; a processor coming online or going offline changes which counters are summed,
// which is no slowdown.
TEST(LinuxThermalStateTest, ReadsWhatItFoundAndLooksAgainWhenProcessorsComeAndGo)
{
    FakeSysTree sys;
    const auto counter = [&sys](const char *cpu, int value) {
        sys.file(QStringLiteral("devices/system/cpu/%1/thermal_throttle/core_throttle_count").arg(QLatin1String(cpu)),
                 QString::number(value));
    };
    writeZones(sys, {{40000, {{"passive", 95000}}}});
    counter("cpu0", 5);
    const LinuxThermalState longLived(sys.root(), std::chrono::hours(1));
    EXPECT_EQ(longLived.level(), ThermalLevel::Nominal);
    writeZones(sys, {{96000, {{"passive", 95000}}}});
    EXPECT_EQ(longLived.level(), ThermalLevel::Serious) << "the temperature is read on every call";
    writeZones(sys, {{40000, {{"passive", 95000}}}});

    const LinuxThermalState state(sys.root(), std::chrono::milliseconds(0));
    EXPECT_EQ(state.level(), ThermalLevel::Nominal);
    counter("cpu1", 40);
    EXPECT_EQ(state.level(), ThermalLevel::Nominal) << "a processor that came online is no slowdown";
    ASSERT_TRUE(
        QFile::remove(sys.root() + QStringLiteral("/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count")));
    EXPECT_EQ(state.level(), ThermalLevel::Nominal) << "a processor that went offline is no slowdown";
    EXPECT_EQ(state.level(), ThermalLevel::Nominal);
    counter("cpu0", 6);
    EXPECT_EQ(state.level(), ThermalLevel::Serious) << "the remaining counter is still compared";

    // A counter that goes away between discoveries is noticed on the tick it fails.
    counter("cpu1", 40);
    const LinuxThermalState hourly(sys.root(), std::chrono::hours(1));
    EXPECT_EQ(hourly.level(), ThermalLevel::Nominal);
    ASSERT_TRUE(
        QFile::remove(sys.root() + QStringLiteral("/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count")));
    EXPECT_EQ(hourly.level(), ThermalLevel::Nominal);
    counter("cpu0", 7);
    EXPECT_EQ(hourly.level(), ThermalLevel::Nominal)
        << "the first sum over the remaining counters has nothing to compare with";
    counter("cpu0", 8);
    EXPECT_EQ(hourly.level(), ThermalLevel::Serious);
}

TEST(LinuxThermalStateTest, TheStatisticsReportTheLevelOrNothing)
{
    FakeSysTree proc;
    FakeSysTree warm;
    writeZones(warm, {{96000, {{"passive", 95000}, {"critical", 105000}}}});
    EXPECT_EQ(LinuxSystemStatistics(proc.root(), warm.root()).thermal(),
              (ThermalReading{ThermalLevel::Serious, std::nullopt, ThermalSource::KernelThermalZones}))
        << "named as the kernel's, not macOS's";
    FakeSysTree container;
    EXPECT_EQ(LinuxSystemStatistics(proc.root(), container.root()).thermal(), std::nullopt);
}

} // namespace
} // namespace corbelan
