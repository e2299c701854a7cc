#pragma once

#include "design/AccentActionButton.h"

#include <optional>

class QShortcut;

namespace corbelan {

// Every command button of the screens. The role sets the look and the key the window answers
// with the button: Return for the primary roles, Escape for cancel, none for secondary and
// destructive. The key works only while the button and all its parents are enabled and shown.
class NativeButton final : public AccentActionButton
{
    Q_OBJECT

public:
    enum class Role { Primary, Secondary, Cancel, Destructive, DestructivePrimary };

    NativeButton(const QString &title, Role role, const std::optional<QString> &identifier,
                 std::function<void()> action, QWidget *parent = nullptr,
                 const ButtonStyle &style = ButtonStyle::standard());

    [[nodiscard]] Role role() const { return m_role; }
    void setRole(Role role);
    // The accessibility identifier (the object name); cleared by nullopt.
    void setIdentifier(const std::optional<QString> &identifier);

    // True for roles whose action cannot be undone.
    [[nodiscard]] bool hasDestructiveAction() const;

private:
    void configure();

    Role m_role;
    QShortcut *m_keyEquivalent = nullptr;
};

} // namespace corbelan
