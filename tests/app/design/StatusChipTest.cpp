#include "design/StatusChip.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(StatusChip, IsReadAsItsTitleOnly)
{
    StatusChip chip("Not verified", Tone::Caution);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&chip);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Not verified"));
    EXPECT_EQ(accessible->childCount(), 0);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
}

} // namespace
} // namespace corbelan
