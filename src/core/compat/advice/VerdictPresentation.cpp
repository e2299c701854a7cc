/*
 * Turns a compatibility assessment into the verdict shown to the user, with its tone, headline,
 * button title and destination. presentation() first deals with a Mac or an installed macOS that
 * isn't established, and only then reads the status, so no route is promised on doubtful facts.
 * Verdicts and key findings share one scope test, isScoped(). The other functions give the tone of
 * a single macOS option and list the values of the enumerations.
 */
#include "VerdictPresentation.h"

#include "compat/engine/CompatibilityAssessment.h"

namespace corbelan {

namespace {

bool isScoped(const CompatibilityAssessment &assessment)
{
    return assessment.assessmentScope == QLatin1String("reported-hardware");
}

// Call only for a scoped assessment, as presentation() does: the last field is a fixed true here.
// Installed needs both majors, so if either is missing the verdict stays at Supported.
VerdictPresentation officialPresentation(const CompatibilityAssessment &assessment)
{
    // Majors compare numerically, so an installed 14 matches a target of 14.0.
    if (assessment.currentOs && assessment.targetMajor && *assessment.currentOs == *assessment.targetMajor) {
        return {VerdictKind::Installed,
                Tone::Positive,
                QStringLiteral(u"Supported by Apple · Installed"),
                QStringLiteral("Back Up and Prepare"),
                NextDestination::Preparation,
                true};
    }
    return {VerdictKind::Supported,
            Tone::Positive,
            QStringLiteral("Supported by Apple"),
            QStringLiteral("Plan This Upgrade"),
            NextDestination::Preparation,
            true};
}

VerdictPresentation experimentalPresentation(const CompatibilityAssessment &assessment)
{
    // An absent route gets the general OpenCore wording, just as "oclp-stable" does.
    const bool prereleaseOnly = assessment.route && *assessment.route == QLatin1String("oclp-prerelease");
    return {VerdictKind::Experimental,
            Tone::Caution,
            prereleaseOnly ? QStringLiteral(u"Not supported by Apple · OCLP prerelease only")
                           : QStringLiteral(u"Not supported by Apple · OpenCore Legacy Patcher"),
            QStringLiteral("Review Risks and Prepare"),
            NextDestination::Preparation,
            true};
}

// Unlike the official and experimental verdicts, this one is also reached without scope, so the
// last field is computed.
VerdictPresentation downgradePresentation(const CompatibilityAssessment &assessment)
{
    return {VerdictKind::Downgrade,
            Tone::Caution,
            assessment.requiresOpenCore() ? QStringLiteral(u"Earlier version · Requires OpenCore Legacy Patcher")
                                          : QStringLiteral(u"Earlier version · Needs a recovery plan"),
            QStringLiteral("Plan the Downgrade"),
            NextDestination::Preparation,
            isScoped(assessment)};
}

} // namespace

// The first matching check wins, from identity through installed system to status. A "blocked"
// assessment with a conflicting identity therefore yields IdentityConflict, not Blocked.
VerdictPresentation presentation(const CompatibilityAssessment &assessment)
{
    const bool scoped = isScoped(assessment);
    const QString &status = assessment.status;

    if (assessment.identityStatus == QLatin1String("conflicting")) {
        return {VerdictKind::IdentityConflict,
                Tone::Caution,
                QStringLiteral("Confirm which Mac this is"),
                QStringLiteral(u"Confirm Mac Details…"),
                NextDestination::ConfirmDetails,
                false};
    }
    if (assessment.assessmentScope == QLatin1String("unavailable")
        || assessment.identityStatus == QLatin1String("unavailable")) {
        // The engine marks the identity unavailable when no model identifier was read at all;
        // that Mac may well be in the catalog.
        const bool unread = assessment.identityStatus == QLatin1String("unavailable");
        // If both conditions hold, the unread wording wins, because `unread` looks at the identity
        // alone.
        return {VerdictKind::UnknownModel,
                Tone::Neutral,
                unread ? QStringLiteral("Mac model unknown") : QStringLiteral(u"Mac not in Tessary’s catalog"),
                QStringLiteral(u"Enter Model Details…"),
                NextDestination::ConfirmDetails,
                false};
    }
    // Any word other than "known" stops here, whatever the status, so even "blocked" waits for the
    // installed version to be confirmed.
    if (assessment.currentOSStatus != QLatin1String("known")) {
        return {VerdictKind::NeedsOSConfirmation,
                Tone::Caution,
                QStringLiteral("Installed macOS needs confirmation"),
                QStringLiteral(u"Confirm Mac Details…"),
                NextDestination::ConfirmDetails,
                false};
    }
    // Without scope, "official" and "experimental" match nothing below either and end as
    // Insufficient, so Apple support isn't claimed for hardware outside the reported scope.
    if (status == QLatin1String("official") && scoped)
        return officialPresentation(assessment);
    if (status == QLatin1String("experimental") && scoped)
        return experimentalPresentation(assessment);
    // Shown with or without scope; the last field passes on which it was.
    if (status == QLatin1String("blocked")) {
        return {
            VerdictKind::Blocked,      Tone::Critical, QStringLiteral("No supported route"), QStringLiteral("See Why"),
            NextDestination::Evidence, scoped};
    }
    if (status == QLatin1String("downgrade"))
        return downgradePresentation(assessment);
    // Also catches status words that no rule above knows.
    return {VerdictKind::Insufficient,         Tone::Neutral,
            QStringLiteral("Not established"), QStringLiteral(u"See What’s Missing"),
            NextDestination::Evidence,         false};
}

// Keeps the order of the OCLP findings and leaves out those of severity "check". The test for
// `compatibility` has to precede the loop, which dereferences it.
QList<CompatibilityFinding> keyFindings(const CompatibilityAssessment &assessment)
{
    if (!isScoped(assessment) || !assessment.compatibility)
        return {};
    QList<CompatibilityFinding> findings;
    for (const CompatibilityFinding &finding : assessment.compatibility->oclp.findings) {
        if (finding.severity != QLatin1String("check"))
            findings.append(finding);
    }
    return findings;
}

// Goes by the route alone. An unknown route stays neutral, so a new one reads neither as supported
// nor as impossible until it is added here.
Tone tone(const MacOSOption &option)
{
    if (option.route == QLatin1String("apple"))
        return Tone::Positive;
    if (option.route == QLatin1String("oclp-stable") || option.route == QLatin1String("oclp-prerelease"))
        return Tone::Caution;
    if (option.route == QLatin1String("none"))
        return Tone::Critical;
    return Tone::Neutral;
}

// Follows the entries of verdictKindTable(), so a kind without a row there is missing here too.
QList<VerdictKind> allVerdictKinds()
{
    QList<VerdictKind> kinds;
    for (const auto &entry : verdictKindTable().entries())
        kinds.append(entry.first);
    return kinds;
}

// Built on the first call and kept, so the reference stays valid afterwards. A new destination
// needs its own row.
const EnumTable<NextDestination> &nextDestinationTable()
{
    static const EnumTable<NextDestination> table{
        {NextDestination::Preparation, "preparation"},
        {NextDestination::Evidence, "evidence"},
        {NextDestination::ConfirmDetails, "confirmDetails"},
    };
    return table;
}

} // namespace corbelan
