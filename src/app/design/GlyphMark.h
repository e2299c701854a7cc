#pragma once

#include "foundation/Tone.h"

#include <QString>

class QPainterPath;
class QRectF;

namespace corbelan {

// The marks a status glyph, callout or chip draws on its shape.
enum class GlyphMark { Check, Exclamation, Cross, Question, Info, Pause, Down, Plus, Minus };

// The mark a block derives from its tone alone (status chips).
[[nodiscard]] GlyphMark glyphMark(Tone tone);

// The open stroke path of a mark inside `rect` (x and y scale separately). The dots of the
// exclamation, question and info marks are not part of it.
[[nodiscard]] QPainterPath glyphMarkPath(GlyphMark mark, const QRectF &rect);
// The background shapes: a triangle with rounded corners (behind the exclamation mark) and an
// octagon whose corners are cut by 0.29 of the width in both directions (behind the cross).
[[nodiscard]] QPainterPath roundedTrianglePath(const QRectF &rect);
[[nodiscard]] QPainterPath octagonPath(const QRectF &rect);

} // namespace corbelan
