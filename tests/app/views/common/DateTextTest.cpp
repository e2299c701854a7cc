/*
 * Checks how the date text of a package becomes a date a person reads. Each row holds a locale, a
 * text and the expected result, and one parameterised test passes them through DateText::medium.
 * The rows expect a real calendar day written as yyyy-MM-dd to be restyled, and anything else to
 * come back unchanged, spaces included.
 */
#include "views/common/DateText.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

struct DateCase
{
    const char *name;
    QLocale locale;
    QString text;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is printed by its name.
void PrintTo(const DateCase &dateCase, std::ostream *out)
{
    *out << dateCase.name;
}

class DateTextMedium : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(DateTextMedium, ShowsPackageDatesInTheLocalesMediumStyle)
{
    const DateCase &dateCase = GetParam();
    EXPECT_EQ(DateText::medium(dateCase.text, dateCase.locale).toStdString(), dateCase.expected.toStdString());
}

const QLocale kUnitedStates(QLocale::English, QLocale::UnitedStates);
const QLocale kBritain(QLocale::English, QLocale::UnitedKingdom);

// 2024-02-29 exists and becomes "Feb 29, 2024"; 2023-02-29 has the same shape but names no day, so
// the text itself is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTextMedium,
    ::testing::Values(DateCase{"American", kUnitedStates, "2024-09-16", "Sep 16, 2024"},
                      DateCase{"AmericanSingleDigitDay", kUnitedStates, "2026-03-02", "Mar 2, 2026"},
                      DateCase{"British", kBritain, "2024-09-16", "16 Sept 2024"},
                      DateCase{"LeapDay", kUnitedStates, "2024-02-29", "Feb 29, 2024"},
                      DateCase{"NoSuchDay", kUnitedStates, "2023-02-29", "2023-02-29"},
                      DateCase{"MonthOnly", kUnitedStates, "2026-03", "2026-03"},
                      DateCase{"UnpaddedMonth", kUnitedStates, "2024-9-16", "2024-9-16"},
                      DateCase{"WithTime", kUnitedStates, "2024-09-16T08:00:00Z", "2024-09-16T08:00:00Z"},
                      DateCase{"SurroundedBySpace", kUnitedStates, " 2024-09-16", " 2024-09-16"},
                      DateCase{"Words", kUnitedStates, "last spring", "last spring"},
                      DateCase{"Empty", kUnitedStates, "", ""}),
    CaseName());

} // namespace
} // namespace corbelan
