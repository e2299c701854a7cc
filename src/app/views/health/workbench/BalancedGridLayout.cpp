/*
 * Places widgets in a single row when their minimum widths fit side by side, and otherwise in
 * equal columns filled row by row. arrange() asks columns() for the count, then takes its widths
 * from rowWidths() for the single row or from an equal split. The same pass measures and, on
 * request, sets geometries, so the reported height matches the placed rows.
 */
#include "views/health/workbench/BalancedGridLayout.h"

#include <QWidget>

#include <algorithm>
#include <numeric>

namespace corbelan {

namespace {

// Prefers the height at the actual width, so wrapped text gets the lines it needs; the floor
// absorbs Qt's -1 for an absent height.
int cellHeight(const QLayoutItem &item, int width)
{
    return std::max(0, item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height());
}

} // namespace

BalancedGridLayout::BalancedGridLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : ArrangedLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
}

int BalancedGridLayout::widestMinimum() const
{
    int widest = 0;
    for (const QLayoutItem *item : items())
        widest = std::max(widest, item->minimumSize().width());
    return widest;
}

int BalancedGridLayout::columns(int width) const
{
    const int count = int(items().size());
    if (count > 1 && oneRowMinimum() <= width)
        return count;
    const int needed = widestMinimum();
    // The first count whose equal share holds the widest minimum wins. At width 500, gap 10 and a
    // needed 110, five columns give 92 each and four give 470 / 4 = 117, so four fit.
    for (int fit = count - 1; fit > 1; --fit) {
        if ((width - (fit - 1) * m_horizontalSpacing) / fit < needed)
            continue;
        // As few rows as `fit` columns allow, filled evenly.
        const int rows = (count + fit - 1) / fit;
        // Six widgets with a fit of four need two rows, and (6 + 2 - 1) / 2 gives three columns
        // instead of four over two. The result is at most `fit`, so the widest widget keeps its
        // width.
        return (count + rows - 1) / rows;
    }
    return 1;
}

int BalancedGridLayout::oneRowMinimum() const
{
    int width = std::max(0, int(items().size()) - 1) * m_horizontalSpacing;
    for (const QLayoutItem *item : items())
        width += item->minimumSize().width();
    return width;
}

// The columns of one row across `width`: equal shares where every widget fits its share, a widget
// that needs more keeping its own width and the rest sharing what is left; where the row holds
// less than every widget would like, each gets its minimum and the same part of the rest of its
// wish.
QList<int> BalancedGridLayout::rowWidths(int width) const
{
    const qsizetype count = items().size();
    QList<int> wished(count);
    QList<int> least(count);
    int wishedTotal = 0;
    int leastTotal = 0;
    for (qsizetype index = 0; index < count; ++index) {
        least[index] = items().at(index)->minimumSize().width();
        wished[index] = std::max(least[index], items().at(index)->sizeHint().width());
        wishedTotal += wished[index];
        leastTotal += least[index];
    }
    const int room = std::max(0, width - int(std::max<qsizetype>(0, count - 1)) * m_horizontalSpacing);
    QList<int> widths(count);
    if (wishedTotal > room) {
        // With minimums of 100 and 100, wishes of 200 and 300 and a room of 350, the part is 150 /
        // 300 = 0.5 and the widths become 150 and 200. Equal totals take 0 to avoid dividing by
        // zero.
        const double part = wishedTotal > leastTotal ? double(room - leastTotal) / (wishedTotal - leastTotal) : 0;
        for (qsizetype index = 0; index < count; ++index)
            widths[index] = least[index] + int((wished[index] - least[index]) * std::clamp(part, 0.0, 1.0));
        return widths;
    }
    // The widest wishes take their own width as long as they exceed an equal share of the rest.
    QList<qsizetype> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&wished](qsizetype a, qsizetype b) { return wished[a] > wished[b]; });
    int left = room;
    qsizetype sharing = count;
    for (const qsizetype index : order) {
        // With wishes of 300, 100 and 50 in a room of 500, the first keeps 300 because 300 * 3
        // exceeds 500; then 100 * 2 fits the remaining 200. The descending order means the later
        // wishes fit that share too.
        if (wished[index] * sharing <= left)
            break;
        widths[index] = wished[index];
        left -= wished[index];
        --sharing;
    }
    for (const qsizetype index : order) {
        // A width of 0 marks a widget not yet served, since the loop above assigns only positive
        // wishes. Dividing anew each time spreads the remainder: 200 among three gives 66, 67 and
        // 67.
        if (widths[index] == 0 && sharing > 0) {
            widths[index] = left / int(sharing);
            left -= widths[index];
            --sharing;
        }
    }
    return widths;
}

// A single column is the narrowest arrangement; the height holds only the margins because the
// rows' height depends on the width.
QSize BalancedGridLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    return {widestMinimum() + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

QSize BalancedGridLayout::sizeHint() const
{
    // One row, each widget at the width it would like.
    int width = std::max(0, int(items().size()) - 1) * m_horizontalSpacing;
    int height = 0;
    for (const QLayoutItem *item : items()) {
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

int BalancedGridLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int perRow = columns(area.width());
    const int columnWidth = std::max(0, (area.width() - (perRow - 1) * m_horizontalSpacing) / perRow);
    const bool oneRow = perRow == int(items().size()) && perRow > 1;
    const QList<int> widths = oneRow ? rowWidths(area.width()) : QList<int>(items().size(), columnWidth);
    int top = area.top();
    for (qsizetype first = 0; first < items().size(); first += perRow) {
        const qsizetype end = std::min<qsizetype>(items().size(), first + perRow);
        int height = 0;
        for (qsizetype index = first; index < end; ++index)
            height = std::max(height, cellHeight(*items().at(index), widths[index]));
        if (apply) {
            int left = area.left();
            for (qsizetype index = first; index < end; ++index) {
                items().at(index)->setGeometry(QRect(left, top, widths[index], height));
                left += widths[index] + m_horizontalSpacing;
            }
        }
        top += height + m_verticalSpacing;
    }
    // Takes off the gap added after the last row; without widgets `top` has not moved and the
    // result is 0.
    const int used = top > area.top() ? top - m_verticalSpacing - area.top() : 0;
    const QMargins margins = contentsMargins();
    return used + margins.top() + margins.bottom();
}

} // namespace corbelan
