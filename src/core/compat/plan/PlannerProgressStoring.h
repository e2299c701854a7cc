#pragma once

#include "PlannerLoadResult.h"

namespace corbelan {

struct PlannerContext;

// Keeps the user's answers per planner scenario; the planner model holds this interface so that
// a fixture can stand in for the files.
class PlannerProgressStoring
{
public:
    virtual ~PlannerProgressStoring() = default;

    // The saved answers of the context's scenario, or the empty answers with a notice saying
    // why nothing was restored. Never throws.
    [[nodiscard]] virtual PlannerLoadResult load(const PlannerContext &context) const = 0;

    // Saves the answers under the context's scenario. Returns true when an unreadable earlier
    // file was preserved beside the new one. Throws PlannerStoreError or FileError.
    virtual bool save(const PlannerProgress &progress, const PlannerContext &context) = 0;
};

} // namespace corbelan
