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

// The scroll areas of `target`'s window whose content holds it, innermost first.
QList<QScrollArea *> scrollAreasAround(const QWidget *target)
{
    QList<QScrollArea *> areas;
    for (QWidget *ancestor = target->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(ancestor);
            area && area->widget() && area->widget()->isAncestorOf(target)) {
            areas << area;
        }
    }
    return areas;
}

} // namespace

std::optional<PagePlace> pagePlace(const QWidget *widget)
{
    if (!widget)
        return std::nullopt;
    const QList<QScrollArea *> areas = scrollAreasAround(widget);
    if (areas.isEmpty())
        return std::nullopt;
    QScrollArea *page = areas.last();
    return PagePlace{page, widget->mapTo(page->viewport(), QPoint(0, 0)).y()};
}

void keepInPlace(QWidget *widget, const PagePlace &place)
{
    if (!widget || !place.page || !place.page->widget() || !place.page->widget()->isAncestorOf(widget))
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = place.page->verticalScrollBar();
    const int moved = widget->mapTo(place.page->viewport(), QPoint(0, 0)).y() - place.top;
    if (moved != 0)
        bar->setValue(bar->value() + moved);
}

void bringIntoView(QWidget *widget)
{
    if (!widget)
        return;
    // Content placed in this pass is laid out first, so the widget's place is where it is drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Inner scroll areas first, so each outer one sees where the inner one moved the widget.
    for (QScrollArea *area : scrollAreasAround(widget)) {
        const QRect place(widget->mapTo(area->widget(), QPoint(0, 0)), widget->size());
        if (place.height() > area->viewport()->height())
            area->verticalScrollBar()->setValue(place.top());
        else
            area->ensureWidgetVisible(widget, 0, 0);
    }
}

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
    const QList<QScrollArea *> areas = scrollAreasAround(m_target);
    if (areas.isEmpty())
        return;
    QScrollArea *page = areas.last();
    if (page->property(kServedRequest).toInt() >= m_lastRequest)
        return;
    page->setProperty(kServedRequest, m_lastRequest);
    bringIntoView(m_target);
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
