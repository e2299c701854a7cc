#include "design/Backdrop.h"

#include "design/Appearance.h"
#include "design/ThemePalette.h"

#include <QPainter>

namespace corbelan {

Backdrop::Backdrop(QWidget *parent, const DynamicColor &fill)
    : QWidget(parent)
    , m_fill(fill)
{
    applyPalette();
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] {
        applyPalette();
        update();
    });
}

void Backdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Appearance::shared().resolve(m_fill));
}

void Backdrop::applyPalette()
{
    setPalette(themedPalette(palette(), m_fill));
}

} // namespace corbelan
