#include "views/common/WrappingRowLayout.h"

#include <QWidget>

#include <algorithm>

namespace corbelan {

WrappingRowLayout::WrappingRowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : ArrangedLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
}

QSize WrappingRowLayout::minimumSize() const
{
    // As narrow as the widest single item: everything else can go to a line of its own.
    QSize size;
    for (const QLayoutItem *item : items())
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrappingRowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : items()) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_horizontalSpacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

int WrappingRowLayout::trailingWidth() const
{
    int width = 0;
    for (qsizetype index = std::max<qsizetype>(0, m_trailingFrom); m_trailingFrom >= 0 && index < items().size();
         ++index) {
        if (!items().at(index)->isEmpty())
            width += (width > 0 ? m_horizontalSpacing : 0) + items().at(index)->sizeHint().width();
    }
    return width;
}

// The items [from, end) of one line in `line`: the leading ones from its start, the trailing ones
// so that the last ends at its end.
void WrappingRowLayout::place(qsizetype from, qsizetype end, const QRect &line) const
{
    const auto isTrailing = [this](qsizetype index) { return m_trailingFrom >= 0 && index >= m_trailingFrom; };
    int trailing = 0;
    for (qsizetype index = from; index < end; ++index) {
        const QLayoutItem *item = items().at(index);
        if (isTrailing(index) && !item->isEmpty())
            trailing += (trailing > 0 ? m_horizontalSpacing : 0) + item->sizeHint().width();
    }
    int left = line.left();
    bool firstTrailing = true;
    for (qsizetype index = from; index < end; ++index) {
        QLayoutItem *item = items().at(index);
        if (item->isEmpty())
            continue;
        if (isTrailing(index) && firstTrailing) {
            left = std::max(left, line.left() + line.width() - trailing);
            firstTrailing = false;
        }
        const QSize hint = item->sizeHint();
        const int itemWidth = std::min(hint.width(), line.width());
        item->setGeometry(QRect(left, line.top() + (line.height() - hint.height()) / 2, itemWidth, hint.height()));
        left += itemWidth + m_horizontalSpacing;
    }
}

int WrappingRowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int top = area.top();
    qsizetype lineStart = 0;
    while (lineStart < items().size()) {
        // Gather one line, then place it centred on its tallest item.
        int width = 0;
        int height = 0;
        qsizetype lineEnd = lineStart;
        for (; lineEnd < items().size(); ++lineEnd) {
            const QLayoutItem *item = items().at(lineEnd);
            if (item->isEmpty())
                continue;
            // The trailing items leave the leading ones' line together, or not at all.
            if (lineEnd == m_trailingFrom && width > 0 && width + m_horizontalSpacing + trailingWidth() > area.width())
                break;
            const QSize hint = item->sizeHint();
            const int needed = (width > 0 ? m_horizontalSpacing : 0) + hint.width();
            if (width > 0 && width + needed > area.width())
                break;
            width += needed;
            height = std::max(height, hint.height());
        }
        if (width == 0)
            break; // only hidden items are left
        if (apply)
            place(lineStart, lineEnd, QRect(area.left(), top, area.width(), height));
        top += height + m_verticalSpacing;
        lineStart = std::max(lineEnd, lineStart + 1);
    }
    const int used = top > area.top() ? top - m_verticalSpacing - area.top() : 0;
    const QMargins margins = contentsMargins();
    return used + margins.top() + margins.bottom();
}

} // namespace corbelan
