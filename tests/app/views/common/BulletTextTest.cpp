#include "views/common/BulletText.h"

#include "design/Theme.h"
#include "design/ThemedLabel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// The bullet and a wrapped text: the text in the text colour, 8 points after the bullet, and the
// bullet on the text's first baseline.
TEST(BulletText, TextColourSpacingAndFirstBaseline)
{
    BulletText line(QStringLiteral("Keep a restorable backup. Review compatibility before installing; erasing is a "
                                   "separate destructive choice that this line wraps across."));
    line.resize(220, line.heightForWidth(220) > 0 ? line.heightForWidth(220) : 120);
    line.show();
    QApplication::processEvents();
    ThemedLabel *text = line.textLabel();
    EXPECT_EQ(text->color(), Theme::Color::text);
    auto *layout = qobject_cast<QHBoxLayout *>(line.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), Theme::Space::s);
    ThemedLabel *bullet = nullptr;
    for (ThemedLabel *label : line.findChildren<ThemedLabel *>()) {
        if (label != text)
            bullet = label;
    }
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->color(), Theme::Color::secondaryText);
    EXPECT_GE(text->x() - (bullet->x() + bullet->width()), Theme::Space::s);
    // Same font, same top, same first baseline; the text wraps below it.
    EXPECT_EQ(bullet->font(), text->font());
    EXPECT_EQ(bullet->y() + bullet->contentsMargins().top(), text->y() + text->contentsMargins().top());
    EXPECT_GT(text->height(), QFontMetrics(text->font()).height());
}

} // namespace
} // namespace corbelan
