#include "views/common/PaneScrollArea.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>

#include <utility>

namespace corbelan {

PaneScrollArea::PaneScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The page is no Tab stop of its own (it could show no focus): Tab moves between its
    // controls, the page scrolls the focused one into view, and the scrolling keys a control
    // leaves unused still reach the page.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    connect(qApp, &QApplication::focusChanged, this, &PaneScrollArea::notePlace);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PaneScrollArea::notePlace);
}

QWidget *PaneScrollArea::followedControl() const
{
    QWidget *focused = window()->focusWidget();
    // A screen holding the focus while it redraws is no control; the redraw places the focus.
    if (!focused || !widget() || !widget()->isAncestorOf(focused) || !(focused->focusPolicy() & Qt::TabFocus))
        return nullptr;
    const int top = focused->mapTo(viewport(), QPoint(0, 0)).y();
    // A control out of view is no place the person sees.
    if (top + focused->height() <= 0 || top >= viewport()->height())
        return nullptr;
    return focused;
}

void PaneScrollArea::notePlace()
{
    m_followed = followedControl();
    if (m_followed)
        m_followedTop = m_followed->mapTo(viewport(), QPoint(0, 0)).y();
}

void PaneScrollArea::keepPlace()
{
    m_keepQueued = false;
    QWidget *focused = window()->focusWidget();
    if (m_followed && focused == m_followed && widget() && widget()->isAncestorOf(focused)) {
        const int moved = focused->mapTo(viewport(), QPoint(0, 0)).y() - m_followedTop;
        if (moved != 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + moved);
    }
    notePlace();
}

bool PaneScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content was laid out again or took a new size: look once the layout has settled.
    if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        && !std::exchange(m_keepQueued, true))
        QMetaObject::invokeMethod(this, &PaneScrollArea::keepPlace, Qt::QueuedConnection);
    return QScrollArea::eventFilter(watched, event);
}

void PaneScrollArea::replaceContent(QWidget *content, bool keepPosition)
{
    const int position = keepPosition ? verticalScrollBar()->value() : 0;
    if (QWidget *previous = takeWidget()) {
        previous->hide();
        previous->deleteLater();
    }
    // The content is as tall as its text needs at the width it gets. Its minimum height would be
    // the height at its narrowest (links wrapped word by word), which would leave empty room to
    // scroll into below the content.
    QSizePolicy policy = content->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Ignored);
    content->setSizePolicy(policy);
    setWidget(content);
    content->installEventFilter(this);
    // The scroll area gives its content the window colour; the pane's canvas shows instead.
    content->setAutoFillBackground(false);
    verticalScrollBar()->setValue(position);
}

} // namespace corbelan
