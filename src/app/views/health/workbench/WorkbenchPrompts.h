#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace corbelan {

// The Workbench's modal questions. Only the first button's answer acts, so every other answer
// (the second button, closing the alert) comes back as false or none.
struct WorkbenchPrompts
{
    // True when the first button was chosen.
    std::function<bool(QWidget *parent, const QString &message, const QString &informative, const QString &first,
                       const QString &second)>
        confirm;
    // The text as typed when "Rename" was chosen.
    std::function<std::optional<QString>(QWidget *parent, const QString &current)> rename;

    // Application-modal alerts on the screen.
    [[nodiscard]] static WorkbenchPrompts standard();
};

} // namespace corbelan
