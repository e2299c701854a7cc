#include "design/Divider.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"

#include <QPainter>

namespace corbelan {

Divider::Divider(Qt::Orientation orientation, QWidget *parent, const DividerStyle &style)
    : QWidget(parent)
    , m_style(style)
{
    markDecorative(this);
    if (orientation == Qt::Horizontal) {
        setFixedHeight(m_style.thickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(m_style.thickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Appearance::shared().resolve(m_style.color));
}

} // namespace corbelan
