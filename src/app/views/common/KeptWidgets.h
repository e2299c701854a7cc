#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

namespace corbelan {

// Widgets a screen keeps across redraws that build its content anew, by key. A redraw that asks
// for a key it asked for before gets the same widget back, with what the user holds in it: an
// open menu, a half-typed text, a selection. Placing it in the new content moves it out of the
// old one before that is deleted.
//
// Between redraws (`beginRedraw` … `endRedraw`), the focused control is remembered by its object
// name and focused again in the new content, so a redraw never moves the keyboard focus.
class KeptWidgets final
{
public:
    // `owner` is the screen; kept widgets the redraw did not ask for are deleted at its end.
    explicit KeptWidgets(QWidget *owner);

    // The widget kept under `key`, made with `make(parent)` the first time (or after it was
    // deleted).
    template <typename Widget>
    Widget *get(const QString &key, QWidget *parent, const std::function<Widget *(QWidget *)> &make)
    {
        m_used.insert(key);
        if (auto *kept = qobject_cast<Widget *>(m_widgets.value(key).data()))
            return kept;
        Widget *made = make(parent);
        m_widgets.insert(key, made);
        return made;
    }

    // Before the content is built anew: remembers the focused control inside the owner.
    void beginRedraw();
    // After the new content is in place: deletes kept widgets this redraw did not ask for, and
    // focuses the control focused before (the same widget, else one of the same object name).
    void endRedraw();

private:
    QWidget *m_owner;
    QHash<QString, QPointer<QWidget>> m_widgets;
    QSet<QString> m_used;
    QPointer<QWidget> m_focused;
    QString m_focusedName;
};

} // namespace corbelan
