/*
 * Maps a readiness grade to the tone and wording it is shown with, and cuts a plan's reasons down
 * to the risks by counting its open checklist tasks.
 */
#include "ReadinessPresentation.h"

#include "compat/plan/UpgradePlan.h"

#include <algorithm>

namespace corbelan {

ReadinessPresentation presentation(const ReadinessAssessment &readiness)
{
    if (readiness.grade == QLatin1String("official")) {
        return {Tone::Info, QStringLiteral("Keep in mind"),
                QStringLiteral("Preparation confirmed by you; review Apple guidance")};
    }
    if (readiness.grade == QLatin1String("verify")) {
        return {Tone::Caution, QStringLiteral("Keep in mind"),
                QStringLiteral("Experimental; verification still required")};
    }
    if (readiness.grade == QLatin1String("hold"))
        return {Tone::Caution, QStringLiteral("Still needs attention"), QStringLiteral("On hold")};
    return {Tone::Critical, QStringLiteral(u"Why Tessary stops here"), QStringLiteral("Stopped")};
}

QStringList riskReasons(const UpgradePlan &plan)
{
    const QStringList &reasons = plan.readiness.reasons;
    if (plan.progress.reviewRequired || plan.readiness.grade != QLatin1String("hold"))
        return reasons;
    // Reasons are dropped by position, not by matching them to tasks: with 2 unconfirmed tasks,
    // the usage question and 5 reasons, mid(3) keeps the last 2.
    qsizetype leading = std::count_if(plan.checklist.cbegin(), plan.checklist.cend(),
                                      [](const PreparationTask &task) { return !task.confirmed; });
    // The usage question is recognised by its opening words. If that wording changes elsewhere,
    // change it here too, or the question stays among the risks.
    const bool asksUse = std::any_of(reasons.cbegin(), reasons.cend(), [](const QString &reason) {
        return reason.startsWith(QLatin1String("Say whether you rely on this Mac"));
    });
    if (asksUse)
        ++leading;
    if (leading >= reasons.size())
        return {};
    return reasons.mid(leading);
}

} // namespace corbelan
