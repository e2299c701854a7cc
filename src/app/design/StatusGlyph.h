#pragma once

#include "design/GlyphMark.h"
#include "design/Styles.h"

#include <QWidget>

namespace corbelan {

// A status shown as a filled shape in a tone's colour with a mark on it: a rounded triangle
// behind the exclamation mark, an octagon behind the cross, a circle behind every other mark.
// Decorative: hidden from assistive technology, which reads the text beside it.
class StatusGlyph final : public QWidget
{
    Q_OBJECT

public:
    StatusGlyph(GlyphMark mark, Tone tone, int size, QWidget *parent = nullptr,
                const GlyphStyle &style = GlyphStyle::standard());
    StatusGlyph(GlyphMark mark, Tone tone, QWidget *parent = nullptr);

    [[nodiscard]] GlyphMark mark() const { return m_mark; }
    [[nodiscard]] Tone tone() const { return m_tone; }
    void setStatus(GlyphMark mark, Tone tone);

    [[nodiscard]] QSize sizeHint() const override;

    // Draws a glyph into `rect` (a square) in the given appearance, for controls that paint
    // glyphs inside themselves.
    static void paint(QPainter &painter, const QRectF &rect, GlyphMark mark, Tone tone, bool dark,
                      const GlyphStyle &style = GlyphStyle::standard());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const GlyphStyle &m_style;
    GlyphMark m_mark;
    Tone m_tone;
    int m_size;
};

} // namespace corbelan
