#include "design/Backdrop.h"

#include "design/Appearance.h"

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
    const Appearance &appearance = Appearance::shared();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, appearance.resolve(m_fill));
    palette.setColor(QPalette::WindowText, appearance.resolve(Theme::Color::text));
    palette.setColor(QPalette::Text, appearance.resolve(Theme::Color::text));
    palette.setColor(QPalette::ButtonText, appearance.resolve(Theme::Color::text));
    palette.setColor(QPalette::Button, appearance.resolve(Theme::Color::surface));
    palette.setColor(QPalette::Base, appearance.resolve(Theme::Color::surface));
    palette.setColor(QPalette::Highlight, appearance.resolve(Theme::Color::accent));
    setPalette(palette);
}

} // namespace corbelan
