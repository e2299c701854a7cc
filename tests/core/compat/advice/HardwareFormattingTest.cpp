#include "compat/advice/HardwareFormatting.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

struct ProcessorCase
{
    const char *name;
    std::optional<QString> input;
    std::optional<QString> expected;
};

class ProcessorTest : public ::testing::TestWithParam<ProcessorCase>
{
};

TEST_P(ProcessorTest, TidiesTheName)
{
    EXPECT_EQ(HardwareFormatting::processor(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessorTest,
    ::testing::Values(
        ProcessorCase{"intel_with_marks_and_clock", QStringLiteral("Intel(R) Core(TM) i7-4870HQ CPU @ 2.50GHz"),
                      QStringLiteral(u"Intel Core i7-4870HQ · 2.50 GHz")},
        ProcessorCase{"apple_silicon_unchanged", QStringLiteral("Apple M1 Pro"), QStringLiteral("Apple M1 Pro")},
        ProcessorCase{"surrounding_space_and_runs", QStringLiteral(" \n Intel  Xeon(r)\tW-3245   @3.20 GHz \n"),
                      QStringLiteral(u"Intel Xeon W-3245 · 3.20 GHz")},
        ProcessorCase{"lower_case_marks", QStringLiteral("Intel(tm) Core(r) i5"), QStringLiteral("Intel Core i5")},
        ProcessorCase{"mixed_case_mark_kept", QStringLiteral("Intel(Tm) Core i5"), QStringLiteral("Intel(Tm) Core i5")},
        ProcessorCase{"cpu_inside_a_word_kept", QStringLiteral("Intel CPUX 5 CPU"), QStringLiteral("Intel CPUX 5")},
        ProcessorCase{"missing", std::nullopt, std::nullopt},
        ProcessorCase{"spaces_only", QStringLiteral("   "), std::nullopt},
        ProcessorCase{"cpu_alone_comes_back", QStringLiteral("CPU"), QStringLiteral("CPU")},
        ProcessorCase{"clock_without_name_comes_back_untrimmed", QStringLiteral(" @ 3.2 GHz"),
                      QStringLiteral(" @ 3.2 GHz")},
        ProcessorCase{"only_first_clock_moves", QStringLiteral("Chip @ 2.0GHz @ 3.0GHz"),
                      QStringLiteral(u"Chip @ 3.0GHz · 2.0 GHz")}),
    CaseName());

TEST(MemoryTest, WholeGibibytesRoundedDown)
{
    EXPECT_EQ(HardwareFormatting::memory(17'179'869'184ULL), QStringLiteral("16 GB memory"));
    EXPECT_EQ(HardwareFormatting::memory(536'870'912ULL), QStringLiteral("0 GB memory"));
    EXPECT_EQ(HardwareFormatting::memory(8'589'934'591ULL), QStringLiteral("7 GB memory"));
    EXPECT_EQ(HardwareFormatting::memory(0ULL), std::nullopt);
    EXPECT_EQ(HardwareFormatting::memory(std::nullopt), std::nullopt);
    // Beside a "Memory" label the size stands alone.
    EXPECT_EQ(HardwareFormatting::memorySize(17'179'869'184ULL), QStringLiteral("16 GB"));
    EXPECT_EQ(HardwareFormatting::memorySize(0ULL), std::nullopt);
}

struct VersionCase
{
    const char *name;
    std::optional<QString> version;
    std::optional<QString> expected;
};

class MacOSVersionTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(MacOSVersionTest, NamesTheReleaseWhenTheCatalogKnowsIt)
{
    const QList<Release> releases{{10.15, QStringLiteral("Catalina")},
                                  {14, QStringLiteral("Sonoma")},
                                  {10, QStringLiteral("Ten")},
                                  {14, QStringLiteral("Second Sonoma")}};
    EXPECT_EQ(HardwareFormatting::macOS(GetParam().version, releases), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacOSVersionTest,
    ::testing::Values(
        VersionCase{"sonoma", QStringLiteral("14.5"), QStringLiteral("macOS Sonoma 14.5")},
        VersionCase{"two_number_major", QStringLiteral("10.15.7"), QStringLiteral("macOS Catalina 10.15.7")},
        VersionCase{"unknown_release", QStringLiteral("26.0"), QStringLiteral("macOS 26.0")},
        VersionCase{"single_piece_ten", QStringLiteral("10"), QStringLiteral("macOS Ten 10")},
        VersionCase{"surrounding_spaces", QStringLiteral(" 14.5 "), QStringLiteral("macOS Sonoma 14.5")},
        VersionCase{"empty_pieces_dropped", QStringLiteral("14..5"), QStringLiteral("macOS Sonoma 14..5")},
        VersionCase{"not_a_number", QStringLiteral("beta"), QStringLiteral("macOS beta")},
        VersionCase{"number_with_suffix", QStringLiteral("14b.1"), QStringLiteral("macOS 14b.1")},
        VersionCase{"dots_only", QStringLiteral("..."), QStringLiteral("macOS ...")},
        VersionCase{"blank", QStringLiteral(" \t "), std::nullopt}, VersionCase{"missing", std::nullopt, std::nullopt}),
    CaseName());

} // namespace
