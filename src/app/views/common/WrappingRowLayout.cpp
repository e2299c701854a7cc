#include "views/common/WrappingRowLayout.h"

#include <QWidget>

#include <algorithm>

namespace corbelan {

WrappingRowLayout::WrappingRowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrappingRowLayout::~WrappingRowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrappingRowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *WrappingRowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *WrappingRowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int WrappingRowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingRowLayout::minimumSize() const
{
    // As narrow as the widest single item: everything else can go to a line of its own.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrappingRowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_horizontalSpacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void WrappingRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingRowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int top = area.top();
    qsizetype lineStart = 0;
    while (lineStart < m_items.size()) {
        // Gather one line, then place it centred on its tallest item.
        int width = 0;
        int height = 0;
        qsizetype lineEnd = lineStart;
        for (; lineEnd < m_items.size(); ++lineEnd) {
            const QLayoutItem *item = m_items.at(lineEnd);
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            const int needed = (width > 0 ? m_horizontalSpacing : 0) + hint.width();
            if (width > 0 && width + needed > area.width())
                break;
            width += needed;
            height = std::max(height, hint.height());
        }
        if (width == 0)
            break; // only hidden items are left
        if (apply) {
            int left = area.left();
            for (qsizetype index = lineStart; index < lineEnd; ++index) {
                QLayoutItem *item = m_items.at(index);
                if (item->isEmpty())
                    continue;
                const QSize hint = item->sizeHint();
                const int itemWidth = std::min(hint.width(), area.width());
                item->setGeometry(QRect(left, top + (height - hint.height()) / 2, itemWidth, hint.height()));
                left += itemWidth + m_horizontalSpacing;
            }
        }
        top += height + m_verticalSpacing;
        lineStart = std::max(lineEnd, lineStart + 1);
    }
    const int used = top > area.top() ? top - m_verticalSpacing - area.top() : 0;
    const QMargins margins = contentsMargins();
    return used + margins.top() + margins.bottom();
}

} // namespace corbelan
