#include "views/health/workbench/BalancedGridLayout.h"

#include <QWidget>

#include <algorithm>

namespace corbelan {

namespace {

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
    const int needed = widestMinimum();
    for (int fit = count; fit > 1; --fit) {
        if ((width - (fit - 1) * m_horizontalSpacing) / fit < needed)
            continue;
        // As few rows as `fit` columns allow, filled evenly.
        const int rows = (count + fit - 1) / fit;
        return (count + rows - 1) / rows;
    }
    return 1;
}

QSize BalancedGridLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    return {widestMinimum() + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

QSize BalancedGridLayout::sizeHint() const
{
    // One row of equal columns, each as wide as the widest widget would like.
    int widest = 0;
    int height = 0;
    for (const QLayoutItem *item : items()) {
        widest = std::max(widest, item->sizeHint().width());
        height = std::max(height, item->sizeHint().height());
    }
    const int count = int(items().size());
    const QMargins margins = contentsMargins();
    return {count * widest + std::max(0, count - 1) * m_horizontalSpacing + margins.left() + margins.right(),
            height + margins.top() + margins.bottom()};
}

int BalancedGridLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int perRow = columns(area.width());
    const int columnWidth = std::max(0, (area.width() - (perRow - 1) * m_horizontalSpacing) / perRow);
    int top = area.top();
    for (qsizetype first = 0; first < items().size(); first += perRow) {
        const qsizetype end = std::min<qsizetype>(items().size(), first + perRow);
        int height = 0;
        for (qsizetype index = first; index < end; ++index)
            height = std::max(height, cellHeight(*items().at(index), columnWidth));
        if (apply) {
            for (qsizetype index = first; index < end; ++index) {
                const int column = int(index - first);
                items().at(index)->setGeometry(
                    QRect(area.left() + column * (columnWidth + m_horizontalSpacing), top, columnWidth, height));
            }
        }
        top += height + m_verticalSpacing;
    }
    const int used = top > area.top() ? top - m_verticalSpacing - area.top() : 0;
    const QMargins margins = contentsMargins();
    return used + margins.top() + margins.bottom();
}

} // namespace corbelan
