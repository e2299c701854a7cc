#include "views/common/ArrangedLayout.h"

namespace corbelan {

ArrangedLayout::ArrangedLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ArrangedLayout::~ArrangedLayout()
{
    while (QLayoutItem *item = ArrangedLayout::takeAt(0))
        delete item;
}

void ArrangedLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *ArrangedLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *ArrangedLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int ArrangedLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void ArrangedLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

} // namespace corbelan
