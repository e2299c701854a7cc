/*
 * Checks that formatIsoDate and parseIsoDate agree on one instant, whatever offset the text
 * carries.
 */
#include "foundation/IsoDate.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(IsoDate, FormatsUtcWithoutFractions)
{
    // 11:30:00.750 at two hours east is 09:30:00.750 UTC; the 750 ms are cut off, not rounded up
    // to the next second.
    const QDateTime local = QDateTime(QDate(2024, 5, 1), QTime(11, 30, 0, 750), QTimeZone(2 * 3600));
    EXPECT_EQ(formatIsoDate(local), QStringLiteral("2024-05-01T09:30:00Z"));
}

TEST(IsoDate, ParsesInternetDateTimesOnly)
{
    const QDateTime expected(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
    EXPECT_EQ(parseIsoDate(QStringLiteral("2024-05-01T09:30:00Z")), expected);
    EXPECT_EQ(parseIsoDate(QStringLiteral("2024-05-01T04:30:00-05:00")), expected);
    EXPECT_EQ(parseIsoDate(QStringLiteral("2024-05-01T09:30:00.250Z")), expected.addMSecs(250));
    // The entries lack a time, a zone or any date, name month 13, or end in a newline.
    for (const char *bad :
         {"2024-05-01", "2024-05-01T09:30:00", "yesterday", "2024-13-01T00:00:00Z", "2024-05-01T09:30:00Z\n"}) {
        EXPECT_FALSE(parseIsoDate(QString::fromLatin1(bad))) << bad;
    }
}

} // namespace
} // namespace corbelan
