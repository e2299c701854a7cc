#include "views/common/KeptWidgets.h"

#include <QApplication>

namespace corbelan {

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
    // A control outside the owner now belongs to content on its way out.
    if (!target || !m_owner->isAncestorOf(target) || !target->isVisibleTo(m_owner)) {
        target = nullptr;
        if (!m_focusedName.isEmpty()) {
            for (QWidget *candidate : m_owner->findChildren<QWidget *>(m_focusedName)) {
                if (candidate->isVisibleTo(m_owner) && candidate->focusPolicy() != Qt::NoFocus) {
                    target = candidate;
                    break;
                }
            }
        }
    }
    if (target && QApplication::focusWidget() != target)
        target->setFocus(Qt::OtherFocusReason);
    m_focused = nullptr;
    m_focusedName.clear();
}

} // namespace corbelan
