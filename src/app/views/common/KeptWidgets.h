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
// Between redraws (`beginRedraw` … `endRedraw`) the keyboard focus stays with the screen: the
// focused control (the window's, also while a sheet over the window has the keyboard) is remembered, the owner holds
// the focus while the old content is taken away (so no control elsewhere in the window takes it), and once the new
// content is laid out the focus goes back to the same control, else to one of the same object name. When that control
// is disabled now (it started work) or gone (the work it showed ended), the enabled control nearest to where it was
// takes the focus, and a disabled one gets it back once a later redraw finds it enabled, unless the person moved the
// focus meanwhile. The page scrolls so the focused control sits where the person saw it, whatever changed above it.
//
// One redraw of a pass keeps the focus for all: a screen kept inside another (a panel inside a
// pane) may redraw in the same pass as its host. Main thread only.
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

    // Before the content is built anew: remembers the focused control inside the owner and its
    // place on the page, and holds the focus meanwhile.
    void beginRedraw();
    // After the new content is in place: deletes kept widgets this redraw did not ask for, gives a
    // kept focused control the focus back at once, and settles the focus and the page once the
    // new content is laid out (on the next turn of the event loop).
    void endRedraw();

private:
    QWidget *m_owner;
    QHash<QString, QPointer<QWidget>> m_widgets;
    QSet<QString> m_used;
};

} // namespace corbelan
