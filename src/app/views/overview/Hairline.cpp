#include "views/overview/Hairline.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"

#include <QPainter>

namespace corbelan {

Hairline::Hairline(QWidget *parent, const HairlineStyle &style)
    : QWidget(parent)
    , m_style(style)
{
    markDecorative(this);
    setFixedHeight(style.thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Appearance::shared().resolve(m_style.color));
}

} // namespace corbelan
