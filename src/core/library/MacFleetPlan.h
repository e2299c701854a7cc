#pragma once

#include <QString>

namespace corbelan {

// One saved Mac's offline plan, as the field-guide writer takes it.
struct MacFleetPlan
{
    // The saved Mac's label, shown in the index.
    QString name;
    QString modelID;
    // The name of the target macOS release.
    QString targetName;
    // The complete HTML page of the plan.
    QString html;

    bool operator==(const MacFleetPlan &) const = default;
};

} // namespace corbelan
