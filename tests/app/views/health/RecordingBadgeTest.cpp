/*
 * Checks that the recording badge turns elapsed seconds into its text and accessible name, follows
 * later updates, and calls its action on a click.
 */
#include "views/health/RecordingBadge.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(RecordingBadgeView, ElapsedTextAndAccessibleLabel)
{
    int pressed = 0;
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5, hence 1:02:05.
    RecordingBadge badge(3725, [&pressed] { ++pressed; });
    EXPECT_EQ(badge.text(), QStringLiteral("Recording 1:02:05"));
    EXPECT_EQ(badge.objectName(), QStringLiteral("health-recording-badge"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&badge);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Recording, 1:02:05. Show Workbench."));
    EXPECT_EQ(accessible->role(), QAccessible::Button);

    // Fractions are cut, not rounded, and the hour disappears when it is zero.
    badge.setElapsed(65.9);
    EXPECT_EQ(badge.text(), QStringLiteral("Recording 1:05"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Recording, 1:05. Show Workbench."));

    // The click lands in the centre, so the badge needs its size first.
    badge.resize(badge.sizeHint());
    badge.show();
    QTest::mouseClick(&badge, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
}

} // namespace
} // namespace corbelan
