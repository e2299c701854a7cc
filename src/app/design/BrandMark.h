#pragma once

#include "design/Styles.h"

#include <QWidget>

namespace corbelan {

// The product's mark on its own, scaled to fit a square of the given side. Decorative.
class BrandMark final : public QWidget
{
    Q_OBJECT

public:
    explicit BrandMark(int side, QWidget *parent = nullptr, const BrandStyle &style = BrandStyle::standard());

    [[nodiscard]] QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const BrandStyle &m_style;
    int m_side;
};

} // namespace corbelan
