#include "design/SectionHeading.h"
#include "design/ThemedLabel.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(SectionHeading, TitleIsAHeadingWithOrWithoutDetail)
{
    SectionHeading plain("Hardware");
    SectionHeading explained("Hardware", QStringLiteral("Read from this Mac a moment ago."));
    for (SectionHeading *heading : {&plain, &explained}) {
        QAccessibleInterface *title = QAccessible::queryAccessibleInterface(heading->titleLabel());
        EXPECT_EQ(title->role(), QAccessible::Heading);
        EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("Hardware"));
        EXPECT_FALSE(heading->titleLabel()->wordWrap()) << "the title is one line";
    }
    EXPECT_EQ(plain.detailLabel(), nullptr);
    ASSERT_NE(explained.detailLabel(), nullptr);
    EXPECT_TRUE(explained.detailLabel()->wordWrap());
}

} // namespace
} // namespace corbelan
