#include "design/AccentActionButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corbelan {

namespace {

QColor blended(const QColor &base, const QColor &with, qreal fraction)
{
    return QColor::fromRgbF(float(base.redF() + (with.redF() - base.redF()) * fraction),
                            float(base.greenF() + (with.greenF() - base.greenF()) * fraction),
                            float(base.blueF() + (with.blueF() - base.blueF()) * fraction), base.alphaF());
}

} // namespace

AccentActionButton::AccentActionButton(const QString &title, QWidget *parent, const ButtonStyle &style)
    : InteractiveControl(parent)
    , m_style(style)
    , m_title(title)
    , m_titleColor(style.plainTitle)
{
    setFont(m_style.font);
    setAccessibleName(m_title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AccentActionButton::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(m_title);
    updateGeometry();
    update();
}

void AccentActionButton::setUsesAccent(bool usesAccent)
{
    m_usesAccent = usesAccent;
    update();
}

void AccentActionButton::setDestructive(bool isDestructive)
{
    m_isDestructive = isDestructive;
    update();
}

void AccentActionButton::setTitleColor(const DynamicColor &color)
{
    m_titleColor = color;
    update();
}

QColor AccentActionButton::stateColor() const
{
    const DynamicColor &base = m_usesAccent ? (m_isDestructive ? m_style.destructiveAccentFill : m_style.accentFill)
                                            : (m_isDestructive ? m_style.destructiveFill : m_style.plainFill);
    const QColor color = resolve(base);
    if (isPressed())
        return blended(color, Qt::black, m_style.pressedDarkening);
    // Hover shows only in the active window, and never on a disabled button.
    if (isHovered() && isEnabled() && isActiveWindow())
        return blended(color, Qt::white, m_style.hoverLightening);
    return color;
}

QSize AccentActionButton::sizeHint() const
{
    const qreal measured = QFontMetricsF(font()).horizontalAdvance(m_title);
    const int width = std::max(int(std::ceil(measured)) + m_style.titlePadding, m_style.minimumWidth);
    return {width, m_style.height};
}

QSize AccentActionButton::minimumSizeHint() const
{
    return sizeHint();
}

QPainterPath AccentActionButton::shape() const
{
    QPainterPath path;
    const qreal inset = m_style.inset;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_style.radius, m_style.radius);
    return path;
}

void AccentActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button fades as a whole, on top of its fainter fill.
    painter.setOpacity(isEnabled() ? 1.0 : m_style.disabledOpacity);
    paintBackground(painter);
    paintLabel(painter);
    paintFocusRing(painter, shape(), m_style.focusRing);
    if (m_usesAccent && showsFocus()) {
        // The accent ring on an accent fill is a mere shade change; a ring in the title's colour
        // inside the fill makes the focus plain in both appearances.
        const qreal inset = m_style.inset + m_style.focusRing.width * 1.5;
        const qreal radius = std::max<qreal>(0, m_style.radius - m_style.focusRing.width * 1.5);
        QPainterPath inner;
        inner.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
        paintFocusRing(painter, inner, FocusRingStyle{m_titleColor, m_style.focusRing.width});
    }
}

void AccentActionButton::paintBackground(QPainter &painter) const
{
    const qreal alpha = isEnabled() ? 1.0 : m_style.disabledFillAlpha;
    QColor fill = stateColor();
    fill.setAlphaF(float(alpha));
    const QPainterPath path = shape();
    painter.fillPath(path, fill);
    if (m_usesAccent)
        return;
    QColor border = resolve(m_isDestructive ? m_style.destructiveBorder : m_style.plainBorder);
    border.setAlphaF(float(alpha));
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

void AccentActionButton::paintLabel(QPainter &painter) const
{
    painter.setPen(resolve(m_titleColor));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_title);
}

} // namespace corbelan
