#pragma once

#include "PostInstallAdvisor.h"
#include "PreflightStep.h"
#include "system/TimeMachineStatus.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// A snapshot of the preparation facts the advisor reads.
struct PreflightInput
{
    // The assessment's status: "official", "experimental", "downgrade" or another word.
    QString status;
    // The assessment's route: "apple", "oclp-stable", "oclp-prerelease" or "none".
    std::optional<QString> route;
    QString targetName;
    std::optional<double> targetMajor;
    // The user's confirmations by task id ("backup", "storage", "recovery", "apps", "limitations").
    QMap<QString, bool> checks;
    // The user said how the Mac is used.
    bool deviceRoleKnown = false;
    // The Mac's model was entered by hand, so this Mac's readings don't apply.
    bool manual = false;
    std::optional<TimeMachineStatus> timeMachine;
    // A reviewed patcher package is offered.
    bool patcherOffer = false;
    std::optional<QString> patcherVersion;
    bool patcherPrerelease = false;
    // The offered package is already downloaded and verified.
    bool patcherDownloaded = false;
    // Majors of the macOS installers found on this Mac.
    QList<double> localInstallerMajors;
    QDateTime now;
    // The target macOS is the one running.
    bool targetRunning = false;
    bool patcherInstalled = false;
    PostInstallNextAction postInstall = PostInstallNextAction::NotApplicable;
    QList<PreflightPathItem> path;
};

namespace PreflightAdvisor {

// The checks that still matter once the target runs, in the order they are asked for.
[[nodiscard]] const QStringList &postInstallTasks();

// The single next step: a backup first, then the user's confirmations, then the path, then the
// guide or tool that finishes the job. A status it doesn't know sends the user to the reasons.
[[nodiscard]] PreflightStep next(const PreflightInput &input);

} // namespace PreflightAdvisor

} // namespace corbelan
