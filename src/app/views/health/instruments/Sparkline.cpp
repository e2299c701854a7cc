/*
 * Paints a list of values as a line over a fading area. Each paint starts from the raw content:
 * the values are normalised to the scale, a capacity is chosen, and sparkShape() builds two paths
 * from the same inputs, one for the area and one for the line. Nothing is cached between paints,
 * so setContent() only has to store and repaint.
 */
#include "views/health/instruments/Sparkline.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/InstrumentGeometry.h"

#include <QLinearGradient>
#include <QPainter>

namespace corbelan {

Sparkline::Sparkline(const Content &content, QWidget *parent, const SparklineStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_content(content)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    markDecorative(this);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void Sparkline::setContent(const Content &content)
{
    m_content = content;
    update();
}

QSize Sparkline::sizeHint() const
{
    // A minimumHeight of 40 gives a preferred size of 120 by 40.
    return {m_style.minimumHeight * 3, m_style.minimumHeight};
}

void Sparkline::paintEvent(QPaintEvent *)
{
    const QList<double> normalized =
        InstrumentGeometry::normalizedSparkline(m_content.values, m_content.ceiling, m_content.floor, m_style);
    const int capacity =
        InstrumentGeometry::sparkCapacity(normalized.size(), m_content.capacity.value_or(m_style.defaultCapacity));
    const QRectF area(rect());
    const QPainterPath fill = InstrumentGeometry::sparkShape(normalized, capacity, true, area);
    // With no area there is no line either, and the widget stays blank.
    if (fill.isEmpty())
        return;
    const bool dark = Appearance::shared().isDark();
    const DynamicColor stroke = Instrument::stroke(m_content.tone);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    // The gradient spans the widget's height, not the curve's: from 0.22 at the top edge to 0.02
    // at the bottom it is 0.12 halfway, so higher values get a stronger tint.
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, stroke.withAlpha(m_style.areaTopOpacity).resolved(dark));
    gradient.setColorAt(1, stroke.withAlpha(m_style.areaBottomOpacity).resolved(dark));
    painter.fillPath(fill, gradient);
    painter.setPen(QPen(stroke.resolved(dark), m_style.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Drawn after the area so that the tint does not cover the line.
    painter.drawPath(InstrumentGeometry::sparkShape(normalized, capacity, false, area));
}

} // namespace corbelan
