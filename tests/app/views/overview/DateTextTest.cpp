#include "views/overview/DateText.h"

#include "LocaleScope.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::LocaleScope;

TEST(DateText, KnowledgeDatesReadAsMediumDatesOfTheUsersLocale)
{
    {
        LocaleScope locale("en_US");
        EXPECT_EQ(DateText::medium(QStringLiteral("2024-05-13")), "May 13, 2024");
        EXPECT_EQ(DateText::medium(QStringLiteral("2025-01-01")), "Jan 1, 2025");
    }
    LocaleScope locale("en_GB");
    EXPECT_EQ(DateText::medium(QStringLiteral("2024-05-13")), "13 May 2024");
}

TEST(DateText, AnythingElseComesBackUnchanged)
{
    LocaleScope locale("en_US");
    for (const QString &text : {QString(), QStringLiteral("13 May 2024"), QStringLiteral("2024-5"),
                                QStringLiteral("2024-5-13"), QStringLiteral("2024-02-30"),
                                QStringLiteral("2024-05-13T10:00:00Z"), QStringLiteral(" 2024-05-13")})
        EXPECT_EQ(DateText::medium(text), text) << text.toStdString();
}

} // namespace
} // namespace corbelan
