#pragma once

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

#include <string>

namespace corbelan::testing {

// Runs what the event loop runs before a window is drawn: the posted events (queued rebuilds,
// layout requests, the layouts those start) until none are left, a bounded number of rounds.
inline void layOut(QWidget &window)
{
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (window.layout())
            window.layout()->activate();
    }
}

// The part of `widget` the window shows: its rectangle in window coordinates, cut by every
// scroll area's viewport and widget edge on the way up.
inline QRect shownPart(const QWidget &widget, const QWidget &window)
{
    QRect shown(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    for (const QWidget *parent = widget.parentWidget(); parent && parent != &window; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(&window, QPoint(0, 0)), parent->size());
    return shown & window.rect();
}

// The texts of the labels the window shows (wholly or in part) that do not get the room their
// text needs: a wrapping label lower than its text at its width, or a one-line label narrower
// or lower than its text.
inline QStringList clippedLabels(const QWidget &window)
{
    QStringList clipped;
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty() || shownPart(*label, window).isEmpty())
            continue;
        if (label->wordWrap()) {
            if (label->height() + 1 < label->heightForWidth(label->width()))
                clipped << label->text();
        } else if (label->width() + 1 < label->sizeHint().width()
                   || label->height() + 1 < label->fontMetrics().height()) {
            clipped << label->text();
        }
    }
    return clipped;
}

// The same as one text for a failure message: empty when every label has its room.
inline std::string clippedLabelTexts(const QWidget &window)
{
    return clippedLabels(window).join(QStringLiteral(" | ")).toStdString();
}

// Whether `widget` can be seen whole in `window` once the person scrolls to it: no parent on the
// way up cuts it, and a scroll area holds it beyond its viewport only in a direction it scrolls
// (a scroll bar that is always off scrolls nothing).
inline bool reachable(const QWidget &widget, const QWidget &window)
{
    QRect part = widget.geometry();
    for (const QWidget *at = widget.parentWidget(); at; at = at->parentWidget()) {
        QRect room = at->rect();
        const auto *scroll = qobject_cast<const QAbstractScrollArea *>(at->parentWidget());
        const bool viewport = scroll && scroll->viewport() == at;
        if (viewport) {
            const QScrollBar *across = scroll->horizontalScrollBar();
            const QScrollBar *down = scroll->verticalScrollBar();
            if (scroll->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                room.adjust(-across->value(), 0, across->maximum() - across->value(), 0);
            if (scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                room.adjust(0, -down->value(), 0, down->maximum() - down->value());
        }
        if (!room.contains(part))
            return false;
        if (at == &window)
            return true;
        // Scrolled to, it shows at the viewport's corner, as much of it as the viewport holds.
        if (viewport)
            part = QRect(QPoint(0, 0), part.size().boundedTo(at->size()));
        part.translate(at->pos());
    }
    return true;
}

// Every widget under `root` that `window` shows but the person cannot bring whole into view,
// named by its object name, else its text, else its class.
inline QStringList unreachableWidgets(const QWidget &root, const QWidget &window)
{
    QStringList unreachable;
    for (const QWidget *widget : root.findChildren<QWidget *>()) {
        if (widget->isWindow() || !widget->isVisibleTo(&window) || widget->size().isEmpty()
            || reachable(*widget, window))
            continue;
        const auto *label = qobject_cast<const QLabel *>(widget);
        unreachable << (!widget->objectName().isEmpty() ? widget->objectName()
                        : label                         ? label->text()
                                                        : QString::fromLatin1(widget->metaObject()->className()));
    }
    return unreachable;
}

} // namespace corbelan::testing
