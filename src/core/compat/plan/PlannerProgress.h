#pragma once

#include "MacUse.h"

#include <QMap>
#include <QString>

namespace corbelan {

// The user's answers for one planner scenario. A default-constructed value is the empty answers.
struct PlannerProgress
{
    // Layout version of the answers; the program writes 1.
    qint64 schemaVersion = 1;
    MacUse deviceRole = MacUse::Unknown;
    // Checklist task id -> confirmed. A task without an entry counts as not confirmed.
    QMap<QString, bool> checks;
    bool unsupportedAcknowledged = false;
    // The answers were restored under a different context and the user has not yet said that
    // they still apply.
    bool reviewRequired = false;

    bool operator==(const PlannerProgress &) const = default;
};

} // namespace corbelan
