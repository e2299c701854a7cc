#pragma once

#include "media/PatcherDownloadOffer.h"

#include <QString>

#include <optional>

namespace corbelan {

// What a scenario's assessment asks of the preparation controller when the scenario or its plan
// changes. Main thread only; every call returns at once.
class PreflightControlling
{
public:
    virtual ~PreflightControlling() = default;

    // Forgets what belonged to the previous scenario; called before a planner for a new
    // scenario is built.
    virtual void scenarioChanged() = 0;
    // The patcher package later USB checks look for; starts nothing.
    virtual void setRecoveryUSBOffer(const std::optional<PatcherDownloadOffer> &offer) = 0;
    // Finds and re-checks the recovery kit folder remembered for the plan's context key.
    virtual void restoreLocalKit(const std::optional<QString> &planKey, bool force, bool open) = 0;
};

} // namespace corbelan
