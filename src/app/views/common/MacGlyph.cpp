/*
 * Turns a Mac family into two vector paths, a body and the details on it, and paints them in the
 * current theme colours. The coordinates are fractions of a rectangle, so one set of numbers
 * serves any width. Each repaint builds both paths afresh from the stored family and width and
 * resolves the colours then, so a change of family or of dark mode needs no more than an update.
 */
#include "MacGlyph.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corbelan {

namespace {

// Fractions of the drawing rectangle; corner sizes are fixed lengths that do not scale.
QRectF part(const QRectF &r, qreal a, qreal b, qreal width, qreal height)
{
    // For a 100 by 82 drawing, the Mini body (0.04, 0.42, 0.92, 0.30) starts at x 4, y 34.44 and
    // measures 92 by 24.6.
    return {r.left() + a * r.width(), r.top() + b * r.height(), width * r.width(), height * r.height()};
}

QPointF at(const QRectF &r, qreal a, qreal b)
{
    return {r.left() + a * r.width(), r.top() + b * r.height()};
}

void addRounded(QPainterPath &path, const QRectF &rect, qreal corner)
{
    path.addRoundedRect(rect, corner, corner);
}

} // namespace

// The style is kept by reference, not copied, so it has to outlive the widget.
MacGlyph::MacGlyph(MacFamily family, int width, QWidget *parent, const MacGlyphStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_family(family)
    , m_width(width)
{
    markDecorative(this);
    // The size depends on width and style, not on the family, so it is fixed once here and
    // setFamily only repaints.
    setFixedSize(sizeHint());
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

MacGlyph::MacGlyph(MacFamily family, QWidget *parent)
    : MacGlyph(family, MacGlyphStyle::standard().defaultWidth, parent)
{
}

void MacGlyph::setFamily(MacFamily family)
{
    m_family = family;
    update();
}

QSizeF MacGlyph::drawingSize() const
{
    return {qreal(m_width), m_style.heightRatio * m_width};
}

QSize MacGlyph::sizeHint() const
{
    const QSizeF size = drawingSize();
    // Rounds up so that a fractional height is not cut off: at a ratio of 0.82 a width of 64 gives
    // 52.48, hence 53.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QPainterPath MacGlyph::bodyPath(MacFamily family, const QRectF &r)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    switch (family) {
    case MacFamily::Desktop:
        addRounded(path, part(r, 0.02, 0.02, 0.96, 0.72), 4);
        // The stand is left open: filling closes it along the display, stroking draws three sides.
        path.moveTo(at(r, 0.42, 0.74));
        path.lineTo(at(r, 0.38, 0.92));
        path.lineTo(at(r, 0.62, 0.92));
        path.lineTo(at(r, 0.58, 0.74));
        addRounded(path, part(r, 0.30, 0.92, 0.40, 0.05), 1.5);
        break;
    case MacFamily::Laptop:
        addRounded(path, part(r, 0.12, 0.08, 0.76, 0.62), 4);
        path.moveTo(at(r, 0, 0.74));
        path.lineTo(at(r, 1, 0.74));
        path.lineTo(at(r, 0.95, 0.84));
        path.lineTo(at(r, 0.05, 0.84));
        // Closing the base makes the stroke draw its left side too, unlike the desktop stand.
        path.closeSubpath();
        break;
    case MacFamily::Mini:
        addRounded(path, part(r, 0.04, 0.42, 0.92, 0.30), 7);
        break;
    case MacFamily::Tower:
        addRounded(path, part(r, 0.26, 0.02, 0.48, 0.94), 5);
        break;
    case MacFamily::Generic:
        addRounded(path, part(r, 0.04, 0.04, 0.92, 0.64), 4);
        path.addRect(part(r, 0.46, 0.68, 0.08, 0.18));
        addRounded(path, part(r, 0.32, 0.86, 0.36, 0.06), 1.5);
        break;
    }
    return path;
}

QPainterPath MacGlyph::screenPath(MacFamily family, const QRectF &r)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    switch (family) {
    case MacFamily::Desktop:
        addRounded(path, part(r, 0.07, 0.07, 0.86, 0.50), 2);
        break;
    case MacFamily::Laptop:
        addRounded(path, part(r, 0.17, 0.14, 0.66, 0.50), 2);
        break;
    case MacFamily::Mini:
        path.addEllipse(part(r, 0.12, 0.55, 0.04, 0.05));
        break;
    case MacFamily::Tower:
        // The slots start at 0.12, 0.22, 0.32, 0.42 and 0.52 of the height and are 0.05 tall, so
        // the gaps equal the slots and the last one ends at 0.57.
        for (int slot = 0; slot < 5; ++slot)
            addRounded(path, part(r, 0.34, 0.12 + 0.1 * slot, 0.32, 0.05), 1);
        break;
    case MacFamily::Generic:
        addRounded(path, part(r, 0.09, 0.09, 0.82, 0.54), 2);
        break;
    }
    return path;
}

void MacGlyph::paintEvent(QPaintEvent *)
{
    const Appearance &appearance = Appearance::shared();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF drawing(QPointF(0, 0), drawingSize());
    const QPainterPath body = bodyPath(m_family, drawing);
    // The order matters: the outline has to cover the edge of the fill, and the screen comes last
    // because the body fill would hide it.
    painter.fillPath(body, appearance.resolve(m_style.bodyFill));
    QPen pen(appearance.resolve(m_style.bodyStroke), m_style.lineWidth);
    // Flat caps end the open stand at the display's lower edge instead of running past it.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.strokePath(body, pen);
    painter.fillPath(screenPath(m_family, drawing), appearance.resolve(m_style.screenFill));
}

} // namespace corbelan
