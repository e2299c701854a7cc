/*
 * Lays out a table row on one line, or with its first cell above the rest once the width falls
 * below a threshold given by the caller. arrange() chooses between the two forms and line() places
 * a run of cells for either. Stretch factors are kept beside the items, keyed by item pointer, so
 * adding and taking items must keep that table in step.
 */
#include "views/health/workbench/HeadedRowLayout.h"

#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

namespace corbelan {

namespace {

// The upper bound is raised to the minimum because std::clamp requires ordered bounds. A cell
// fixed at 140 stays 140 whatever width is offered.
int boundedWidth(const QLayoutItem &item, int width)
{
    return std::clamp(width, item.minimumSize().width(),
                      std::max(item.minimumSize().width(), item.maximumSize().width()));
}

// Qt counts spacers and hidden widgets as empty; they must not add to the height of the line.
int heightAt(const QLayoutItem &item, int width)
{
    if (item.isEmpty())
        return 0;
    return std::max(0, item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height());
}

} // namespace

HeadedRowLayout::HeadedRowLayout(int horizontalSpacing, int verticalSpacing, int oneLine, QWidget *parent)
    : ArrangedLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
    , m_oneLine(oneLine)
{
}

void HeadedRowLayout::addCell(QWidget *cell, int stretch)
{
    addWidget(cell);
    // Relies on addWidget() having appended the item last. Cells with no stretch are not stored,
    // and stretch() reads 0 for them.
    if (stretch > 0)
        m_stretch.insert(items().constLast(), stretch);
}

void HeadedRowLayout::addFlexibleSpace()
{
    addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_stretch.insert(items().constLast(), 1);
}

// Forgets the stretch with the item, or a later item allocated at the same address would inherit
// it.
QLayoutItem *HeadedRowLayout::takeAt(int index)
{
    QLayoutItem *item = ArrangedLayout::takeAt(index);
    m_stretch.remove(item);
    return item;
}

QSize HeadedRowLayout::minimumSize() const
{
    // The head over the others at their least.
    int others = 0;
    for (qsizetype index = 1; index < items().size(); ++index)
        others += (others > 0 ? m_horizontalSpacing : 0) + items().at(index)->minimumSize().width();
    const int head = items().isEmpty() ? 0 : items().first()->minimumSize().width();
    const QMargins margins = contentsMargins();
    // The wider of the two lines decides: a head of 140 over cells of 128 and 72 with a gap of 12
    // needs 212.
    return {std::max(head, others) + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

QSize HeadedRowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : items()) {
        width += (width > 0 ? m_horizontalSpacing : 0) + item->sizeHint().width();
        height = std::max(height, heightAt(*item, item->sizeHint().width()));
    }
    const QMargins margins = contentsMargins();
    // At least the threshold, so a row given its preferred width stays on one line. Margins come
    // on top because arrange() compares the width inside them.
    return {std::max(width, m_oneLine) + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

int HeadedRowLayout::arrange(const QRect &rect, bool apply) const
{
    if (items().isEmpty())
        return 0;
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QMargins margins = contentsMargins();
    if (area.width() >= m_oneLine || items().size() == 1)
        return line(0, area.left(), area.top(), area.width(), apply) + margins.top() + margins.bottom();
    QLayoutItem *head = items().first();
    const int headWidth = boundedWidth(*head, area.width());
    const int headHeight = heightAt(*head, headWidth);
    if (apply)
        head->setGeometry(QRect(area.left(), area.top(), headWidth, headHeight));
    // A head without height takes no gap, so the other cells move up to the top.
    const int gap = headHeight > 0 ? m_verticalSpacing : 0;
    const int rest = line(1, area.left(), area.top() + headHeight + gap, area.width(), apply);
    return headHeight + gap + rest + margins.top() + margins.bottom();
}

int HeadedRowLayout::line(qsizetype from, int left, int top, int width, bool apply) const
{
    // What the cells of their own width take; the rest is shared by stretch.
    int fixed = 0;
    int stretches = 0;
    const auto cells = int(items().size() - from);
    for (qsizetype index = from; index < items().size(); ++index) {
        const QLayoutItem *item = items().at(index);
        if (stretch(item) > 0)
            stretches += stretch(item);
        else
            fixed += boundedWidth(*item, item->sizeHint().width());
    }
    // With a width of 500, gaps of 12 and cells of 140, 128 and 72 around one stretching cell, 500
    // - 340 - 36 leaves 124 for it.
    const int shared = std::max(0, width - fixed - m_horizontalSpacing * std::max(0, cells - 1));
    QList<int> widths;
    int height = 0;
    for (qsizetype index = from; index < items().size(); ++index) {
        const QLayoutItem *item = items().at(index);
        // The division runs only for a cell with stretch, so `stretches` is at least 1 there.
        // Bounding may then change a share, and the difference is not passed on to the other
        // cells.
        const int wanted = stretch(item) > 0 ? shared * stretch(item) / stretches : item->sizeHint().width();
        widths << boundedWidth(*item, wanted);
        height = std::max(height, heightAt(*item, widths.last()));
    }
    if (apply) {
        int x = left;
        for (qsizetype index = from; index < items().size(); ++index) {
            QLayoutItem *item = items().at(index);
            const int cellWidth = widths.at(index - from);
            const int cellHeight = std::min(height, heightAt(*item, cellWidth));
            // Centres the cell: one of 16 on a line of 40 starts 12 down.
            item->setGeometry(QRect(x, top + (height - cellHeight) / 2, cellWidth, cellHeight));
            x += cellWidth + m_horizontalSpacing;
        }
    }
    return height;
}

} // namespace corbelan
