/*
 * Checks the arithmetic that turns raw counters and battery dictionaries into vitals: processor
 * load from ticks, bytes per second from two readings, and one battery reading merged from two
 * sources. Most checks are table rows run through a parameterised fixture, with the row's name as
 * the test name. A recurring rule is that input which can't be measured gives no value, and not a
 * zero that would look like an idle device.
 */
#include "health/VitalsMath.h"

#include "core/TestPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Only differences between times matter to the rates, so any fixed moment would do. UTC keeps it
// independent of the machine.
const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());

// One row of the load table. The names become part of the test names, so they need to be unique
// and made of characters GoogleTest accepts.
struct CoreLoadCase
{
    const char *name;
    // Ticks are given as busy, then total. This list may be shorter than the current one or empty,
    // as it is before a first reading.
    QList<ProcessorTicks> previous;
    QList<ProcessorTicks> current;
    QList<double> loads;
};

class CoreLoadTable : public ::testing::TestWithParam<CoreLoadCase>
{
};

// The lists are compared exactly, without a tolerance, and their lengths must match too.
TEST_P(CoreLoadTable, GivesOneLoadPerCurrentProcessor)
{
    EXPECT_EQ(VitalsMath::coreLoads(GetParam().previous, GetParam().current), GetParam().loads);
}

// Normally the load is the busy share of the interval: (150 - 100) / (500 - 400) = 0.5. When the
// total stands still or the busy count falls, the average since start is used, as in 40 / 200 =
// 0.2. After a reset 20 / 10 would be 2, so the result is capped at 1. A processor with no earlier
// reading counts from zero, giving 3 / 12 = 0.25, and a total of 0 gives 0.
INSTANTIATE_TEST_SUITE_P(
    VitalsMath, CoreLoadTable,
    ::testing::Values(CoreLoadCase{"FirstReadingIsTheAverageSinceStart", {}, {{25, 100}, {0, 0}}, {0.25, 0}},
                      CoreLoadCase{"IntervalShare", {{100, 400}}, {{150, 500}}, {0.5}},
                      CoreLoadCase{"TotalDidNotAdvance", {{30, 100}}, {{30, 100}}, {0.3}},
                      CoreLoadCase{"BusyWentBackIsTheAverageSinceStart", {{80, 100}}, {{40, 200}}, {0.2}},
                      CoreLoadCase{"ResetCountersCapAtOne", {{10, 1000}}, {{20, 10}}, {1.0}},
                      CoreLoadCase{"IdleInterval", {{50, 100}}, {{50, 200}}, {0.0}},
                      CoreLoadCase{"ShorterPreviousCountsFromZero", {{10, 20}}, {{15, 30}, {3, 12}}, {0.5, 0.25}}),
    [](const ::testing::TestParamInfo<CoreLoadCase> &row) { return std::string(row.param.name); });

struct RateCase
{
    const char *name;
    // Signed, so that a row can place the second reading before the first.
    qint64 milliseconds;
    quint64 previousIn, previousOut, currentIn, currentOut;
    // std::nullopt means that nothing was measured, which is not the same as ByteRates{0, 0} for a
    // device that was idle.
    std::optional<ByteRates> rates;
};

class RateTable : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(RateTable, MeasuresBytesPerSecond)
{
    const RateCase &rateCase = GetParam();
    const CounterReading previous{kStart, rateCase.previousIn, rateCase.previousOut};
    const CounterReading current{kStart.addMSecs(rateCase.milliseconds), rateCase.currentIn, rateCase.currentOut};
    EXPECT_EQ(VitalsMath::rates(previous, current), rateCase.rates);
}

// The first row gives (4000 - 1000) / 1.5 s = 2000 and (2300 - 2000) / 1.5 s = 200. An interval of
// exactly 50 ms is still too short. If either counter falls, both rates are dropped, because an
// unsigned difference would otherwise wrap round to a huge number.
INSTANTIATE_TEST_SUITE_P(VitalsMath, RateTable,
                         ::testing::Values(RateCase{"OneAndAHalfSeconds", 1500, 1000, 2000, 4000, 2300,
                                                    ByteRates{2000, 200}},
                                           RateCase{"FortyMillisecondsGiveNoRate", 40, 0, 0, 1000, 1000, std::nullopt},
                                           RateCase{"FiftyMillisecondsGiveNoRate", 50, 0, 0, 1000, 1000, std::nullopt},
                                           RateCase{"InCounterWentDown", 1000, 5000, 0, 4000, 10, std::nullopt},
                                           RateCase{"OutCounterWentDown", 1000, 0, 5000, 10, 4000, std::nullopt},
                                           RateCase{"BackwardsInTime", -1000, 0, 0, 10, 10, std::nullopt},
                                           RateCase{"IdleDevice", 2000, 7, 7, 7, 7, ByteRates{0, 0}}),
                         [](const ::testing::TestParamInfo<RateCase> &row) { return std::string(row.param.name); });

