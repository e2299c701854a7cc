#include "foundation/TextValidation.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

struct AcceptedCase
{
    const char *name;
    std::optional<QString> input;
    QString pattern;
    std::optional<QString> expected;
};

class AcceptedTextTest : public testing::TestWithParam<AcceptedCase>
{
};

TEST_P(AcceptedTextTest, GivesTheTrimmedTextOrNothing)
{
    const AcceptedCase &c = GetParam();
    EXPECT_EQ(acceptedText(c.input, QRegularExpression(c.pattern)), c.expected);
}

const QString kVersion = QStringLiteral("^\\d{1,2}(?:\\.\\d{1,3}){1,2}$");
const QString kAnything = QStringLiteral("^.+$");

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedTextTest,
    testing::Values(
        AcceptedCase{"absent", std::nullopt, kAnything, std::nullopt},
        AcceptedCase{"trimmed", QStringLiteral("  14.5\n"), kVersion, QStringLiteral("14.5")},
        AcceptedCase{"blank", QStringLiteral(" \t\n"), kAnything, std::nullopt},
        AcceptedCase{"pattern_miss", QStringLiteral("14.x"), kVersion, std::nullopt},
        AcceptedCase{"inner_tab", QStringLiteral("Intel\tCore"), kAnything, std::nullopt},
        AcceptedCase{"inner_newline_before_end", QStringLiteral("14.5\nx"), kVersion, std::nullopt},
        AcceptedCase{"zero_width_space_is_format", QStringLiteral("Mac\u200BBook"), kAnything, std::nullopt},
        AcceptedCase{"exactly_200", QString(200, QLatin1Char('a')), kAnything, QString(200, QLatin1Char('a'))},
        AcceptedCase{"201", QString(201, QLatin1Char('a')), kAnything, std::nullopt},
        // One family emoji is several code points but one user-perceived character.
        AcceptedCase{"graphemes_not_code_units",
                     QString(199, QLatin1Char('a')) + QStringLiteral("\U0001F468\u200D\U0001F469"),
                     QStringLiteral("^[a-z]+.$"), std::nullopt}),
    CaseName());

TEST(TextValidation, CountsExtendedGraphemeClusters)
{
    EXPECT_EQ(userPerceivedLength(QStringLiteral("e\u0301")), 1);
    EXPECT_EQ(userPerceivedLength(QStringLiteral("\U0001F1E9\U0001F1EA")), 1);
    EXPECT_EQ(userPerceivedLength(QString()), 0);
}

TEST(TextValidation, WholeMatchIgnoresDollarBeforeFinalNewline)
{
    EXPECT_FALSE(matchesWhole(QRegularExpression(QStringLiteral("^abc$")), QStringLiteral("abc\n")));
    EXPECT_TRUE(matchesWhole(QRegularExpression(QStringLiteral("a|ab")), QStringLiteral("ab")));
    EXPECT_FALSE(matchesWhole(QRegularExpression(QStringLiteral("ab")), QStringLiteral("xab")));
}

} // namespace
} // namespace corbelan
