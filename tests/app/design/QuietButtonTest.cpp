#include "design/QuietButton.h"

#include <QFontMetricsF>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(QuietButton, TitleStandsInForAMissingIdentifier)
{
    QuietButton named("Reset answers", "settings-reset-answers", [] {});
    EXPECT_EQ(named.objectName(), QStringLiteral("settings-reset-answers"));
    QuietButton unnamed("Reset answers", std::nullopt, [] {});
    EXPECT_EQ(unnamed.objectName(), QStringLiteral("Reset answers"));
}

TEST(QuietButton, ItsWholePaddedRectangleTakesClicks)
{
    int clicks = 0;
    QuietButton button("Show all", std::nullopt, [&clicks] { ++clicks; });
    button.resize(button.sizeHint());
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 1));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.sizeHint().height(), std::ceil(QFontMetricsF(button.font()).height()) + 8)
        << "4 above and 4 below the text";
}

} // namespace
} // namespace corbelan
