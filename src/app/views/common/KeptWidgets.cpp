#include "views/common/KeptWidgets.h"

#include "design/ScrollAnchors.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace corbelan {

namespace {

// Marks a widget whose content a KeptWidgets redraws: a place that can hold the focus, and the
// bounds inside which a replacement for a focused control is looked for.
constexpr const char *kRedrawOwner = "keptWidgetsOwner";
// The names of the controls a control stands in for.
constexpr const char *kStandsInFor = "keptWidgetsStandsInFor";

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

// How far a control's centre is from `centre` (in the owner's coordinates); rows count twice as
// far as columns, so the focus stays on its line of the page where it can.
long long distance(const QWidget *owner, const QWidget *control, QPoint centre)
{
    const QPoint at = control->mapTo(owner, control->rect().center());
    return std::abs(at.x() - centre.x()) + 2LL * std::abs(at.y() - centre.y());
}

// The usable control nearest to `centre` among those `accept` takes.
QWidget *nearestControl(const QWidget *owner, QPoint centre, const std::function<bool(const QWidget *)> &accept)
{
    QWidget *nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (QWidget *candidate : owner->findChildren<QWidget *>()) {
        if (!canTakeFocus(owner, candidate) || !accept(candidate))
            continue;
        if (const long long away = distance(owner, candidate, centre); away < best) {
            best = away;
            nearest = candidate;
        }
    }
    return nearest;
}

bool standsInFor(const QWidget *control, const QString &name)
{
    const QStringList patterns = control->property(kStandsInFor).toStringList();
    return std::any_of(patterns.cbegin(), patterns.cend(), [&name](const QString &pattern) {
        return QRegularExpression::fromWildcard(pattern).match(name).hasMatch();
    });
}

// The innermost redraw owner around `control`, up to `outer`.
QWidget *innermostOwner(QWidget *control, QWidget *outer)
{
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        if (w == outer || w->property(kRedrawOwner).toBool())
            return w;
    }
    return outer;
}

// What the redraws of one turn in one window give the focus back to.
struct Capture
{
    QPointer<QWidget> control;
    QString name;
    // The innermost screen that held the control: its replacement is looked for there only; the
    // screen whose redraw took the capture, when that one is gone.
    QPointer<QWidget> scope;
    QPointer<QWidget> holder;
    // The control's centre in the scope's coordinates, its place on the page and the page's
    // scroll position.
    QPoint centre;
    std::optional<PagePlace> place;
    int scroll = 0;
    // The control that lent the focus to the focused one, to have it back once usable.
    QString returnTo;
};

// The control the focus was lent to because the focused one could not keep it, and that one.
struct LentFocus
{
    QPointer<QWidget> to;
    QString toName;
    QString from;
};

// The focus bookkeeping of one window; it lives and dies with the window.
class WindowFocus final : public QObject
{
public:
    explicit WindowFocus(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QString::fromLatin1(kName));
    }

    static WindowFocus &of(QWidget *window)
    {
        for (QObject *child : window->findChildren<QObject *>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly)) {
            if (auto *focus = dynamic_cast<WindowFocus *>(child))
                return *focus;
        }
        return *new WindowFocus(window);
    }

    // Remembers the window's focused control when it sits inside `owner` and nothing is
    // remembered this turn yet.
    void capture(QWidget *owner, QWidget *focused)
    {
        if (m_capture || !focused)
            return;
        // The focus rests on a screen that held it while no control could take it: what it held
        // for is settled again, now that the content may offer a control.
        if (focused == owner || (owner->isAncestorOf(focused) && focused->property(kRedrawOwner).toBool())) {
            Capture parked = m_parked.value_or(Capture());
            if (!parked.holder)
                parked.holder = owner;
            if (!parked.scope) {
                parked.scope = focused;
                parked.centre = focused->rect().center();
            }
            m_capture = std::move(parked);
            return;
        }
        if (!owner->isAncestorOf(focused))
            return;
        m_parked.reset();
        Capture capture;
        capture.control = focused;
        capture.name = focused->objectName();
        capture.holder = owner;
        capture.scope = innermostOwner(focused, owner);
        capture.centre = focused->mapTo(capture.scope, focused->rect().center());
        capture.place = pagePlace(focused);
        if (capture.place && capture.place->page)
            capture.scroll = capture.place->page->verticalScrollBar()->value();
        if (m_lent.to && (m_lent.to == focused || (!m_lent.toName.isEmpty() && m_lent.toName == capture.name)))
            capture.returnTo = m_lent.from;
        m_lent = LentFocus();
        m_capture = std::move(capture);
    }

    void begin() { ++m_open; }

    // `control` appeared in place: it takes the focus lent from a control it stands in for.
    void offer(QWidget *control)
    {
        if (!m_lent.to || m_window->focusWidget() != m_lent.to || !standsInFor(control, m_lent.from)
            || !canTakeFocus(m_window, control))
            return;
        m_lent = LentFocus();
        control->setFocus(Qt::OtherFocusReason);
    }

    // Ends one redraw; the outermost one hands the focus back at once where it can and settles it
    // once the new content is laid out.
    void end()
    {
        if (m_open > 0)
            --m_open;
        if (m_open > 0 || !m_capture)
            return;
        if (QWidget *scope = scopeOf(*m_capture)) {
            if (m_capture->control && canTakeFocus(scope, m_capture->control))
                m_capture->control->setFocus(Qt::OtherFocusReason);
            else if (const NamedControl named = namedControl(scope, m_capture->name); named.usable)
                named.widget->setFocus(Qt::OtherFocusReason);
        }
        if (std::exchange(m_settleQueued, true))
            return;
        QMetaObject::invokeMethod(this, &WindowFocus::settle, Qt::QueuedConnection);
    }

