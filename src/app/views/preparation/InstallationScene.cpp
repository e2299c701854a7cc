#include "views/preparation/InstallationScene.h"

#include "models/PreflightModel.h"
#include "views/common/TargetTitle.h"

#include <algorithm>

namespace corbelan {

std::optional<LocalInstaller> hostInstallerOf(const PreparationInputs &inputs)
{
    const std::optional<double> major = inputs.assessment.targetMajor;
    for (const LocalInstaller &installer : inputs.installers) {
        if (installer.major() == major)
            return installer;
    }
    return std::nullopt;
}

std::optional<LocalInstaller> InstallationScene::hostInstaller() const
{
    return hostInstallerOf(state.inputs());
}

int compareVersions(const QString &left, const QString &right)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (left[i].isDigit() && right[j].isDigit()) {
            qsizetype endLeft = i;
            qsizetype endRight = j;
            while (endLeft < left.size() && left[endLeft].isDigit())
                ++endLeft;
            while (endRight < right.size() && right[endRight].isDigit())
                ++endRight;
            // Compare runs by value without converting: strip leading zeros, then length, then text.
            QStringView a = QStringView(left).mid(i, endLeft - i);
            QStringView b = QStringView(right).mid(j, endRight - j);
            while (a.size() > 1 && a.front() == QLatin1Char('0'))
                a = a.mid(1);
            while (b.size() > 1 && b.front() == QLatin1Char('0'))
                b = b.mid(1);
            if (a.size() != b.size())
                return a.size() < b.size() ? -1 : 1;
            if (const int order = a.compare(b); order != 0)
                return order < 0 ? -1 : 1;
            i = endLeft;
            j = endRight;
            continue;
        }
        if (left[i] != right[j])
            return left[i] < right[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < left.size())
        return 1;
    return j < right.size() ? -1 : 0;
}

QList<AppleFullInstaller> InstallationScene::appleChoices(std::optional<double> major) const
{
    QList<AppleFullInstaller> choices;
    for (const AppleFullInstaller &installer : state.inputs().appleInstallers.value_or(QList<AppleFullInstaller>{})) {
        if (installer.major() == major)
            choices << installer;
    }
    std::stable_sort(choices.begin(), choices.end(), [](const AppleFullInstaller &a, const AppleFullInstaller &b) {
        return compareVersions(a.version, b.version) > 0;
    });
    return choices;
}

std::optional<RecoveryUSBSummary> InstallationScene::installationSummary() const
{
    const std::optional<RecoveryUSBReport> drive = state.installationDrive();
    if (!drive)
        return std::nullopt;
    RecoveryUSBSummary::Context context;
    context.targetName = chosenTarget(assessment());
    context.needsOpenCore = state.needsOpenCore();
    context.modelId = assessment().modelId;
    if (const std::optional<PatcherDownloadOffer> offer = state.reviewedOffer())
        context.requiredPatcherVersion = offer->version;
    context.patcherAvailable = state.inputs().hasSavedPackage;
    context.destinations = state.inputs().usbDestinations;
    return RecoveryUSBSummary::make(*drive, context);
}

} // namespace corbelan
