#pragma once

#include "foundation/Tone.h"

#include <QString>
#include <QStringList>

namespace corbelan {

struct ReadinessAssessment;
struct UpgradePlan;

// How a readiness grade is shown: its tone, the heading over its reasons and the grade as spoken.
struct ReadinessPresentation
{
    Tone tone = Tone::Critical;
    QString reasonsTitle;
    QString accessibilityGrade;

    bool operator==(const ReadinessPresentation &) const = default;
};

// By the grade word; a grade no rule knows reads as stopped.
[[nodiscard]] ReadinessPresentation presentation(const ReadinessAssessment &readiness);

// The readiness reasons that are risks rather than open tasks. The engine lists one reason per
// unconfirmed checklist task first, then the question of how the Mac is used; for a plan on hold
// (and not awaiting review) those leading reasons are dropped.
[[nodiscard]] QStringList riskReasons(const UpgradePlan &plan);

} // namespace corbelan
