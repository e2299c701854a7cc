#pragma once

#include "views/common/ArrangedLayout.h"

#include <QHash>

namespace corbelan {

// One row of a table: cells side by side, each at its own width or sharing what is left, when
// the row is at least `oneLine` wide. Narrower, the first cell (the row's head) takes a line of
// its own and the others share the line under it, so a narrow table keeps every cell whole
// rather than running past its edge. Cells are centred on their line. The rows of one table are
// given the same `oneLine`, so their columns stay in line whichever way they are laid out.
class HeadedRowLayout final : public ArrangedLayout
{
public:
    HeadedRowLayout(int horizontalSpacing, int verticalSpacing, int oneLine, QWidget *parent = nullptr);

    // A cell at its preferred width (`stretch` 0), or sharing what is left by `stretch`.
    void addCell(QWidget *cell, int stretch);
    void addFlexibleSpace();

    [[nodiscard]] QLayoutItem *takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] QSize sizeHint() const override;

private:
    int arrange(const QRect &rect, bool apply) const override;
    // Lays the cells from `from` on out on one line at `left`, `top`, `width` wide; its height.
    int line(qsizetype from, int left, int top, int width, bool apply) const;
    [[nodiscard]] int stretch(const QLayoutItem *item) const { return m_stretch.value(item); }

    // The cells that share the rest of their line, by their stretch.
    QHash<const QLayoutItem *, int> m_stretch;
    int m_horizontalSpacing;
    int m_verticalSpacing;
    int m_oneLine;
};

} // namespace corbelan
