/*
 * Pins down how raw text from command-line tools is cut up and read: decoding bytes, splitting
 * into lines, trimming, parsing whole numbers and shortening. Each test calls one free function
 * with literal input and compares the whole result, so the tests share no state and can run in any
 * order.
 */
#include "process/ToolOutputText.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(ToolOutputTextTest, SplitsAtEveryLineBreakAndDropsEmptyLines)
{
    // A CR LF pair gives no extra entry, and the run of breaks after "i" vanishes. The line of two
    // spaces stays, because only lines of length zero are dropped.
    const QString text = QStringLiteral("a\nb\rc\r\nd\ve\ff") + QChar(0x0085) + QStringLiteral("g") + QChar(0x2028)
                         + QStringLiteral("h") + QChar(0x2029) + QStringLiteral("i\n\n\r\n  \nj");
    EXPECT_EQ(nonEmptyLines(text, 100), (QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "  ", "j"}));
}

TEST(ToolOutputTextTest, StopsAfterTheLineLimit)
{
    // The limit counts kept lines: the empty line between "one" and "two" does not use up one of
    // the two places.
    EXPECT_EQ(nonEmptyLines(QStringLiteral("one\n\ntwo\nthree\n"), 2), (QStringList{"one", "two"}));
    EXPECT_TRUE(nonEmptyLines(QString(), 10).isEmpty());
}

TEST(ToolOutputTextTest, TrimsSpacesAndTabsButNotLineBreaks)
{
    EXPECT_EQ(trimmedSpacesAndTabs(QStringLiteral(" \t2.0.2\t ")), QStringLiteral("2.0.2"));
    EXPECT_EQ(trimmedSpacesAndTabs(QStringLiteral("\n2.0.2 \n")), QStringLiteral("\n2.0.2 \n"));
}

TEST(ToolOutputTextTest, DecimalWholeNumbers)
{
    // The first too-large value, 9223372036854775808, gives no value instead of wrapping or
    // clamping.
    const struct
    {
        const char *text;
        std::optional<qint64> value;
    } cases[] = {
        {"13138816", 13138816},
        {"+12", 12},
        {"-12", -12},
        {"0", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(decimalWholeNumber(QString::fromUtf8(entry.text)), entry.value) << entry.text;
}

TEST(ToolOutputTextTest, LeadingCharactersCountsUserPerceivedCharacters)
{
    EXPECT_EQ(leadingCharacters(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(leadingCharacters(QStringLiteral("ab"), 4), QStringLiteral("ab"));
    // "e" with a combining acute accent is one character of two code units.
    const QString accented = QStringLiteral("e\u0301e\u0301e\u0301");
    // The text has six code units; two characters take four of them, so no accent is cut from its
    // letter.
    EXPECT_EQ(leadingCharacters(accented, 2), QStringLiteral("e\u0301e\u0301"));
}

TEST(ToolOutputTextTest, DecodingReplacesInvalidBytes)
{
    // The byte 0xFF never occurs in valid UTF-8, so it becomes one replacement character and the
    // text before it survives.
    EXPECT_EQ(decodedToolOutput(QByteArray("ok\xff")), QStringLiteral("ok\uFFFD"));
}

} // namespace
} // namespace corbelan
