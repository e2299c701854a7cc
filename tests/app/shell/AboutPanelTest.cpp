/*
 * Checks the texts the About panel and the help email are built from, without opening a window or
 * a mail program. The About tests pass a set of facts to aboutCreditLines and look at the returned
 * lines, some by position and some by how they start. The email tests build a mailto address and
 * read its subject and body back through QUrlQuery. Both outputs leave out a missing fact together
 * with its label or separator, so the cases differ mainly in which optional values are set.
 */
#include "shell/AboutPanel.h"
#include "shell/SupportEmail.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Looks through the whole list, so a check that a line is absent doesn't depend on where it would
// stand. An empty list gives false.
bool hasLineStarting(const QStringList &lines, const QString &start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.startsWith(start); });
}

TEST(AboutCredits, LeaveOutTheReviewedDataWithoutAnAssessmentAndTheSourceWithoutACommit)
{
    const QStringList lines =
        aboutCreditLines({QStringLiteral("Development build — not for distribution"), std::nullopt, 0, std::nullopt});
    EXPECT_EQ(lines.at(1), QStringLiteral("Development build — not for distribution"));
    EXPECT_FALSE(hasLineStarting(lines, QStringLiteral("Compatibility data reviewed")));
    EXPECT_FALSE(hasLineStarting(lines, QStringLiteral("Source ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Not affiliated with Apple or Dortania. OpenCore Legacy Patcher is free "
                                              "from Dortania.")));
}

TEST(AboutCredits, ShowTheReviewedDataAndTheShortenedCommit)
{
    const QStringList lines = aboutCreditLines({QStringLiteral("Developer ID build"), QStringLiteral("2026-04-18"), 212,
                                                QStringLiteral("0123456789abcdef0123456789abcdef01234567")});
    // Order matters here: the build text is at 1, then the reviewed data, then the source.
    EXPECT_EQ(lines.at(2), QStringLiteral("Compatibility data reviewed 2026-04-18 · 212 Mac models"));
    EXPECT_EQ(lines.at(3), QStringLiteral("Source 0123456789ab"));
    // With no review date the source line moves up from index 3 to 2. A commit of seven characters
    // is shown whole, as only longer ones are cut to twelve.
    const QStringList shortCommit =
        aboutCreditLines({QStringLiteral("Developer ID build"), std::nullopt, 0, QStringLiteral("abc1234")});
    EXPECT_EQ(shortCommit.at(2), QStringLiteral("Source abc1234"));
}

TEST(AboutCredits, HelpLineNamesOnlyRealPlacesAndIsLeftOutWithoutAny)
{
    // One set of facts loses its addresses step by step: both, then the site alone, then neither.
    AboutFacts facts{QStringLiteral("Development build — not for distribution"), std::nullopt, 0, std::nullopt};
    facts.supportEmail = QStringLiteral("help@tessary.app");
    facts.supportSite = QUrl(QStringLiteral("https://tessary.app/support/"));
    // The site is shown without its path, so /support/ is missing from the expected text.
    EXPECT_EQ(aboutCreditLines(facts).last(), QStringLiteral("Help: help@tessary.app · https://tessary.app"));
    facts.supportEmail.reset();
    EXPECT_EQ(aboutCreditLines(facts).last(), QStringLiteral("Help: https://tessary.app"));
    facts.supportSite.reset();
    EXPECT_FALSE(hasLineStarting(aboutCreditLines(facts), QStringLiteral("Help")));
    // This build names placeholder addresses only.
    const QStringList built = aboutCreditLines({QStringLiteral("Development build"), std::nullopt, 0, std::nullopt});
    for (const QString &line : built)
        EXPECT_FALSE(line.contains(QLatin1String(".example"))) << line.toStdString();
}

TEST(SupportEmail, WithoutABuildNumberHasNoEmptyParentheses)
{
    const QUrl url = supportEmailUrl(QStringLiteral("help@example.org"), QStringLiteral("0.1.0"), QString(),
                                     std::nullopt, QStringLiteral("Debian GNU/Linux 12"));
    // FullyDecoded is needed for the comparisons with plain text: Qt's default decoding would
    // leave the body's line breaks as %0A.
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Tessary 0.1.0 help"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("\n\n—\nTessary 0.1.0 · Debian GNU/Linux 12"));
}

TEST(SupportEmail, CarriesVersionBuildAndSystemWithoutADoubledSeparator)
{
    const QUrl url = supportEmailUrl(QStringLiteral("help@example.org"), QStringLiteral("1.2"), QStringLiteral("45"),
                                     std::nullopt, QStringLiteral("Debian GNU/Linux 12"));
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("help@example.org"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Tessary 1.2 (45) help"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("\n\n—\nTessary 1.2 (45) · Debian GNU/Linux 12"));
    // The commit goes between build and system with one separator on each side, cut from sixteen
    // characters to twelve.
    const QUrl withCommit =
        supportEmailUrl(QStringLiteral("help@example.org"), QStringLiteral("1.2"), QStringLiteral("45"),
                        QStringLiteral("0123456789abcdef"), QStringLiteral("Debian GNU/Linux 12"));
    EXPECT_EQ(QUrlQuery(withCommit).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("\n\n—\nTessary 1.2 (45) · 0123456789ab · Debian GNU/Linux 12"));
}

} // namespace
} // namespace corbelan
