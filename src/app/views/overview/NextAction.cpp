#include "views/overview/NextAction.h"

#include "models/AppModel.h"

namespace corbelan {

NextAction NextAction::from(const std::optional<CompatibilityAssessment> &assessment, bool usbReady)
{
    const bool reported = assessment && assessment->assessmentScope == QLatin1String("reported-hardware");
    if (!reported)
        return {Kind::ConfirmDetails, QStringLiteral("Confirm Mac Details"), false};

    const QString &status = assessment->status;
    const bool routable = status == QLatin1String("official") || status == QLatin1String("experimental")
                          || status == QLatin1String("downgrade");
    if (!routable)
        return {Kind::ReviewCompatibility, QStringLiteral("Review Compatibility"), false};

    const bool onTarget =
        assessment->currentOs && assessment->targetMajor && *assessment->currentOs == *assessment->targetMajor;
    if (onTarget && assessment->requiresOpenCore())
        return {Kind::ReviewPostInstall, QStringLiteral("Review Post-install Steps"), usbReady};
    if (onTarget)
        return {Kind::ReviewUpdates, QStringLiteral("Review macOS Updates"), usbReady};
    if (usbReady)
        return {Kind::ContinueWithUSB, QStringLiteral("Continue with Installer USB"), true};
    return {Kind::PlanUpgrade, QStringLiteral("Plan an Upgrade"), false};
}

void NextAction::follow(AppModel &model) const
{
    switch (kind) {
    case Kind::ConfirmDetails:
        // The sheet opens under the button's own title.
        model.go(NextDestination::ConfirmDetails);
        return;
    case Kind::ReviewCompatibility:
        model.setSection(AppSection::Evidence);
        return;
    case Kind::ReviewPostInstall:
    case Kind::ReviewUpdates:
    case Kind::ContinueWithUSB:
        model.showInstallation(checkUSB);
        return;
    case Kind::PlanUpgrade:
        model.setSection(AppSection::Preparation);
        return;
    }
}

} // namespace corbelan
