#include "design/GlyphMark.h"

#include <QPainterPath>
#include <QRectF>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(GlyphMark, ChipsDeriveTheirMarkFromTheTone)
{
    EXPECT_EQ(glyphMark(Tone::Positive), GlyphMark::Check);
    EXPECT_EQ(glyphMark(Tone::Caution), GlyphMark::Exclamation);
    EXPECT_EQ(glyphMark(Tone::Critical), GlyphMark::Cross);
    EXPECT_EQ(glyphMark(Tone::Neutral), GlyphMark::Question);
    EXPECT_EQ(glyphMark(Tone::Info), GlyphMark::Info);
}

// A block names the marks of the quiet tones only; the others mean the same everywhere.
TEST(GlyphMark, BlocksChooseOnlyTheQuietTonesMarks)
{
    const QuietMarks driveRows{.neutral = GlyphMark::Minus, .info = GlyphMark::Question};
    const std::pair<Tone, GlyphMark> table[] = {
        {Tone::Positive, GlyphMark::Check}, {Tone::Caution, GlyphMark::Exclamation}, {Tone::Critical, GlyphMark::Cross},
        {Tone::Neutral, GlyphMark::Minus},  {Tone::Info, GlyphMark::Question},
    };
    for (const auto &[tone, mark] : table)
        EXPECT_EQ(glyphMark(tone, driveRows), mark) << toneTable().toRaw(tone).toStdString();
    EXPECT_EQ(glyphMark(Tone::Neutral, {.neutral = GlyphMark::Info}), GlyphMark::Info);
    EXPECT_EQ(glyphMark(Tone::Info, {.neutral = GlyphMark::Info}), GlyphMark::Info);
}

TEST(GlyphMark, ShapesScaleWithTheirRectangle)
{
    // In a wide rectangle the octagon cuts its corners by 0.29 of the width in both directions.
    const QPainterPath octagon = octagonPath(QRectF(0, 0, 100, 50));
    EXPECT_EQ(octagon.elementAt(0), QPointF(29, 0));
    EXPECT_EQ(octagon.elementAt(2), QPointF(100, 29));
    EXPECT_EQ(octagon.elementAt(3), QPointF(100, 21));

    // Marks scale x and y separately.
    const QPainterPath check = glyphMarkPath(GlyphMark::Check, QRectF(10, 20, 100, 50));
    EXPECT_EQ(check.elementAt(0), QPointF(18, 47.5));
    EXPECT_EQ(check.elementAt(2), QPointF(105, 29));

    const QRectF triangle = roundedTrianglePath(QRectF(0, 0, 100, 100)).boundingRect();
    EXPECT_GT(triangle.top(), 4) << "the rounded apex sits below the corner it rounds";
    EXPECT_NEAR(triangle.bottom(), 94, 0.01);
    EXPECT_GT(triangle.left(), 2);
}

} // namespace
} // namespace corbelan
