#include "views/common/PaneScrollArea.h"

#include <QScrollBar>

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
    // The scroll area gives its content the window colour; the pane's canvas shows instead.
    content->setAutoFillBackground(false);
    verticalScrollBar()->setValue(position);
}

} // namespace corbelan
