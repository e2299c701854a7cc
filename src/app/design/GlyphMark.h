#pragma once

#include "foundation/Tone.h"

#include <QString>

class QPainterPath;
class QRectF;

namespace corbelan {

// The marks a status glyph, callout or chip draws on its shape.
enum class GlyphMark { Check, Exclamation, Cross, Question, Info, Pause, Down, Plus, Minus };

// The marks of the two tones that say nothing about success by themselves: each block names
// what it draws for them (a neutral preparation row shows an info mark, an absent part of a
// drive a minus); the defaults are a status chip's.
struct QuietMarks
{
    GlyphMark neutral = GlyphMark::Question;
    GlyphMark info = GlyphMark::Info;
};

// The one tone-to-mark table: a positive tone is a check, a caution an exclamation mark, a
// critical tone a cross, and the quiet tones what the block names.
[[nodiscard]] GlyphMark glyphMark(Tone tone, QuietMarks quiet = {});

// The open stroke path of a mark inside `rect` (x and y scale separately). The dots of the
// exclamation, question and info marks are not part of it.
[[nodiscard]] QPainterPath glyphMarkPath(GlyphMark mark, const QRectF &rect);
// The background shapes: a triangle with rounded corners (behind the exclamation mark) and an
// octagon whose corners are cut by 0.29 of the width in both directions (behind the cross).
[[nodiscard]] QPainterPath roundedTrianglePath(const QRectF &rect);
[[nodiscard]] QPainterPath octagonPath(const QRectF &rect);

} // namespace corbelan
