#pragma once

#include "views/common/ArrangedLayout.h"

namespace corbelan {

// Lays its widgets out in equal columns: all in one row when every column is at least as wide as
// the widest widget needs, else in as few rows as that allows, the rows as even as they can be
// (six widgets: one row of six, two of three, three of two, six of one). Each widget is at the
// leading edge of its column; the widgets of a row share its height.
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

    int m_horizontalSpacing;
    int m_verticalSpacing;
};

} // namespace corbelan
