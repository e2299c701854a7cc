#include "design/GlyphMark.h"

#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corbelan {

namespace {

// A point given as fractions of the rectangle.
QPointF at(const QRectF &rect, qreal a, qreal b)
{
    return {rect.left() + a * rect.width(), rect.top() + b * rect.height()};
}

qreal degrees(QPointF vector)
{
    // Qt's arc angles run counter-clockwise on screen, where y grows downwards.
    return std::atan2(-vector.y(), vector.x()) * 180.0 / std::numbers::pi;
}

// Draws the straight edge from the current point towards `corner` and the circular arc of
// `radius` that turns from there towards `next`, the way a tangent arc does.
void addTangentArc(QPainterPath &path, QPointF corner, QPointF next, qreal radius)
{
    const QPointF toPrevious = path.currentPosition() - corner;
    const QPointF toNext = next - corner;
    const qreal previousLength = std::hypot(toPrevious.x(), toPrevious.y());
    const qreal nextLength = std::hypot(toNext.x(), toNext.y());
    if (previousLength <= 0 || nextLength <= 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF unitPrevious = toPrevious / previousLength;
    const QPointF unitNext = toNext / nextLength;
    const qreal cosine = std::clamp(QPointF::dotProduct(unitPrevious, unitNext), -1.0, 1.0);
    const qreal half = std::acos(cosine) / 2;
    if (half <= 0 || half >= std::numbers::pi / 2) {
        path.lineTo(corner);
        return;
    }
    const qreal tangentDistance = radius / std::tan(half);
    const QPointF start = corner + unitPrevious * tangentDistance;
    const QPointF end = corner + unitNext * tangentDistance;
    QPointF bisector = unitPrevious + unitNext;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (radius / std::sin(half));

    path.lineTo(start);
    const qreal startAngle = degrees(start - centre);
    qreal sweep = degrees(end - centre) - startAngle;
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), startAngle, sweep);
}

} // namespace

GlyphMark glyphMark(Tone tone, QuietMarks quiet)
{
    switch (tone) {
    case Tone::Positive:
        return GlyphMark::Check;
    case Tone::Caution:
        return GlyphMark::Exclamation;
    case Tone::Critical:
        return GlyphMark::Cross;
    case Tone::Neutral:
        return quiet.neutral;
    case Tone::Info:
        return quiet.info;
    }
    return quiet.neutral;
}

QPainterPath glyphMarkPath(GlyphMark mark, const QRectF &r)
{
    QPainterPath path;
    switch (mark) {
    case GlyphMark::Check:
        path.moveTo(at(r, 0.08, 0.55));
        path.lineTo(at(r, 0.38, 0.85));
        path.lineTo(at(r, 0.95, 0.18));
        break;
    case GlyphMark::Exclamation:
        path.moveTo(at(r, 0.5, 0));
        path.lineTo(at(r, 0.5, 0.52));
        break;
    case GlyphMark::Cross:
        path.moveTo(at(r, 0.15, 0.15));
        path.lineTo(at(r, 0.85, 0.85));
        path.moveTo(at(r, 0.85, 0.15));
        path.lineTo(at(r, 0.15, 0.85));
        break;
    case GlyphMark::Question:
        path.moveTo(at(r, 0.22, 0.28));
        path.cubicTo(at(r, 0.22, 0.1), at(r, 0.34, 0), at(r, 0.5, 0));
        path.cubicTo(at(r, 0.66, 0), at(r, 0.78, 0.1), at(r, 0.78, 0.27));
        path.cubicTo(at(r, 0.78, 0.45), at(r, 0.5, 0.45), at(r, 0.5, 0.58));
        path.lineTo(at(r, 0.5, 0.66));
        break;
    case GlyphMark::Info:
        path.moveTo(at(r, 0.5, 0.36));
        path.lineTo(at(r, 0.5, 1));
        break;
    case GlyphMark::Pause:
        path.moveTo(at(r, 0.32, 0.12));
        path.lineTo(at(r, 0.32, 0.88));
        path.moveTo(at(r, 0.68, 0.12));
        path.lineTo(at(r, 0.68, 0.88));
        break;
    case GlyphMark::Down:
        path.moveTo(at(r, 0.5, 0.05));
        path.lineTo(at(r, 0.5, 0.92));
        path.moveTo(at(r, 0.15, 0.58));
        path.lineTo(at(r, 0.5, 0.95));
        path.lineTo(at(r, 0.85, 0.58));
        break;
    case GlyphMark::Plus:
        path.moveTo(at(r, 0.5, 0.1));
        path.lineTo(at(r, 0.5, 0.9));
        path.moveTo(at(r, 0.1, 0.5));
        path.lineTo(at(r, 0.9, 0.5));
        break;
    case GlyphMark::Minus:
        path.moveTo(at(r, 0.15, 0.5));
        path.lineTo(at(r, 0.85, 0.5));
        break;
    }
    return path;
}

QPainterPath roundedTrianglePath(const QRectF &r)
{
    const QPointF top(r.center().x(), r.top() + 0.04 * r.height());
    const QPointF left(r.left() + 0.02 * r.width(), r.bottom() - 0.06 * r.height());
    const QPointF right(r.right() - 0.02 * r.width(), r.bottom() - 0.06 * r.height());
    const qreal radius = 0.12 * r.width();
    QPainterPath path;
    path.moveTo((left.x() + right.x()) / 2, left.y());
    addTangentArc(path, right, top, radius);
    addTangentArc(path, top, left, radius);
    addTangentArc(path, left, right, radius);
    path.closeSubpath();
    return path;
}

QPainterPath octagonPath(const QRectF &r)
{
    const qreal cut = 0.29 * r.width();
    QPainterPath path;
    path.moveTo(r.left() + cut, r.top());
    path.lineTo(r.right() - cut, r.top());
    path.lineTo(r.right(), r.top() + cut);
    path.lineTo(r.right(), r.bottom() - cut);
    path.lineTo(r.right() - cut, r.bottom());
    path.lineTo(r.left() + cut, r.bottom());
    path.lineTo(r.left(), r.bottom() - cut);
    path.lineTo(r.left(), r.top() + cut);
    path.closeSubpath();
    return path;
}

} // namespace corbelan
