#pragma once

#include "design/GlyphMark.h"
#include "foundation/Tone.h"

#include <QSizePolicy>
#include <QString>

class QFont;
class QHBoxLayout;
class QLayout;
class QWidget;

namespace corbelan {

class ThemedLabel;
struct DynamicColor;

// Small pieces the downloads and recovery-kit screens share.

// A wrapping label in the supporting font and the secondary colour.
[[nodiscard]] ThemedLabel *supportingLabel(const QString &text, QWidget *parent, const QString &identifier = {});
// A glyph beside wrapping text, the glyph level with the text's first line.
[[nodiscard]] QWidget *glyphLine(GlyphMark mark, Tone tone, int glyphSize, const QString &text, const QFont &font,
                                 const DynamicColor &color, const QString &identifier, QWidget *parent);
// A small spinner beside a line of text; the row is one element named by the text.
[[nodiscard]] QWidget *spinnerLine(int spinnerSize, const QString &text, const QFont &font, const QString &identifier,
                                   QWidget *parent);
// Keeps a control at its natural width: rows never squeeze a button or link into wrapping.
template <typename Control> Control *natural(Control *control)
{
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One more pixel: a text control's hinted width is its rounded advance, at which the wrapped
    // layout it paints with can already break the last word onto a second line.
    control->setMinimumWidth(control->sizeHint().width() + 1);
    return control;
}
// A widget laid out by `layout` (a row or a column made elsewhere).
[[nodiscard]] QWidget *holding(QLayout *layout, QWidget *parent, const QString &identifier = {});
// A horizontal row of `spacing` without margins, laying out a new widget it returns in `owner`.
[[nodiscard]] QHBoxLayout *rowIn(QWidget *&owner, int spacing, QWidget *parent, const QString &identifier = {});

} // namespace corbelan
