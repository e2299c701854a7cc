#pragma once

#include "compat/engine/CompatibilityAssessment.h"

#include <QString>

#include <optional>

namespace corbelan {

class AppModel;

// The one step the overview recommends, from the assessment and whether an installer USB that
// matches the plan is connected.
struct NextAction
{
    enum class Kind {
        ConfirmDetails,      // the verdict does not rest on this Mac's reported hardware
        ReviewCompatibility, // no route leads to the target
        ReviewPostInstall,   // the target runs already, through OpenCore Legacy Patcher
        ReviewUpdates,       // the target runs already
        ContinueWithUSB,     // a matching installer USB is ready
        PlanUpgrade,
    };

    Kind kind = Kind::PlanUpgrade;
    QString title;
    // Whether following it also checks the matching installer USB.
    bool checkUSB = false;

    bool operator==(const NextAction &) const = default;

    // The first rule that holds decides; an absent assessment counts as not reported.
    [[nodiscard]] static NextAction from(const std::optional<CompatibilityAssessment> &assessment, bool usbReady);

    // Runs the step on the app model.
    void follow(AppModel &model) const;
};

} // namespace corbelan
