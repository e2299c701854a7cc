#include "views/common/KeptWidgets.h"

#include "design/ScrollAnchors.h"

#include <QApplication>

#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

namespace corbelan {

namespace {

// Whether `widget` sits in the owner's current content: content on its way out was hidden on
// purpose, content just placed is not shown yet.
bool placed(const QWidget *owner, const QWidget *widget)
{
    if (!owner->isAncestorOf(widget))
        return false;
    for (const QWidget *w = widget; w && w != owner; w = w->parentWidget()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    }
    return true;
}

// A control of the owner's content that can take the keyboard focus now.
bool canTakeFocus(const QWidget *owner, const QWidget *widget)
{
    return widget && widget != owner && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled()
           && placed(owner, widget);
}

// The first control of the owner named `name`, and whether it can take the focus now.
struct NamedControl
{
    QWidget *widget = nullptr;
    bool usable = false;
};

NamedControl namedControl(const QWidget *owner, const QString &name)
{
    if (name.isEmpty())
        return {};
    NamedControl found;
    for (QWidget *candidate : owner->findChildren<QWidget *>(name)) {
        if (candidate->focusPolicy() == Qt::NoFocus || !placed(owner, candidate))
            continue;
        if (canTakeFocus(owner, candidate))
            return {candidate, true};
        if (!found.widget)
            found.widget = candidate;
    }
    return found;
}

// The control nearest to `centre` (in the owner's coordinates) that can take the focus; rows
// count twice as far as columns, so the focus stays on its line of the page where it can.
QWidget *nearestControl(const QWidget *owner, QPoint centre)
{
    QWidget *nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (QWidget *candidate : owner->findChildren<QWidget *>()) {
        if (!canTakeFocus(owner, candidate))
            continue;
        const QPoint at = candidate->mapTo(owner, candidate->rect().center());
        const long long distance = std::abs(at.x() - centre.x()) + 2LL * std::abs(at.y() - centre.y());
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

// What a redraw gives the focus back to. One for all screens: the first redraw of a pass that
// finds the focus inside its owner remembers it, and settles it once the pass is over.
struct PendingFocus
{
    QPointer<QWidget> owner;
    QPointer<QWidget> control;
    QString name;
    QPoint centre;
    std::optional<PagePlace> place;
    // The control that lent the focus to the one focused now, to have it back once usable.
    QString returnTo;
    bool settling = false;
};

// The control the focus was lent to because the focused one could not keep it, and that one.
struct LentFocus
{
    QPointer<QWidget> to;
    QString toName;
    QString from;
};

PendingFocus &pendingFocus()
{
    static PendingFocus pending;
    return pending;
}

LentFocus &lentFocus()
{
    static LentFocus lent;
    return lent;
}

void settleFocus()
{
    const PendingFocus pending = std::exchange(pendingFocus(), PendingFocus());
    QWidget *owner = pending.owner;
    if (!owner)
        return;
    // The new content's places are known only once it is laid out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *same = pending.control && canTakeFocus(owner, pending.control) ? pending.control.data() : nullptr;
    const NamedControl named = same ? NamedControl{same, true} : namedControl(owner, pending.name);
    QWidget *anchor = named.usable ? named.widget : nullptr;
    QWidget *target = anchor;
    QString lendFrom;
    if (const NamedControl back = namedControl(owner, pending.returnTo); back.usable)
        target = back.widget;
    else if (back.widget)
        lendFrom = pending.returnTo;
    if (!target) {
        target = nearestControl(owner, pending.centre);
        // A control disabled by the work it started has the focus back once the work ends.
        if (named.widget)
            lendFrom = pending.name;
    }
    if (!target)
        return;
    if (target->window()->focusWidget() != target)
        target->setFocus(Qt::OtherFocusReason);
    if (pending.place)
        keepInPlace(anchor ? anchor : target, *pending.place);
    if (target != anchor && anchor)
        bringIntoView(target);
    if (!lendFrom.isEmpty())
        lentFocus() = {target, target->objectName(), lendFrom};
}

} // namespace

KeptWidgets::KeptWidgets(QWidget *owner)
    : m_owner(owner)
{
}

void KeptWidgets::beginRedraw()
{
    m_used.clear();
    PendingFocus &pending = pendingFocus();
    // A redraw of this pass keeps the focus already.
    if (pending.owner && pending.settling)
        return;
    pending = PendingFocus();
    // The window's focused control, also while a sheet over it has the keyboard: the window gives
    // it the focus back when the sheet is gone.
    QWidget *focused = m_owner->window()->focusWidget();
    if (!focused || !m_owner->isAncestorOf(focused))
        return;
    pending.owner = m_owner;
    pending.control = focused;
    pending.name = focused->objectName();
    pending.centre = focused->mapTo(m_owner, focused->rect().center());
    pending.place = pagePlace(focused);
    LentFocus &lent = lentFocus();
    if (lent.to && (lent.to == focused || (!lent.toName.isEmpty() && lent.toName == pending.name)))
        pending.returnTo = lent.from;
    lent = LentFocus();
    // Taking the old content away would hand the focus to the next control of the window.
    m_owner->setFocus(Qt::OtherFocusReason);
}

void KeptWidgets::endRedraw()
{
    for (auto it = m_widgets.begin(); it != m_widgets.end();) {
        if (!m_used.contains(it.key()) || !it.value()) {
            if (it.value())
                it.value()->deleteLater();
            it = m_widgets.erase(it);
        } else {
            ++it;
        }
    }
    PendingFocus &pending = pendingFocus();
    if (pending.owner != m_owner || pending.settling)
        return;
    pending.settling = true;
    // A kept control, or one of its name, takes the focus back at once; the settling after the
    // layout corrects what the new content changed.
    if (pending.control && canTakeFocus(m_owner, pending.control))
        pending.control->setFocus(Qt::OtherFocusReason);
    else if (const NamedControl named = namedControl(m_owner, pending.name); named.usable)
        named.widget->setFocus(Qt::OtherFocusReason);
    QMetaObject::invokeMethod(qApp, &settleFocus, Qt::QueuedConnection);
}

} // namespace corbelan
