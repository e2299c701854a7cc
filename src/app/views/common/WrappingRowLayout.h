#pragma once

#include "views/common/ArrangedLayout.h"

namespace corbelan {

// Lays its widgets out left to right at their preferred sizes and starts a new line where the
// next one would not fit, so a row of chips and tags never forces its container wider. Items of
// a line are centred vertically. Items from setTrailingFrom() on stand at the end of their line,
// as after a flexible space, and go to the next line together when they do not all fit beside
// the leading ones.
class WrappingRowLayout final : public ArrangedLayout
{
public:
    WrappingRowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);

    // The items from `index` on go to the end of their line; the others stay at its start.
    void setTrailingFrom(qsizetype index) { m_trailingFrom = index; }

    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] QSize sizeHint() const override;

private:
    int arrange(const QRect &rect, bool apply) const override;
    void place(qsizetype from, qsizetype end, const QRect &line) const;
    // All the trailing items side by side.
    [[nodiscard]] int trailingWidth() const;

    int m_horizontalSpacing;
    int m_verticalSpacing;
    qsizetype m_trailingFrom = -1;
};

} // namespace corbelan
