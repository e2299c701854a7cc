#include "views/common/TargetTitle.h"

#include "compat/engine/CompatibilityAssessment.h"

namespace corbelan {

QString targetTitle(const CompatibilityAssessment &assessment)
{
    return targetTitle(assessment.targetName, assessment.targetMajor.has_value());
}

std::optional<QString> chosenTarget(const CompatibilityAssessment &assessment)
{
    return assessment.targetMajor ? std::optional<QString>(assessment.targetName) : std::nullopt;
}

} // namespace corbelan
