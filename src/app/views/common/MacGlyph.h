#pragma once

#include "design/Styles.h"
#include "foundation/MacFamily.h"

#include <QWidget>

namespace corbelan {

// A small line drawing of a Mac whose outline follows its body style, 0.82 times as high as it
// is wide: a surface-filled body with a tinted screen. Decorative.
class MacGlyph final : public QWidget
{
    Q_OBJECT

public:
    MacGlyph(MacFamily family, int width, QWidget *parent = nullptr,
             const MacGlyphStyle &style = MacGlyphStyle::standard());
    explicit MacGlyph(MacFamily family, QWidget *parent = nullptr);

    [[nodiscard]] MacFamily family() const { return m_family; }
    void setFamily(MacFamily family);

    [[nodiscard]] QSizeF drawingSize() const;
    [[nodiscard]] QSize sizeHint() const override;

    // The body outline and the screen (or status light, or vent slots) inside `rect`.
    [[nodiscard]] static QPainterPath bodyPath(MacFamily family, const QRectF &rect);
    [[nodiscard]] static QPainterPath screenPath(MacFamily family, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const MacGlyphStyle &m_style;
    MacFamily m_family;
    int m_width;
};

} // namespace corbelan
