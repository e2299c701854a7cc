#include "views/common/Formats.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

const QLocale kAmerican(QStringLiteral("en_US"));

QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

TEST(Formats, DateTimeNamesTodayAndYesterdayAndDatesOtherDays)
{
    const QDateTime now = local(2026, 3, 2, 15, 0);
    EXPECT_EQ(Formats::dateTime(local(2026, 3, 2, 9, 5), now, kAmerican), "Today, 9:05 AM");
    EXPECT_EQ(Formats::dateTime(local(2026, 3, 1, 21, 30), now, kAmerican), "Yesterday, 9:30 PM");
    EXPECT_EQ(Formats::dateTime(local(2026, 2, 27, 9, 5), now, kAmerican), "Feb 27, 2026, 9:05 AM");
}

} // namespace
} // namespace corbelan