private:
    static constexpr const char *kName = "kept-widgets-window-focus";

    [[nodiscard]] QWidget *scopeOf(const Capture &capture) const
    {
        for (QWidget *candidate : {capture.scope.data(), capture.holder.data()}) {
            if (candidate && m_window && placed(m_window, candidate))
                return candidate;
        }
        return nullptr;
    }

    // Whether the window's focus is still where the redraws left it: on a screen holding it, on
    // the control remembered or one of its name, or nowhere usable. Anything else the person or the
    // program chose meanwhile, and it stays.
    [[nodiscard]] bool focusStillHeld(const Capture &capture) const
    {
        QWidget *current = m_window ? m_window->focusWidget() : nullptr;
        if (!current || current == capture.control || current->property(kRedrawOwner).toBool())
            return true;
        if (!capture.name.isEmpty() && current->objectName() == capture.name)
            return true;
        return !canTakeFocus(m_window, current);
    }

    void settle()
    {
        m_settleQueued = false;
        const std::optional<Capture> capture = std::exchange(m_capture, std::nullopt);
        if (!capture || !m_window || m_open > 0)
            return;
        // The new content's places are known only once it is laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget *scope = scopeOf(*capture);
        if (!scope || !focusStillHeld(*capture))
            return;
        const QPoint centre = capture->scope == scope
                                  ? capture->centre
                                  : (capture->scope ? capture->scope->mapTo(scope, capture->centre) : capture->centre);
        QWidget *same = canTakeFocus(scope, capture->control) ? capture->control.data() : nullptr;
        const NamedControl named = same ? NamedControl{same, true} : namedControl(scope, capture->name);
        QWidget *anchor = named.usable ? named.widget : nullptr;
        QWidget *target = anchor;
        // The control the focus was lent from has it back once usable.
        QString lendFrom;
        if (const NamedControl back = namedControl(scope, capture->returnTo); back.usable)
            target = back.widget;
        else if (!capture->returnTo.isEmpty())
            lendFrom = capture->returnTo;
        if (!target) {
            // The control that took the focused one's place, else the nearest, lent the focus until
            // the focused one or a control standing in for it can take it.
            target =
                nearestControl(scope, centre, [&capture](const QWidget *w) { return standsInFor(w, capture->name); });
            if (!target) {
                target = nearestControl(scope, centre, [](const QWidget *) { return true; });
                if (lendFrom.isEmpty())
                    lendFrom = capture->name;
            }
        }
        if (!target) {
            m_parked = *capture;
            return;
        }
        m_parked.reset();
        if (target->window()->focusWidget() != target)
            target->setFocus(Qt::OtherFocusReason);
        placePage(*capture, anchor ? anchor : named.widget, target);
        if (!lendFrom.isEmpty())
            m_lent = {target, target->objectName(), lendFrom};
    }

    // While the control the person saw stays, it stays where it was; otherwise the page stays where
    // it was and moves only as far as shows the control that has the focus now.
    static void placePage(const Capture &capture, QWidget *seen, QWidget *target)
    {
        if (!capture.place || !capture.place->page)
            return;
        if (seen)
            keepInPlace(seen, *capture.place);
        else
            capture.place->page->verticalScrollBar()->setValue(capture.scroll);
        if (target != seen)
            bringIntoView(target);
    }

    QPointer<QWidget> m_window;
    int m_open = 0;
    bool m_settleQueued = false;
    std::optional<Capture> m_capture;
    // The last capture no control could take, while the focus rests on the screen that held it.
    std::optional<Capture> m_parked;
    LentFocus m_lent;
};

} // namespace

KeptWidgets::KeptWidgets(QWidget *owner)
    : m_owner(owner)
{
    m_owner->setProperty(kRedrawOwner, true);
}

void KeptWidgets::standInFor(QWidget *control, const QStringList &names)
{
    control->setProperty(kStandsInFor, names);
}

void KeptWidgets::showInPlace(QWidget *control)
{
    if (control->isVisible() && control->window())
        WindowFocus::of(control->window()).offer(control);
}

void KeptWidgets::beginRedraw()
{
    m_used.clear();
    m_window = m_owner->window();
    WindowFocus &focus = WindowFocus::of(m_window);
    focus.begin();
    // The window's focused control, also while a sheet over it has the keyboard: the window gives
    // it the focus back when the sheet is gone.
    QWidget *focused = m_window->focusWidget();
    focus.capture(m_owner, focused);
    // Taking the old content away would hand the focus to the next control of the window.
    if (focused && m_owner->isAncestorOf(focused))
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
    if (m_window)
        WindowFocus::of(m_window).end();
}

} // namespace corbelan
