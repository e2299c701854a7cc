/*
 * Pins down the exact wording of figures: percentages, temperatures, durations, joined lists and
 * byte counts, along with the mean of a list. A table pairs calls with expected strings for
 * ordinary values and rounding edges, and separate tests cover the locale and values no
 * measurement gives. The default locale is shared by the whole process, so a test that switches it
 * puts the old one back.
 */
#include "health/SessionAnalyzerWording.h"

#include "core/TestPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corbelan;

namespace {

struct WordingCase
{
    const char *name;
    QString text;
    const char *expected;
};

// gtest finds this through the namespace of the type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const WordingCase &wordingCase, std::ostream *out)
{
    *out << wordingCase.name;
}

class WordingTable : public testing::TestWithParam<WordingCase>
{
};

TEST_P(WordingTable, ReadsAsWritten)
{
    EXPECT_EQ(GetParam().text, QString::fromUtf8(GetParam().expected));
}

using namespace SessionAnalyzer;

// The calls run while gtest generates the cases, before any test body, so the locale changes
// further down can't reach them. Durations are rounded to whole seconds before the unit is chosen:
// 59.5 becomes 60 and reads "1 min". From an hour up, leftover seconds are cut, not rounded: 3659
// is 1 h 0 min 59 s and loses the 59. Case names become part of the test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    SessionAnalyzer, WordingTable,
    testing::Values(
        // The product 28.499999999999996 rounds down: the multiplication comes first.
        WordingCase{"percent_multiplies_first", percent(0.285), "28%"},
        WordingCase{"percent_half_away_from_zero", percent(0.125), "13%"},
        WordingCase{"percent_small_half", percent(0.005), "1%"},
        WordingCase{"percent_rounds_up", percent(0.4251), "43%"},
        WordingCase{"percent_near_whole", percent(0.995), "100%"},
        WordingCase{"percent_no_minus_zero", percent(-0.004), "0%"},
        WordingCase{"percent_not_clamped", percent(1.5), "150%"},
        WordingCase{"celsius_negative_half", celsius(-2.5), "-3 °C"},
        WordingCase{"celsius_positive_half", celsius(0.5), "1 °C"},
        WordingCase{"celsius_below_half", celsius(72.49), "72 °C"},
        WordingCase{"celsius_no_minus_zero", celsius(-0.4), "0 °C"},
        WordingCase{"duration_seconds", duration(59.4), "59 seconds"},
        WordingCase{"duration_no_singular", duration(1), "1 seconds"},
        WordingCase{"duration_negative_is_seconds", duration(-5), "-5 seconds"},
        WordingCase{"duration_rounds_into_minutes", duration(59.5), "1 min"},
        WordingCase{"duration_minutes_and_seconds", duration(90), "1 min 30 s"},
        WordingCase{"duration_whole_minutes", duration(120), "2 min"},
        WordingCase{"duration_last_minute_form", duration(3599), "59 min 59 s"},
        WordingCase{"duration_hour_drops_seconds", duration(3659), "1 h 0 min"},
        WordingCase{"duration_hour_and_minute", duration(3660), "1 h 1 min"},
        WordingCase{"duration_hour_and_half", duration(5400), "1 h 30 min"},
        WordingCase{"duration_rounds_up_to_hours", duration(7199.6), "2 h 0 min"},
        WordingCase{"duration_no_day_unit", duration(86400), "24 h 0 min"}, WordingCase{"list_empty", list({}), ""},
        WordingCase{"list_single_empty_item", list({QString()}), ""},
        WordingCase{"list_two", list({QStringLiteral("a"), QStringLiteral("b")}), "a and b"},
        WordingCase{"list_three_no_serial_comma", list({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
                    "a, b and c"},
        WordingCase{"list_keeps_duplicates", list({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}),
                    "b, a and b"}),
    [](const testing::TestParamInfo<WordingCase> &row) { return std::string(row.param.name); });

TEST(SessionAnalyzerWordingTest, IgnoresTheLocaleForFixedFormats)
{
    const QLocale previous;
    // German groups thousands with a dot, so a locale-aware percent would give 12.345.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString grouped = percent(123.45);
    const QString decimal = celsius(1234.5);
    QLocale::setDefault(previous);
    EXPECT_EQ(grouped, QStringLiteral("12345%"));
    EXPECT_EQ(decimal, QStringLiteral("1235 °C"));
}

TEST(SessionAnalyzerWordingTest, GivesSomeTextForFiguresNoMeasurementProduces)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e300;
    // For these values the exact text is left open; it just must not be empty.
    for (const QString &text : {percent(nan), celsius(INFINITY), duration(nan), percent(huge), celsius(-huge)})
        EXPECT_FALSE(text.isEmpty());
    // 1e300 doesn't fit a 64-bit integer and is held at the largest signed value.
    EXPECT_EQ(celsius(huge), QStringLiteral("9223372036854775807 °C"));
}

TEST(SessionAnalyzerWordingTest, MeanAddsInOrder)
{
    // An empty list has no mean, so the result is absent rather than a division by zero.
    EXPECT_EQ(mean({}), std::nullopt);
    EXPECT_EQ(mean({7.25}), 7.25);
    EXPECT_EQ(mean({1, 2, 3, 4}), 2.5);
}

TEST(SessionAnalyzerWordingTest, BytesUseBinaryMultiplesAndHoldHugeCountsAtTheSignedLimit)
{
    const QLocale previous;
    // Fixes the decimal point, since byte counts may follow the locale.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(bytes(17179869184ULL), QStringLiteral("16.0 GB"));
    EXPECT_EQ(bytes(1536ULL * 1024 * 1024), QStringLiteral("1.5 GB"));
    EXPECT_EQ(bytes(0), QStringLiteral("0 bytes"));
    // 2^64 − 1 is beyond the signed range and reads the same as 2^63 − 1.
    EXPECT_EQ(bytes(std::numeric_limits<quint64>::max()),
              bytes(static_cast<quint64>(std::numeric_limits<qint64>::max())));
    QLocale::setDefault(previous);
}

} // namespace
