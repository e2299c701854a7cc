#pragma once

#include <QString>

#include <optional>

namespace corbelan {

struct PatcherStatus;

// What to do once the unsupported target macOS is already running.
enum class PostInstallNextAction {
    NotApplicable,
    GetPatcher,
    OpenPatcher,
    CheckBootConfiguration,
    CheckSystemBuild,
    CheckHardwareFeatures
};

struct PostInstallAssessment
{
    PostInstallNextAction action = PostInstallNextAction::NotApplicable;
    QString headline;
    QString explanation;

    bool operator==(const PostInstallAssessment &) const = default;
};

namespace PostInstallAdvisor {

// Applies only when the route is unsupported and the running major equals the target's
// (numerically); then walks from the patcher's presence to its boot, the running build and the
// root-patch record. `patcher` is absent when the Mac was entered by hand.
[[nodiscard]] PostInstallAssessment evaluate(bool unsupportedRoute, std::optional<double> currentMajor,
                                             std::optional<double> targetMajor,
                                             const std::optional<QString> &runningBuild,
                                             const std::optional<PatcherStatus> &patcher);

} // namespace PostInstallAdvisor

} // namespace corbelan
