/*
 * Draws a row of vertical load bars as a passive, decorative widget of fixed height. It keeps the
 * loads as given and has InstrumentGeometry work out the rectangles anew at each paint, so a
 * resize, new loads or a change of appearance needs no more than a repaint. The style is held by
 * reference and must outlive the widget.
 */
#include "views/health/instruments/CoreBars.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "views/health/instruments/InstrumentGeometry.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corbelan {

CoreBars::CoreBars(const QList<double> &loads, QWidget *parent, const CoreBarsStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_loads(loads)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(m_style.barHeight)));
    markDecorative(this);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void CoreBars::setLoads(const QList<double> &loads)
{
    // An unchanged list costs no repaint.
    if (loads == m_loads)
        return;
    m_loads = loads;
    update();
}

QSize CoreBars::sizeHint() const
{
    return {int(std::ceil(m_style.barHeight)) * 6, int(std::ceil(m_style.barHeight))};
}

QSize CoreBars::minimumSizeHint() const
{
    // No minimum width: the bars narrow with the widget, and only the height is insisted on.
    return {0, int(std::ceil(m_style.barHeight))};
}

void CoreBars::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::shared().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto rounded = [this](const QRectF &rect) {
        QPainterPath path;
        path.addRoundedRect(rect, m_style.radius, m_style.radius);
        return path;
    };
    for (const InstrumentGeometry::CoreBar &bar : InstrumentGeometry::coreBars(m_loads, QRectF(rect()), m_style)) {
        // The track goes first, since the fill covers its lower part.
        painter.fillPath(rounded(bar.track), m_style.track.resolved(dark));
        painter.fillPath(rounded(bar.fill), (bar.caution ? m_style.cautionFill : m_style.fill).resolved(dark));
    }
}

} // namespace corbelan
