#include "views/common/KeptWidgets.h"

#include <QApplication>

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
    QWidget *target = m_focused && placed(m_owner, m_focused) ? m_focused.data() : nullptr;
    if (!target && !m_focusedName.isEmpty()) {
        for (QWidget *candidate : m_owner->findChildren<QWidget *>(m_focusedName)) {
            if (candidate->focusPolicy() != Qt::NoFocus && placed(m_owner, candidate)) {
                target = candidate;
                break;
            }
        }
    }
    m_focused = nullptr;
    m_focusedName.clear();
    if (!target)
        return;
    // New content is shown on the next turn of the event loop; focus follows once it is.
    target->setFocus(Qt::OtherFocusReason);
    QMetaObject::invokeMethod(
        target,
        [target] {
            if (target->isVisible() && QApplication::focusWidget() != target)
                target->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

} // namespace corbelan
