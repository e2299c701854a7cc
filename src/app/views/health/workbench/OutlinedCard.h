#pragma once

#include "design/Theme.h"

#include <QWidget>

namespace corbelan {

// A rounded card of the container radius with a fill and a 1-point outline, both following the
// appearance. Content goes in its layout.
class OutlinedCard : public QWidget
{
    Q_OBJECT

public:
    OutlinedCard(const DynamicColor &fill, const DynamicColor &border, QWidget *parent = nullptr);

    void setColors(const DynamicColor &fill, const DynamicColor &border);
    [[nodiscard]] const DynamicColor &fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DynamicColor m_fill;
    DynamicColor m_border;
};

} // namespace corbelan