// Device names pair the counters of two readings, so a test can add or remove a device between
// them.
DeviceCounterReading devices(qint64 milliseconds, QList<DeviceCounters> counters)
{
    return {kStart.addMSecs(milliseconds), std::move(counters)};
}

TEST(VitalsMathDeviceRates, CountOnlyDevicesPresentInBothReadings)
{
    const DeviceCounterReading before = devices(0, {{QStringLiteral("sda"), 1000, 1000}});
    // A disk plugged in between the readings brings gigabytes of counted history: no spike.
    const DeviceCounterReading after =
        devices(1000, {{QStringLiteral("sda"), 3000, 1500}, {QStringLiteral("sdb"), 8'000'000'000, 9'000'000'000}});
    // Over the 1 s interval sda gives 3000 - 1000 = 2000 and 1500 - 1000 = 500. The totals of sdb
    // add nothing until it has been seen twice.
    EXPECT_EQ(VitalsMath::deviceRates(before, after), (ByteRates{2000, 500}));

    // A removed interface takes its counters along; the others still give their rates.
    const DeviceCounterReading removed = devices(2000, {{QStringLiteral("sdb"), 8'000'001'000, 9'000'000'000}});
    // Here sdb is in both readings, so its 1000 new bytes count. Comparing plain sums over all
    // devices would see a fall, because the counters of sda are gone.
    EXPECT_EQ(VitalsMath::deviceRates(after, removed), (ByteRates{1000, 0}));

    // Nothing in common, or no device at all, is no measurement rather than an idle device.
    const DeviceCounterReading replaced = devices(3000, {{QStringLiteral("sdc"), 5, 5}});
    EXPECT_EQ(VitalsMath::deviceRates(removed, replaced), std::nullopt);
    EXPECT_EQ(VitalsMath::deviceRates(devices(4000, {}), devices(5000, {})), std::nullopt);
}

// A device whose counter falls is treated differently from one that vanishes: eth0 going from 9000
// to 100 voids the whole result, even though wlan0 rose normally.
TEST(VitalsMathDeviceRates, ACounterThatWentDownGivesNoRateAndTheNextReadingRecovers)
{
    const DeviceCounterReading first =
        devices(0, {{QStringLiteral("eth0"), 9000, 9000}, {QStringLiteral("wlan0"), 0, 0}});
    const DeviceCounterReading reset =
        devices(1000, {{QStringLiteral("eth0"), 100, 100}, {QStringLiteral("wlan0"), 50, 50}});
    const DeviceCounterReading next =
        devices(2000, {{QStringLiteral("eth0"), 1100, 600}, {QStringLiteral("wlan0"), 50, 50}});
    EXPECT_EQ(VitalsMath::deviceRates(first, reset), std::nullopt);
    // The reading after the reset serves as the new baseline, so one interval is lost and no more:
    // 1100 - 100 = 1000 and 600 - 100 = 500.
    EXPECT_EQ(VitalsMath::deviceRates(reset, next), (ByteRates{1000, 500}));
}

// One row of the battery table: the power source description, the registry properties, and the
// reading expected from merging them. Either map may be empty.
struct BatteryCase
{
    const char *name;
    QVariantMap powerSource;
    QVariantMap registry;
    BatteryReading expected;
};

class BatteryTable : public ::testing::TestWithParam<BatteryCase>
{
};

TEST_P(BatteryTable, MergesPowerSourceAndRegistry)
{
    EXPECT_EQ(VitalsMath::battery(GetParam().powerSource, GetParam().registry), GetParam().expected);
}

// Starts from an empty reading and sets just the fields a row expects. As the whole reading is
// compared, a field that battery() fills unexpectedly fails the test too.
BatteryReading reading(std::function<void(BatteryReading &)> change)
{
    BatteryReading battery;
    change(battery);
    return battery;
}

QVariantMap capacity(QVariant current, QVariant maximum = {})
{
    QVariantMap map{{QStringLiteral("Current Capacity"), current}};
    // An invalid maximum leaves the key out altogether, so the row tests a missing entry and not
    // one with an empty value.
    if (maximum.isValid())
        map.insert(QStringLiteral("Max Capacity"), maximum);
    return map;
}

// With the default design capacity of 5000, one percent is 50 units, which keeps the expected
// values easy to work out.
QVariantMap design(const char *key, qint64 value, qint64 designCapacity = 5000)
{
    return {{QString::fromLatin1(key), value}, {QStringLiteral("DesignCapacity"), designCapacity}};
}

