/*
 * Checks the glyph's proportions through its size getters, and its shapes through the static body
 * and screen paths, which need no widget. The path tests use a 64 by 52.48 frame, the drawing size
 * the first test expects by default.
 */
#include "views/common/MacGlyph.h"

#include <QPainterPath>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(MacGlyph, IsEightyTwoHundredthsAsHighAsItIsWide)
{
    MacGlyph glyph(MacFamily::Laptop);
    EXPECT_DOUBLE_EQ(glyph.drawingSize().width(), 64);
    EXPECT_DOUBLE_EQ(glyph.drawingSize().height(), 52.48);
    // The hint is in whole pixels, so 52.48 has to round up to 53; 52 would be shorter than the
    // drawing.
    EXPECT_EQ(glyph.sizeHint(), QSize(64, 53));
    MacGlyph large(MacFamily::Tower, 200);
    EXPECT_DOUBLE_EQ(large.drawingSize().height(), 164);
}

TEST(MacGlyph, AMiniShowsOnlyAStatusLight)
{
    const QRectF rect(0, 0, 64, 52.48);
    const QRectF light = MacGlyph::screenPath(MacFamily::Mini, rect).boundingRect();
    // One percent of this frame is about 33.6 square units, a square of less than 6 by 6.
    EXPECT_LT(light.width() * light.height(), 0.01 * rect.width() * rect.height());
    const QRectF desktopScreen = MacGlyph::screenPath(MacFamily::Desktop, rect).boundingRect();
    EXPECT_GT(desktopScreen.width(), 0.8 * rect.width());
}

TEST(MacGlyph, EveryFamilyDrawsInsideItsFrame)
{
    const QRectF rect(0, 0, 64, 52.48);
    for (const auto &[family, raw] : macFamilyTable().entries()) {
        const QRectF body = MacGlyph::bodyPath(family, rect).boundingRect();
        EXPECT_TRUE(rect.contains(body)) << raw.toStdString();
        EXPECT_TRUE(body.contains(MacGlyph::screenPath(family, rect).boundingRect())) << raw.toStdString();
    }
}

} // namespace
} // namespace corbelan
