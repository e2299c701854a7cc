#include "design/QuietButton.h"

#include <QPainter>
#include <QPainterPath>

namespace corbelan {

QuietButton::QuietButton(const QString &title, const std::optional<QString> &identifier, std::function<void()> action,
                         QWidget *parent, const QuietButtonStyle &style)
    : TextControl(title, style.font, QMargins(0, style.verticalPadding, 0, style.verticalPadding), parent)
    , m_style(style)
{
    setObjectName(identifier.value_or(title));
    setAccessibleName(title);
    setAction(std::move(action));
}

QColor QuietButton::textColor() const
{
    if (!isEnabled())
        return resolve(m_style.disabledColor);
    return resolve(isHovered() ? m_style.hoverColor : m_style.color);
}

void QuietButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintText(painter);
    const qreal inset = m_style.focusRing.width / 2;
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_style.focusRadius,
                        m_style.focusRadius);
    paintFocusRing(painter, ring, m_style.focusRing);
}

} // namespace corbelan
