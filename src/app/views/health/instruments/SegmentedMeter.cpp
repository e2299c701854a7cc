/*
 * Paints a track in the shape of a capsule and lays coloured segments over it, with their
 * rectangles worked out by InstrumentGeometry. The height is set once in the constructor;
 * setSegments() changes only what is painted, so it repaints without a new layout.
 */
#include "views/health/instruments/SegmentedMeter.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "views/health/instruments/InstrumentGeometry.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corbelan {

SegmentedMeter::SegmentedMeter(const QList<Segment> &segments, std::optional<qreal> height, QWidget *parent,
                               const SegmentedMeterStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_segments(segments)
    , m_height(height.value_or(style.defaultHeight))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The widget takes whole pixels while painting keeps the exact height: 7.5 gives a widget of 8
    // with a capsule of 7.5.
    setFixedHeight(int(std::ceil(m_height)));
    markDecorative(this);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void SegmentedMeter::setSegments(const QList<Segment> &segments)
{
    if (segments == m_segments)
        return;
    m_segments = segments;
    update();
}

QSize SegmentedMeter::sizeHint() const
{
    return {int(std::ceil(m_height)) * 8, int(std::ceil(m_height))};
}

QSize SegmentedMeter::minimumSizeHint() const
{
    return {int(std::ceil(m_height)), int(std::ceil(m_height))};
}

void SegmentedMeter::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::shared().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, width(), m_height);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, m_height / 2, m_height / 2);
    painter.fillPath(capsule, m_style.track.resolved(dark));
    // The segments are plain rectangles; this clip gives the outer ones the capsule's round ends.
    painter.setClipPath(capsule);

    QList<double> fractions;
    for (const Segment &segment : m_segments)
        fractions << segment.fraction;
    const QList<QRectF> rects = InstrumentGeometry::segmentRects(fractions, bounds, m_style);
    // Colours are matched by index, so segmentRects() must keep the order of the fractions and
    // return no more rectangles than it was given.
    for (qsizetype i = 0; i < rects.size(); ++i)
        painter.fillRect(rects[i], m_segments[i].color.resolved(dark));
}

} // namespace corbelan
