#pragma once

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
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

} // namespace corbelan::testing
