/*
 * Paints a rounded, outlined background whose two colours are stored unresolved and turned into
 * light or dark ones at each paint, so a change of appearance or colours only needs a repaint.
 */
#include "views/health/workbench/OutlinedCard.h"

#include "design/Appearance.h"

#include <QPainter>
#include <QPainterPath>

namespace corbelan {

OutlinedCard::OutlinedCard(const DynamicColor &fill, const DynamicColor &border, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_border(border)
{
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void OutlinedCard::setColors(const DynamicColor &fill, const DynamicColor &border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void OutlinedCard::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::shared().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A 1-wide pen straddles its path, so the half-pixel inset keeps the outline inside the
    // widget: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::Radius::container,
                         Theme::Radius::container);
    painter.fillPath(shape, m_fill.resolved(dark));
    painter.setPen(QPen(m_border.resolved(dark), 1));
    painter.drawPath(shape);
}

} // namespace corbelan
