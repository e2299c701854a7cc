#include "design/StatusGlyph.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corbelan {

StatusGlyph::StatusGlyph(GlyphMark mark, Tone tone, int size, QWidget *parent, const GlyphStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_mark(mark)
    , m_tone(tone)
    , m_size(size)
{
    markDecorative(this);
    setFixedSize(m_size, m_size);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

StatusGlyph::StatusGlyph(GlyphMark mark, Tone tone, QWidget *parent)
    : StatusGlyph(mark, tone, GlyphStyle::standard().defaultSize, parent)
{
}

void StatusGlyph::setStatus(GlyphMark mark, Tone tone)
{
    m_mark = mark;
    m_tone = tone;
    update();
}

QSize StatusGlyph::sizeHint() const
{
    return {m_size, m_size};
}

void StatusGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_mark, m_tone, Appearance::shared().isDark(), m_style);
}

void StatusGlyph::paint(QPainter &painter, const QRectF &rect, GlyphMark mark, Tone tone, bool dark,
                        const GlyphStyle &style)
{
    const qreal size = rect.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath background;
    if (mark == GlyphMark::Exclamation)
        background = roundedTrianglePath(rect);
    else if (mark == GlyphMark::Cross)
        background = octagonPath(rect);
    else
        background.addEllipse(rect);
    painter.fillPath(background, Theme::Color::tone(tone).resolved(dark));

    const QColor markColor = style.markColor.resolved(dark);
    const qreal box = style.markBoxRatio * size;
    const qreal drop = mark == GlyphMark::Exclamation ? style.exclamationDrop * size : 0;
    const QRectF markRect(rect.center().x() - box / 2, rect.center().y() - box / 2 + drop, box, box);
    QPen pen(markColor, std::max(style.strokeRatio * size, style.minimumStroke));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(glyphMarkPath(mark, markRect));

    std::optional<qreal> dotOffset;
    if (mark == GlyphMark::Exclamation)
        dotOffset = style.exclamationDotOffset;
    else if (mark == GlyphMark::Question)
        dotOffset = style.questionDotOffset;
    else if (mark == GlyphMark::Info)
        dotOffset = style.infoDotOffset;
    if (dotOffset) {
        const qreal radius = style.dotRatio * size / 2;
        const QPointF centre(rect.center().x(), rect.center().y() + *dotOffset * size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(markColor);
        painter.drawEllipse(centre, radius, radius);
    }
    painter.restore();
}

} // namespace corbelan
