#include "design/ToolbarButton.h"

#include "design/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace corbelan {

ToolbarButton::ToolbarButton(const QString &symbol, const QString &title, const QString &identifier,
                             std::function<void()> action, QWidget *parent, const ToolbarButtonStyle &style)
    : InteractiveControl(parent)
    , m_style(style)
    , m_icon(new SymbolIcon(symbol, this, style.symbol))
{
    setObjectName(identifier);
    setAccessibleName(title);
    setToolTip(title);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAction(std::move(action));
}

void ToolbarButton::resizeEvent(QResizeEvent *)
{
    const QSize icon = m_icon->sizeHint();
    m_icon->setGeometry((width() - icon.width()) / 2, (height() - icon.height()) / 2, icon.width(), icon.height());
}

void ToolbarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_style.radius, m_style.radius);
    if (isEnabled() && isPressed())
        painter.fillPath(shape, resolve(m_style.pressedFill));
    else if (isEnabled() && isHovered())
        painter.fillPath(shape, resolve(m_style.hoverFill));
    paintFocusRing(painter, shape, m_style.focusRing);
}

} // namespace corbelan