// The charge is current / maximum, rounded: 50 of 200 is 25, and 2 of 3 is 67. Without a maximum
// the current value is taken as a percentage, so 87 is kept and 180 is dropped. A number stored as
// text counts as missing.
INSTANTIATE_TEST_SUITE_P(
    VitalsMath, BatteryTable,
    ::testing::Values(
        BatteryCase{"FiftyOfTwoHundred", capacity(50, 200), {}, reading([](auto &b) { b.percent = 25; })},
        BatteryCase{"CurrentWithoutMaximum", capacity(87), {}, reading([](auto &b) { b.percent = 87; })},
        BatteryCase{"CurrentAboveHundredWithoutMaximum", capacity(180), {}, BatteryReading{}},
        BatteryCase{"OneThirdRoundsDown", capacity(1, 3), {}, reading([](auto &b) { b.percent = 33; })},
        BatteryCase{"TwoThirdsRoundUp", capacity(2, 3), {}, reading([](auto &b) { b.percent = 67; })},
        BatteryCase{"CapacityAsTextIsMissing", capacity(QStringLiteral("50"), 100), {}, BatteryReading{}},
        BatteryCase{"RawMaximumOfDesign", {}, design("AppleRawMaxCapacity", 4200), reading([](auto &b) {
                        // 4200 / 5000 = 84 %. The next row shows that a MaxCapacity of 100 is read
                        // as a percentage and not as a capacity, which would give a false 2 %.
                        b.maximumCapacityPercent = 84;
                    })},
        BatteryCase{"MaxCapacityHundredIsAPercentage", {}, design("MaxCapacity", 100), BatteryReading{}},
        BatteryCase{"MaxCapacityOfDesign", {}, design("MaxCapacity", 4500), reading([](auto &b) {
                        b.maximumCapacityPercent = 90;
                    })},
        BatteryCase{"HundredFiftyOnePercentDropped", {}, design("AppleRawMaxCapacity", 7550), BatteryReading{}},
        BatteryCase{"HundredFiftyPercentKept", {}, design("AppleRawMaxCapacity", 7500), reading([](auto &b) {
                        // 7500 / 5000 is exactly 150 %, the highest value kept; 7550 gives 151 %
                        // and is dropped.
                        b.maximumCapacityPercent = 150;
                    })},
        BatteryCase{"TemperatureInHundredths", {}, {{QStringLiteral("Temperature"), 3050}}, reading([](auto &b) {
                        // The registry value is in hundredths of a degree, so 3050 is 30.5 °C. The
                        // rows after it give 4.5 °C and 71 °C, which are dropped as implausible.
                        b.celsius = 30.5;
                    })},
        BatteryCase{"TooColdDropped", {}, {{QStringLiteral("Temperature"), 450}}, BatteryReading{}},
        BatteryCase{"TooHotDropped", {}, {{QStringLiteral("Temperature"), 7100}}, BatteryReading{}},
        BatteryCase{"NegativeCycleCountDropped", {}, {{QStringLiteral("CycleCount"), -1}}, BatteryReading{}},
        BatteryCase{"PowerSourceStateWinsForExternalPower",
                    {{QStringLiteral("Power Source State"), QStringLiteral("AC Power")}},
                    {{QStringLiteral("ExternalConnected"), false}},
                    reading([](auto &b) { b.onExternalPower = true; })},
        BatteryCase{
            "RegistryGivesExternalPower", {}, {{QStringLiteral("ExternalConnected"), true}}, reading([](auto &b) {
                // The registry flag counts here because the power source says nothing. In the row
                // before, the power source state wins over a registry flag that says the opposite.
                b.onExternalPower = true;
            })},
        BatteryCase{"PowerSourceChargingFlagWins",
                    {{QStringLiteral("Is Charging"), false}},
                    {{QStringLiteral("IsCharging"), true}},
                    BatteryReading{}},
        BatteryCase{"RegistryAloneWithConditionFallback",
                    {{QStringLiteral("BatteryHealth"), QStringLiteral("Good")}},
                    {{QStringLiteral("CycleCount"), 312}, {QStringLiteral("DesignCycleCount9C"), 1000}},
                    reading([](auto &b) {
                        // The cycle counts come from the registry, while the condition falls back
                        // to BatteryHealth in the power source. A registry without capacities
                        // leaves the percentages empty.
                        b.cycleCount = 312;
                        b.designCycleCount = 1000;
                        b.condition = QStringLiteral("Good");
                    })}),
    [](const ::testing::TestParamInfo<BatteryCase> &row) { return std::string(row.param.name); });

} // namespace
} // namespace corbelan
