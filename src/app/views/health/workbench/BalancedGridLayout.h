#pragma once

#include "views/common/ArrangedLayout.h"

namespace corbelan {

// Lays its widgets out in one row wherever they all fit at their own least widths, sharing the
// row equally where each fits its share and giving a wider widget its own width; below that, in
// equal columns as wide as the widest widget needs, in as few rows as that allows and the rows as
// even as they can be (six widgets: two rows of three, three of two, six of one). Each widget is
// at the leading edge of its column; the widgets of a row share its height.
class BalancedGridLayout final : public ArrangedLayout
{
public:
    BalancedGridLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);

    // The number of columns at `width`.
    [[nodiscard]] int columns(int width) const;

    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] QSize sizeHint() const override;

private:
    int arrange(const QRect &rect, bool apply) const override;
    [[nodiscard]] int widestMinimum() const;
    // All the widgets side by side at their least widths.
    [[nodiscard]] int oneRowMinimum() const;
    [[nodiscard]] QList<int> rowWidths(int width) const;

    int m_horizontalSpacing;
    int m_verticalSpacing;
};

} // namespace corbelan
