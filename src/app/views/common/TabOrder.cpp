#include "views/common/TabOrder.h"

#include <QWidget>

namespace corbelan {

namespace {

bool takesTab(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The block's stops in the window's present Tab order; the order inside a block is the one it
// was built in, which is the order it shows.
QList<QWidget *> stopsOf(QWidget *block)
{
    QList<QWidget *> stops;
    if (takesTab(block))
        stops << block;
    for (QWidget *widget = block->nextInFocusChain(); widget && widget != block; widget = widget->nextInFocusChain()) {
        if (takesTab(widget) && block->isAncestorOf(widget))
            stops << widget;
    }
    return stops;
}

} // namespace

void orderTabStops(const QList<QWidget *> &blocks)
{
    QList<QWidget *> stops;
    for (QWidget *block : blocks) {
        if (block)
            stops << stopsOf(block);
    }
    for (qsizetype index = 1; index < stops.size(); ++index)
        QWidget::setTabOrder(stops.at(index - 1), stops.at(index));
}

} // namespace corbelan
