#include "design/ScrollAnchors.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>

namespace corbelan {

namespace {

// The property of the outermost scroll area that holds the last jump request it served.
constexpr const char *kServedRequest = "scrollJumpServed";

} // namespace

ScrollJumpAnchor::ScrollJumpAnchor(QWidget *target)
    : QObject(target)
    , m_target(target)
{
}

void ScrollJumpAnchor::setRequest(int request)
{
    if (request <= 0 || request == m_lastRequest)
        return;
    m_lastRequest = request;
    QMetaObject::invokeMethod(this, &ScrollJumpAnchor::jump, Qt::QueuedConnection);
}

void ScrollJumpAnchor::jump()
{
    if (!m_target || !m_target->window() || !m_target->window()->isVisible())
        return;
    QList<QScrollArea *> areas;
    for (QWidget *ancestor = m_target->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(ancestor);
            area && area->widget() && area->widget()->isAncestorOf(m_target)) {
            areas << area;
        }
    }
    if (areas.isEmpty())
        return;
    QScrollArea *page = areas.last();
    if (page->property(kServedRequest).toInt() >= m_lastRequest)
        return;
    page->setProperty(kServedRequest, m_lastRequest);
    // Content placed in this pass is laid out first, so the target's place is where it is drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Inner scroll areas first, so each outer one sees where the inner one moved the target.
    for (QScrollArea *area : std::as_const(areas)) {
        // A target taller than the view starts at its top, where its heading is; the scroll
        // area's own rule would centre it and cut the heading off.
        const QRect place(m_target->mapTo(area->widget(), QPoint(0, 0)), m_target->size());
        if (place.height() > area->viewport()->height())
            area->verticalScrollBar()->setValue(place.top());
        else
            area->ensureWidgetVisible(m_target, 0, 0);
    }
}

ScrollResetAnchor::ScrollResetAnchor(QWidget *target, const QString &context)
    : QObject(target)
    , m_target(target)
    , m_lastContext(context)
{
}

void ScrollResetAnchor::setContext(const QString &context)
{
    if (context == m_lastContext)
        return;
    m_lastContext = context;
    QMetaObject::invokeMethod(this, &ScrollResetAnchor::reset, Qt::QueuedConnection);
}

void ScrollResetAnchor::reset()
{
    if (!m_target)
        return;
    for (QWidget *ancestor = m_target->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(ancestor);
        if (!area || !area->viewport()->isAncestorOf(m_target))
            continue;
        // The top of the content sits just below any margin the viewport keeps for bars above it.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
        return;
    }
}

} // namespace corbelan
