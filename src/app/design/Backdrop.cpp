#include "design/Backdrop.h"

#include "design/Appearance.h"
#include "design/ThemePalette.h"

#include <QPainter>
#include <QVBoxLayout>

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

Backdrop *Backdrop::filling(QWidget *window)
{
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new Backdrop(window);
    outer->addWidget(backdrop);
    return backdrop;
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
