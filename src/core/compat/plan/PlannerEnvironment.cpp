#include "PlannerEnvironment.h"

namespace corbelan {

PlannerEnvironment::PlannerEnvironment(QString mode_, std::optional<QString> osVersion_,
                                       std::optional<QString> osBuild_, QStringList graphics_,
                                       std::optional<QString> generatedAt_,
                                       std::optional<PreparationFindings> findings_)
    : mode(std::move(mode_))
    , osVersion(std::move(osVersion_))
    , osBuild(std::move(osBuild_))
    , graphics(std::move(graphics_))
    , generatedAt(std::move(generatedAt_))
{
    // Readings of this Mac mean nothing for a model typed in by hand.
    if (mode == QLatin1String(kDetectedMode))
        findings = std::move(findings_);
}

} // namespace corbelan
