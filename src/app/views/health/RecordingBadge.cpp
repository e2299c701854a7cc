/*
 * Draws the recording capsule and sizes it to its text. The elapsed time is the only changing
 * state: text() formats it, and both sizeHint() and paintEvent() use that text with the same style
 * measures, so the measured and the painted layout must change together. Presses go to the action
 * given to the base control.
 */
#include "views/health/RecordingBadge.h"

#include "health/VitalsFormat.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corbelan {

RecordingBadge::RecordingBadge(double elapsed, std::function<void()> action, QWidget *parent,
                               const RecordingBadgeStyle &style)
    : InteractiveControl(parent)
    , m_style(style)
    , m_elapsed(elapsed)
{
    setObjectName(QStringLiteral("health-recording-badge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAction(std::move(action));
    // Called directly because setElapsed() would return early: the member already holds this
    // value.
    applyElapsed();
}

void RecordingBadge::setElapsed(double elapsed)
{
    if (elapsed == m_elapsed)
        return;
    m_elapsed = elapsed;
    applyElapsed();
    // The new time may be wider or narrower, and with a fixed size policy the layout has to ask
    // for the size hint again or the text could be cut.
    updateGeometry();
    update();
}

void RecordingBadge::applyElapsed()
{
    setAccessibleName(QStringLiteral("Recording, ") + VitalsFormat::elapsed(m_elapsed)
                      + QStringLiteral(". Show Workbench."));
}

QString RecordingBadge::text() const
{
    return QStringLiteral("Recording ") + VitalsFormat::elapsed(m_elapsed);
}

QSize RecordingBadge::sizeHint() const
{
    const QFontMetricsF metrics(m_style.font);
    // With the standard style the fixed part is 2 × 10 + 8 + 6 = 34, so a text advance of 100.2
    // gives 134.2, rounded up to 135 so that no fraction of the text is lost.
    const qreal width =
        2 * m_style.horizontalPadding + m_style.dotSize + m_style.spacing + metrics.horizontalAdvance(text());
    const qreal height = 2 * m_style.verticalPadding + std::max(m_style.dotSize, metrics.height());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize RecordingBadge::minimumSizeHint() const
{
    return sizeHint();
}

void RecordingBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath capsule;
    // A radius of half the height makes both ends semicircles.
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, resolve(m_style.fill));

    // Centres the dot vertically: a height of 24 and a dot of 8 put its top at 8.
    const qreal dotTop = (bounds.height() - m_style.dotSize) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolve(m_style.dotColor));
    painter.drawEllipse(QRectF(m_style.horizontalPadding, dotTop, m_style.dotSize, m_style.dotSize));

    // Repeats the left part of the sizeHint() sum, 10 + 8 + 6 = 24 in the standard style.
    const qreal left = m_style.horizontalPadding + m_style.dotSize + m_style.spacing;
    painter.setFont(m_style.font);
    painter.setPen(resolve(m_style.textColor));
    painter.drawText(QRectF(left, 0, bounds.width() - left, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    // Painted last so the fill cannot cover the ring, which follows the same capsule path.
    if (hasFocus())
        paintFocusRing(painter, capsule, m_style.focusRing);
}

} // namespace corbelan
