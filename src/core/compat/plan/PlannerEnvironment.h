#pragma once

#include "InstallationGuideSnapshot.h"
#include "system/PreparationFindings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// What the engine needs to know for a plan besides the assessment and the answers.
struct PlannerEnvironment
{
    // The plan is for this Mac as read, or for a model typed in by hand.
    static constexpr const char *kDetectedMode = "detected";
    static constexpr const char *kManualMode = "manual";

    // Keeps `findings` only when `mode` is exactly "detected"; `installationGuide` starts absent.
    // Later assignments to the fields, and decoding, do not apply that rule again.
    PlannerEnvironment(QString mode, std::optional<QString> osVersion, std::optional<QString> osBuild,
                       QStringList graphics, std::optional<QString> generatedAt = std::nullopt,
                       std::optional<PreparationFindings> findings = std::nullopt);

    QString mode;
    std::optional<QString> osVersion;
    std::optional<QString> osBuild;
    // The hardware profile's graphics names, in its order.
    QStringList graphics;
    // ISO 8601 time of a generated document; set only on the copy sent for the phone plan.
    std::optional<QString> generatedAt;
    // The observed installation media; filled only on the copy sent for the phone plan.
    std::optional<InstallationGuideSnapshot> installationGuide;
    // This Mac's preparation readings, in detected mode.
    std::optional<PreparationFindings> findings;

    bool operator==(const PlannerEnvironment &) const = default;
};

} // namespace corbelan
