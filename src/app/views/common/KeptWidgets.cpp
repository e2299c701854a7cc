#include "views/common/KeptWidgets.h"

#include <QApplication>

namespace corbelan {

namespace {

// A widget placed in a layout of a shown window is shown by that layout on the next turn of the
// event loop; unless it or a container up to the owner was hidden on purpose, it counts as shown.
bool isShownTo(const QWidget *widget, const QWidget *owner)
{
    if (!owner->isAncestorOf(widget))
        return false;
    for (const QWidget *step = widget; step != owner; step = step->parentWidget())
        if (step->isHidden() && step->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    return true;
}

// Shows now what the layouts would show on the next turn, so that the widget can take the focus.
void showPending(QWidget *widget, const QWidget *owner)
{
    QList<QWidget *> chain;
    for (QWidget *step = widget; step != owner; step = step->parentWidget())
        chain.prepend(step);
    for (QWidget *step : std::as_const(chain))
        if (step->isHidden())
            step->show();
}

} // namespace

KeptWidgets::KeptWidgets(QWidget *owner)
    : m_owner(owner)
{
}

void KeptWidgets::beginRedraw()
{
    m_used.clear();
    QWidget *focused = QApplication::focusWidget();
    const bool inside = focused && m_owner->isAncestorOf(focused);
    m_focused = inside ? focused : nullptr;
    m_focusedName = inside ? focused->objectName() : QString();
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
    if (m_focusedName.isEmpty() && !m_focused)
        return;
    QWidget *target = m_focused;
    // A control outside the owner, or hidden, now belongs to content on its way out.
    if (!target || !isShownTo(target, m_owner)) {
        target = nullptr;
        if (!m_focusedName.isEmpty()) {
            for (QWidget *candidate : m_owner->findChildren<QWidget *>(m_focusedName)) {
                if (isShownTo(candidate, m_owner) && candidate->focusPolicy() != Qt::NoFocus) {
                    target = candidate;
                    break;
                }
            }
        }
    }
    if (target && QApplication::focusWidget() != target) {
        showPending(target, m_owner);
        target->setFocus(Qt::OtherFocusReason);
    }
    m_focused = nullptr;
    m_focusedName.clear();
}

} // namespace corbelan
