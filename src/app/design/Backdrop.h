#pragma once

#include "design/Theme.h"

#include <QWidget>

namespace corbelan {

// A flat area in one theme colour (the canvas unless told otherwise) that its content sits on;
// it follows the appearance. It also gives plain child widgets (text fields, menus) a palette in
// the theme's text and fill colours.
class Backdrop : public QWidget
{
    Q_OBJECT

public:
    explicit Backdrop(QWidget *parent = nullptr, const DynamicColor &fill = Theme::Color::canvas);

    // A canvas backdrop that fills `window` edge to edge, in a layout of the window's own: the
    // ground of a sheet or panel, whose content is laid out in the backdrop.
    [[nodiscard]] static Backdrop *filling(QWidget *window);

    [[nodiscard]] const DynamicColor &fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyPalette();

    DynamicColor m_fill;
};

} // namespace corbelan
