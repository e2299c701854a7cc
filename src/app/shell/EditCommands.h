#pragma once

#include "MenuValidation.h"

#include <QSet>

class QObject;

namespace corbelan {

// The Edit menu's commands as the focused control answers them. Only a control that has the
// command gets it: a page, a link or a button has none, so the items are disabled there instead
// of sending a call nobody answers.
namespace EditCommands {

// The editing commands `focus` can carry out now; empty without a focused control. A read-only
// text field copies and selects but does not change.
[[nodiscard]] QSet<MenuCommand> available(const QObject *focus);

// Carries out `command` on `focus` when available() lists it; false, with nothing sent, when not.
bool perform(QObject *focus, MenuCommand command);

} // namespace EditCommands

} // namespace corbelan
