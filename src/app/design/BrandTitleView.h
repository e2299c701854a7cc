#pragma once

#include "design/Styles.h"

#include <QWidget>

class QMainWindow;

namespace corbelan {

// The product mark and name at the right-hand end of a window's top strip. One element for
// assistive technology, labelled "Tessary"; its image and text are not separate elements.
class BrandTitleView final : public QWidget
{
    Q_OBJECT

public:
    explicit BrandTitleView(int height, QWidget *parent = nullptr, const BrandStyle &style = BrandStyle::standard());

    [[nodiscard]] QSize sizeHint() const override;

    // Puts a brand view at the right-hand end of the window's menu bar, the strip where the
    // window's title bar area is on this system. Its height is that of the title bar area
    // (frame less content), at least the style's minimum.
    static BrandTitleView *install(QMainWindow &window);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const BrandStyle &m_style;
};

} // namespace corbelan
