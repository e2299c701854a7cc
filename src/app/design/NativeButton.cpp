#include "design/NativeButton.h"

#include <QShortcut>

namespace corbelan {

namespace {

QList<QKeySequence> keyEquivalentOf(NativeButton::Role role)
{
    switch (role) {
    case NativeButton::Role::Primary:
    case NativeButton::Role::DestructivePrimary:
        return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    case NativeButton::Role::Cancel:
        return {QKeySequence(Qt::Key_Escape)};
    case NativeButton::Role::Secondary:
    case NativeButton::Role::Destructive:
        return {};
    }
    return {};
}

} // namespace

NativeButton::NativeButton(const QString &title, Role role, const std::optional<QString> &identifier,
                           std::function<void()> action, QWidget *parent, const ButtonStyle &style)
    : AccentActionButton(title, parent, style)
    , m_role(role)
    , m_keyEquivalent(new QShortcut(this))
{
    m_keyEquivalent->setContext(Qt::WindowShortcut);
    connect(m_keyEquivalent, &QShortcut::activated, this, &NativeButton::activate);
    setAction(std::move(action));
    setIdentifier(identifier);
    configure();
}

void NativeButton::setRole(Role role)
{
    m_role = role;
    configure();
}

void NativeButton::setIdentifier(const std::optional<QString> &identifier)
{
    setObjectName(identifier.value_or(QString()));
}

bool NativeButton::hasDestructiveAction() const
{
    return m_role == Role::Destructive || m_role == Role::DestructivePrimary;
}

void NativeButton::configure()
{
    m_keyEquivalent->setKeys(keyEquivalentOf(m_role));
    const bool primary = m_role == Role::Primary || m_role == Role::DestructivePrimary;
    setUsesAccent(primary);
    setDestructive(hasDestructiveAction());
    if (primary)
        setTitleColor(style().accentTitle);
    else if (m_role == Role::Destructive)
        setTitleColor(style().destructiveTitle);
    else
        setTitleColor(style().plainTitle);
}

} // namespace corbelan
