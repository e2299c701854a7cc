#include "design/ScrollAnchors.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>

namespace corbelan {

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
    // Inner scroll areas first, so each outer one sees where the inner one moved the target.
    for (QWidget *ancestor = m_target->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(ancestor);
            area && area->widget() && area->widget()->isAncestorOf(m_target)) {
            area->ensureWidgetVisible(m_target, 0, 0);
        }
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
