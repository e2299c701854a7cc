/*
 * Feeds a table of raw volume figures through StorageFinding::measured and compares the byte
 * count, the purgeable flag and the context text of each result. A rejected reading has no byte
 * count and a false flag, yet still names the startup volume. A separate test builds findings
 * directly, with and without arguments, to show that the context does not depend on measuring.
 */
#include "system/PreparationFindings.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// From 2^53 on, a double can no longer hold every whole number. The table accepts 2^53 - 1 as the
// available figure and refuses 2^53, while a total of 2^53 still passes.
constexpr qint64 kTwoTo53 = qint64(1) << 53;

struct MeasuredCase
{
    const char *label;
    std::optional<qint64> available;
    std::optional<qint64> total;
    std::optional<qint64> importantUsage;
    std::optional<bool> local;
    std::optional<qint64> expectedBytes;
    bool expectedPurgeable;
};

class StorageFindingMeasuredTest : public ::testing::TestWithParam<MeasuredCase>
{
};

TEST_P(StorageFindingMeasuredTest, AcceptsOnlyPlausibleLocalFigures)
{
    const MeasuredCase &c = GetParam();
    const StorageFinding finding = StorageFinding::measured(c.available, c.total, c.importantUsage, c.local);
    EXPECT_EQ(finding.availableBytes, c.expectedBytes);
    EXPECT_EQ(finding.purgeableEstimateIsLarger, c.expectedPurgeable);
    EXPECT_EQ(finding.context, QStringLiteral("Startup volume (/)"));
}

// The flag needs importantUsage strictly above available: with 1000 available, 1001 sets it, 1000
// and 999 do not. The rejected rows that have an available figure also carry a larger
// importantUsage, so their false flag shows that a rejection clears both results.
INSTANTIATE_TEST_SUITE_P(
    Rule, StorageFindingMeasuredTest,
    ::testing::Values(
        MeasuredCase{"NothingFree", 0, 1, std::nullopt, true, 0, false},
        MeasuredCase{"FullDiskAccepted", 500, 500, std::nullopt, true, 500, false},
        MeasuredCase{"Typical", 85'403'185'152, 270'553'174'016, 90'000'000'000, true, 85'403'185'152, true},
        MeasuredCase{"ImportantUsageEqual", 1000, 5000, 1000, true, 1000, false},
        MeasuredCase{"ImportantUsageOneMore", 1000, 5000, 1001, true, 1000, true},
        MeasuredCase{"ImportantUsageSmaller", 1000, 5000, 999, true, 1000, false},
        MeasuredCase{"LargestExactAvailable", kTwoTo53 - 1, kTwoTo53, std::nullopt, true, kTwoTo53 - 1, false},
        MeasuredCase{"ZeroTotal", 0, 0, 10, true, std::nullopt, false},
        MeasuredCase{"TotalBelowAvailable", 10, 9, 20, true, std::nullopt, false},
        MeasuredCase{"NegativeAvailable", -1, 10, 20, true, std::nullopt, false},
        MeasuredCase{"AvailableTooLarge", kTwoTo53, kTwoTo53 + 1, kTwoTo53 + 2, true, std::nullopt, false},
        MeasuredCase{"NotLocal", 10, 20, 30, false, std::nullopt, false},
        MeasuredCase{"LocalUnknown", 10, 20, 30, std::nullopt, std::nullopt, false},
        MeasuredCase{"NoAvailable", std::nullopt, 20, 30, true, std::nullopt, false},
        MeasuredCase{"NoTotal", 10, std::nullopt, 30, true, std::nullopt, false}),
    [](const ::testing::TestParamInfo<MeasuredCase> &param) { return std::string(param.param.label); });

TEST(StorageFindingTest, AFindingIsAlwaysAboutTheStartupVolume)
{
    const StorageFinding finding(42, true);
    EXPECT_EQ(finding.availableBytes, 42);
    EXPECT_TRUE(finding.purgeableEstimateIsLarger);
    EXPECT_EQ(finding.context, QStringLiteral("Startup volume (/)"));
    EXPECT_EQ(StorageFinding().context, QStringLiteral("Startup volume (/)"));
}

} // namespace
} // namespace corbelan
