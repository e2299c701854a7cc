/*
 * Checks the text and colour tone that vitals get for display: numbers, rates, durations, fan
 * ranges and sizes. The formatters read the default QLocale, so a fixture sets US English before a
 * test and puts the earlier default back afterwards. Most tests walk a table of inputs and
 * expected results, with rows placed on both sides of a rounding step or limit.
 */
#include "health/VitalsFormat.h"
#include "health/ThermalProfile.h"
#include "health/VitalsSample.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

using namespace corbelan;

namespace {

class VitalsFormatTest : public testing::Test
{
protected:
    // Group separators and decimal points come from the default locale. Without this, "5,800"
    // could fail on a machine with other regional settings.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    // Built with the fixture, before SetUp() changes the default, so it holds the locale that
    // TearDown() must restore.
    QLocale m_previous;
};

// Percentages, degrees and fan speeds round: 0.125 is 12.5 % and gives "13", and -0.5 gives "-1",
// while -0.4 gives "0" without a minus sign. Rates below 1000 and elapsed seconds drop the
// fraction instead, so 999.9 gives "999 B/s" and 65.9 gives "1:05". A missing percentage or
// temperature is empty text, a missing rate a dash.
TEST_F(VitalsFormatTest, WholeNumbersRoundHalvesAwayFromZero)
{
    const struct
    {
        QString actual;
        QString expected;
    } cases[] = {
        {VitalsFormat::percent(0.125), "13"},     {VitalsFormat::percent(0.004), "0"},
        {VitalsFormat::percent(1.0), "100"},      {VitalsFormat::percent(std::nullopt), ""},
        {VitalsFormat::celsius(72.5), "73"},      {VitalsFormat::celsius(-0.5), "-1"},
        {VitalsFormat::celsius(-0.4), "0"},       {VitalsFormat::celsius(std::nullopt), ""},
        {VitalsFormat::celsius(NAN), "—"},        {VitalsFormat::rpm(999.5), "1,000"},
        {VitalsFormat::rpm(5800), "5,800"},       {VitalsFormat::rate(999.9), "999 B/s"},
        {VitalsFormat::rate(std::nullopt), "—"},  {VitalsFormat::elapsed(0), "0:00"},
        {VitalsFormat::elapsed(65.9), "1:05"},    {VitalsFormat::elapsed(3599), "59:59"},
        {VitalsFormat::elapsed(3600), "1:00:00"}, {VitalsFormat::elapsed(7325), "2:02:05"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(row.actual, row.expected);
    // From 1000 on a larger unit is used. The number and the exact unit are left open here.
    EXPECT_TRUE(VitalsFormat::rate(1000).endsWith("/s"));
    EXPECT_FALSE(VitalsFormat::rate(1000).endsWith(" B/s"));
}

// The bounds are 97 % and 102 % of the maximum, both included. For 5800 they are 5626 and 5916, so
// 5625 shows the range and 5917 is above. A missing minimum shows as 0. An unreliable maximum is
// ignored in favour of the controller target, if there is one.
TEST_F(VitalsFormatTest, FanRangeAgainstAReliableMaximumOrTheControllerTarget)
{
    const auto fan = [](double rpm, std::optional<double> minimum, std::optional<double> maximum,
                        std::optional<double> target,
                        bool reliable) { return FanReading{0, rpm, minimum, maximum, target, reliable}; };
    const struct
    {
        FanReading fan;
        std::optional<QString> expected;
    } cases[] = {
        {fan(5917, 1200, 5800, {}, true), "Above its reported max of 5,800 rpm"},
        {fan(5916, 1200, 5800, {}, true), "At its reported max of 5,800 rpm"},
        {fan(5900, 1200, 5800, {}, true), "At its reported max of 5,800 rpm"},
        {fan(5626, 1200, 5800, {}, true), "At its reported max of 5,800 rpm"},
        {fan(5625, 1200, 5800, {}, true), "Reported range 1,200–5,800 rpm"},
        {fan(3000, 1200, 5800, {}, true), "Reported range 1,200–5,800 rpm"},
        {fan(3000, {}, 5800, {}, true), "Reported range 0–5,800 rpm"},
        {fan(3000, 1200, {}, 2000, true), std::nullopt},
        {fan(3000, 1200, 5800, 2000, false), "Controller target 2,000 rpm"},
        {fan(3000, 1200, 5800, {}, false), std::nullopt},
    };
    for (const auto &row : cases)
        EXPECT_EQ(VitalsFormat::fanRange(row.fan), row.expected) << row.fan.rpm;
}

// Caution starts 3 °C below the junction limit: at 97 for a limit of 100 and at 87 for a limit of
// 90. Without a profile the threshold is 97 as well. Apple silicon stays at Info even at 120 °C,
// and so does a missing temperature.
TEST_F(VitalsFormatTest, TemperatureToneIsCautionOnlyNearAnIntelLimit)
{
    ThermalProfile limited = ThermalProfile::unknownIntel();
    limited.junctionLimitCelsius = 100;
    ThermalProfile lowLimit = ThermalProfile::unknownIntel();
    lowLimit.junctionLimitCelsius = 90;
    ThermalProfile appleSilicon;
    appleSilicon.architecture = ThermalProfile::Architecture::AppleSilicon;
    const struct
    {
        std::optional<double> degrees;
        std::optional<ThermalProfile> profile;
        Tone expected;
    } cases[] = {
        {97, std::nullopt, Tone::Caution}, {96.9, std::nullopt, Tone::Info},    {97, limited, Tone::Caution},
        {96.9, limited, Tone::Info},       {87, lowLimit, Tone::Caution},       {86.9, lowLimit, Tone::Info},
        {120, appleSilicon, Tone::Info},   {std::nullopt, limited, Tone::Info},
    };
    for (const auto &row : cases)
        EXPECT_EQ(VitalsFormat::temperatureTone(row.degrees, row.profile), row.expected)
            << row.degrees.value_or(-1) << " " << row.profile.has_value();
}

TEST_F(VitalsFormatTest, SizesUseBinaryForMemoryAndDecimalForDisks)
{
    // The same 1,073,741,824 bytes are 1.0 GB when divided by 2^30 and 1.1 GB when divided by
    // 10^9. Rates follow the decimal rule.
    EXPECT_EQ(VitalsFormat::bytes(1ULL << 30), "1.0 GB");
    EXPECT_EQ(VitalsFormat::diskBytes(1LL << 30), "1.1 GB");
    EXPECT_EQ(VitalsFormat::rate(2'500'000), "2.5 MB/s");
    // The largest unsigned value does not fit a signed 64-bit integer, so this checks that such an
    // input still gives some text.
    EXPECT_FALSE(VitalsFormat::bytes(UINT64_MAX).isEmpty());
}

} // namespace
