/*
 * Pins which glyph mark stands for a verdict kind, given as an enum value, and for a readiness
 * grade, given as text.
 */
#include "views/common/VerdictGlyphs.h"

#include <QPainterPath>
#include <QRectF>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(VerdictGlyphs, EachVerdictHasItsMark)
{
    // Marks are shared, so a mark alone does not identify its verdict: Question, for one, stands
    // for three kinds.
    const std::pair<VerdictKind, GlyphMark> table[] = {
        {VerdictKind::Installed, GlyphMark::Check},
        {VerdictKind::Supported, GlyphMark::Check},
        {VerdictKind::Experimental, GlyphMark::Exclamation},
        {VerdictKind::Blocked, GlyphMark::Cross},
        {VerdictKind::Downgrade, GlyphMark::Down},
        {VerdictKind::Insufficient, GlyphMark::Question},
        {VerdictKind::UnknownModel, GlyphMark::Question},
        {VerdictKind::NeedsOSConfirmation, GlyphMark::Question},
        {VerdictKind::IdentityConflict, GlyphMark::Exclamation},
    };
    for (const auto &[kind, mark] : table)
        EXPECT_EQ(glyphMark(kind), mark) << verdictKindTable().toRaw(kind).toStdString();
}

TEST(VerdictGlyphs, ReadinessGradesAreComparedExactly)
{
    EXPECT_EQ(readinessGlyphMark("official"), GlyphMark::Info);
    EXPECT_EQ(readinessGlyphMark("verify"), GlyphMark::Exclamation);
    EXPECT_EQ(readinessGlyphMark("hold"), GlyphMark::Pause);
    // Matching is by exact spelling: "Hold" does not count as "hold", and the empty text gets the
    // cross too.
    for (const char *grade : {"Official", "VERIFY", "Hold", "", "blocked"})
        EXPECT_EQ(readinessGlyphMark(grade), GlyphMark::Cross) << grade;
}

} // namespace
} // namespace corbelan
