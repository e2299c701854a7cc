#include "shell/AboutPanel.h"
#include "shell/SupportEmail.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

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
    EXPECT_EQ(lines.at(2), QStringLiteral("Compatibility data reviewed 2026-04-18 · 212 Mac models"));
    EXPECT_EQ(lines.at(3), QStringLiteral("Source 0123456789ab"));
    const QStringList shortCommit =
        aboutCreditLines({QStringLiteral("Developer ID build"), std::nullopt, 0, QStringLiteral("abc1234")});
    EXPECT_EQ(shortCommit.at(2), QStringLiteral("Source abc1234"));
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
    const QUrl withCommit =
        supportEmailUrl(QStringLiteral("help@example.org"), QStringLiteral("1.2"), QStringLiteral("45"),
                        QStringLiteral("0123456789abcdef"), QStringLiteral("Debian GNU/Linux 12"));
    EXPECT_EQ(QUrlQuery(withCommit).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("\n\n—\nTessary 1.2 (45) · 0123456789ab · Debian GNU/Linux 12"));
}

} // namespace
} // namespace corbelan
