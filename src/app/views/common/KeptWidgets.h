#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace corbelan {

// Widgets a screen keeps across redraws that build its content anew, by key. A redraw that asks
// for a key it asked for before gets the same widget back, with what the user holds in it: an
// open menu, a half-typed text, a selection. Placing it in the new content moves it out of the
// old one before that is deleted.
//
// Between redraws (`beginRedraw` … `endRedraw`) the keyboard focus stays with the screen. The
// bookkeeping is per window: the first redraw of a turn of the event loop in a window remembers
// that window's focused control (also while a sheet over the window has the keyboard), and any
// number of redraws in that window in the same turn, nested (a panel kept inside a pane) or one
// after the other, keep it; another window's redraws keep their own. While the old content goes
// the screen holds the focus, so no control elsewhere in the window takes it. Once the new content
// is laid out the focus goes back to the same control, else to one of the same object name; when
// that control is disabled now (it started work) or gone (the work it showed ended), the control
// that stands in for it (`standInFor`) takes the focus, else the enabled control nearest to where
// it was, always inside the innermost screen that held it. A control that lent the focus has it
// back once a later redraw finds it usable again, unless the person moved the focus meanwhile.
//
// The page moves only for the focused control: while the control or one of its name stays, the
// page scrolls so it sits where the person saw it, whatever changed above it; when another control
// takes the focus, the page stays where it was and scrolls only as far as shows that control.
// Main thread only.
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

    // Before the content is built anew: remembers the window's focused control inside the owner
    // and its place on the page, and holds the focus meanwhile.
    void beginRedraw();
    // After the new content is in place: deletes kept widgets this redraw did not ask for; the
    // outermost redraw of the window gives a kept focused control the focus back at once, and the
    // focus and the page are settled once the new content is laid out (on the next turn).
    void endRedraw();

    // Marks `control` as the one that takes the place of the controls named in `names` (a `*`
    // stands for any text) when they are disabled or gone: a "Cancel" that replaces the button
    // that started the work takes its focus.
    static void standInFor(QWidget *control, const QStringList &names);
    // Tells that `control`, standing in for others, was just shown without a redraw (a step of
    // work shown in place): it takes the focus lent from a control it stands in for.
    static void showInPlace(QWidget *control);

private:
    QWidget *m_owner;
    // The window of the redraw begun, so the redraw ends where it began.
    QPointer<QWidget> m_window;
    QHash<QString, QPointer<QWidget>> m_widgets;
    QSet<QString> m_used;
};

} // namespace corbelan
