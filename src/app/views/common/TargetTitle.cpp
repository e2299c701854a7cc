#include "views/common/TargetTitle.h"

#include "compat/engine/CompatibilityAssessment.h"

namespace corbelan {

QString targetTitle(const CompatibilityAssessment &assessment)
{
    if (!assessment.targetMajor)
        return assessment.targetName;
    return QStringLiteral("macOS ") + assessment.targetName;
}

} // namespace corbelan
