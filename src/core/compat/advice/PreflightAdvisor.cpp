/*
 * Picks the one step to suggest next from a snapshot of facts, as a chain of early returns in
 * which the first open concern wins. Helpers that return std::optional leave it empty to give the
 * next concern its turn, while the branches and the final fallback always produce a step. No
 * progress is kept between calls: once a fact in the input changes, a new call yields the
 * following step. The order of the checks is therefore the behaviour, and moving one changes what
 * the user is asked first.
 */
#include "PreflightAdvisor.h"

#include <algorithm>

namespace corbelan {

namespace {

using Step = PreflightStep;

// A task missing from the map counts as unconfirmed.
bool holds(const PreflightInput &input, const QString &task)
{
    return input.checks.value(task, false);
}

bool isOpenCoreRoute(const PreflightInput &input)
{
    const QString route = input.route.value_or(QString());
    return route == QLatin1String("oclp-stable") || route == QLatin1String("oclp-prerelease");
}

// An empty result means Time Machine gives no reason to act, not that a backup is confirmed;
// backupGate() then asks the user.
std::optional<Step> timeMachineStep(const PreflightInput &input)
{
    if (input.manual || !input.timeMachine)
        return std::nullopt;
    const TimeMachineStatus &status = *input.timeMachine;
    switch (status.state) {
    case TimeMachineStatus::State::Configured: {
        const TimeMachineStatus::Freshness freshness = status.freshness(input.now);
        // An unknown outcome of the last attempt counts as no failure, so freshness alone decides.
        // A known failure asks for a backup whatever the freshness.
        if (status.lastAttemptFailed.value_or(false) || freshness == TimeMachineStatus::Freshness::Stale
            || freshness == TimeMachineStatus::Freshness::Never) {
            return Step{Step::BackUpNow{status.lastBackup}};
        }
        return std::nullopt;
    }
    case TimeMachineStatus::State::NotConfigured:
        return Step{Step::SetUpTimeMachine{}};
    case TimeMachineStatus::State::Running:
    case TimeMachineStatus::State::Unavailable:
        return std::nullopt;
    }
    return std::nullopt;
}

// Without a confirmed way back, backing up comes before anything else.
std::optional<Step> backupGate(const PreflightInput &input)
{
    // The user's confirmation ends the gate, so Time Machine's state isn't consulted after it.
    if (holds(input, QStringLiteral("backup")))
        return std::nullopt;
    if (std::optional<Step> step = timeMachineStep(input))
        return step;
    return Step{Step::Confirm{QStringLiteral("backup")}};
}

// List order is asking order: with "storage" confirmed but "recovery" and "apps" open, the result
// is Confirm for "recovery".
std::optional<Step> firstUnheld(const PreflightInput &input, const QStringList &tasks)
{
    for (const QString &task : tasks) {
        if (!holds(input, task))
            return Step{Step::Confirm{task}};
    }
    return std::nullopt;
}

bool canDownloadPatcher(const PreflightInput &input)
{
    return input.patcherOffer && !input.patcherDownloaded && input.patcherVersion;
}

// Call only when patcherVersion is set, as each caller checks first; dereferencing an empty
// optional is undefined behaviour.
Step downloadPatcher(const PreflightInput &input)
{
    return Step{Step::DownloadPatcher{*input.patcherVersion, input.patcherPrerelease}};
}

// For an unsupported target that already runs. Unlike in next(), the patcher comes before the
// backup gate here; backup and confirmations wait until the hardware check is due.
Step postInstallBranch(const PreflightInput &input)
{
    const bool checkingHardware = input.postInstall == PostInstallNextAction::CheckHardwareFeatures;
    const Step guide{Step::OpenGuide{Step::Guide::DortaniaPostInstall}};
    // This Mac's installed patcher and Time Machine say nothing about a Mac entered by hand, so
    // neither is consulted. "backup" is still asked for, as the first of postInstallTasks().
    if (input.manual) {
        if (!checkingHardware && canDownloadPatcher(input))
            return downloadPatcher(input);
        return firstUnheld(input, PreflightAdvisor::postInstallTasks()).value_or(guide);
    }
    if (!checkingHardware) {
        // Goes from the least work left to the most: open the installed patcher, install the saved
        // package, download it.
        if (input.patcherInstalled)
            return Step{Step::OpenPatcher{}};
        if (input.patcherDownloaded && input.patcherVersion)
            return Step{Step::InstallSavedPatcher{*input.patcherVersion}};
        if (input.patcherOffer && input.patcherVersion)
            return downloadPatcher(input);
        return guide;
    }
    if (std::optional<Step> gate = backupGate(input))
        return *gate;
    return firstUnheld(input, PreflightAdvisor::postInstallTasks()).value_or(guide);
}

Step installedBranch(const PreflightInput &input)
{
    if (std::optional<Step> gate = backupGate(input))
        return *gate;
    // The gate has passed, so "backup" holds and "recovery" is the earliest task this can return.
    if (std::optional<Step> step = firstUnheld(input, PreflightAdvisor::postInstallTasks()))
        return *step;
    if (input.manual)
        return Step{Step::OpenGuide{Step::Guide::AppleUpdate}};
    return Step{Step::OpenSoftwareUpdate{}};
}

// An empty result means the path leaves nothing to do, which sends next() on to finishingStep().
std::optional<Step> pathStep(const PreflightInput &input)
{
    const bool downgrade = input.status == QLatin1String("downgrade");
    if (input.path.isEmpty()) {
        if (canDownloadPatcher(input))
            return downloadPatcher(input);
        // Installers are looked up on this Mac, so a manual entry skips the test, as does an
        // unknown target major.
        if (downgrade && !input.manual && input.targetMajor
            && !input.localInstallerMajors.contains(*input.targetMajor)) {
            return Step{Step::FindInstaller{input.targetName}};
        }
        return std::nullopt;
    }
    // Only the first unfinished item counts: with item 1 done and items 2 and 3 open, item 2
    // decides.
    const auto open =
        std::find_if(input.path.cbegin(), input.path.cend(), [](const PreflightPathItem &item) { return !item.done; });
    if (open == input.path.cend())
        return std::nullopt;
    // A patcher item with nothing to download, for example because the package is already saved,
    // falls through to ContinuePath.
    if (open->id == QLatin1String("patcher") && canDownloadPatcher(input))
        return downloadPatcher(input);
    if (open->id == QLatin1String("installer") && downgrade && !input.manual)
        return Step{Step::FindInstaller{input.targetName}};
    return Step{Step::ContinuePath{*open}};
}

// The route is tested before the status, so a downgrade that needs OpenCore gets Dortania's guide,
// not Apple's reinstall guide.
Step finishingStep(const PreflightInput &input)
{
    if (isOpenCoreRoute(input) || input.status == QLatin1String("experimental"))
        return Step{Step::OpenGuide{Step::Guide::Dortania}};
    if (input.status == QLatin1String("downgrade"))
        return Step{Step::OpenGuide{Step::Guide::AppleReinstall}};
    if (input.manual)
        return Step{Step::OpenGuide{Step::Guide::AppleInstall}};
    return Step{Step::UpgradeWithSoftwareUpdate{input.targetName}};
}

} // namespace

const QStringList &PreflightAdvisor::postInstallTasks()
{
    static const QStringList tasks{QStringLiteral("backup"), QStringLiteral("recovery"), QStringLiteral("apps"),
                                   QStringLiteral("limitations")};
    return tasks;
}

PreflightStep PreflightAdvisor::next(const PreflightInput &input)
{
    const QString &status = input.status;
    // Only these three words go on. finishingStep() relies on that, since its last lines take the
    // status to be "official".
    if (status != QLatin1String("official") && status != QLatin1String("experimental")
        && status != QLatin1String("downgrade")) {
        return Step{Step::ReviewCompatibility{}};
    }
    if (status == QLatin1String("experimental") && input.targetRunning)
        return postInstallBranch(input);
    if (status == QLatin1String("official") && input.targetRunning)
        return installedBranch(input);
    if (std::optional<Step> gate = backupGate(input))
        return *gate;
    if (isOpenCoreRoute(input) && !input.deviceRoleKnown)
        return Step{Step::ChooseUse{}};
    // "backup" is left out because the gate above has already settled it.
    static const QStringList preparationTasks{QStringLiteral("storage"), QStringLiteral("recovery"),
                                              QStringLiteral("apps"), QStringLiteral("limitations")};
    if (std::optional<Step> step = firstUnheld(input, preparationTasks))
        return *step;
    if (std::optional<Step> step = pathStep(input))
        return *step;
    return finishingStep(input);
}

} // namespace corbelan
