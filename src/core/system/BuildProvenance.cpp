/*
 * Judges a bundle by its signature and words the result for display. An absent signature stands
 * for a development build throughout.
 */
#include "system/BuildProvenance.h"

namespace corbelan {

BuildProvenance BuildProvenance::signedWith(QString team, bool notarized)
{
    return {DeveloperIDSignature{std::move(team), notarized}};
}

BuildProvenance BuildProvenance::current(const QString &bundlePath, bool debugCompile,
                                         const CodeSignatureChecking &signatures)
{
    if (debugCompile)
        return development();
    std::optional<DeveloperIDSignature> signature = signatures.developerIDSignature(bundlePath);
    // A signature without a team counts as none, so current() never returns an empty team.
    // signedWith() makes no such test.
    if (!signature || signature->team.isEmpty())
        return development();
    return {std::move(signature)};
}

QString BuildProvenance::aboutLine() const
{
    if (!developerID)
        return QStringLiteral("Development build — not for distribution");
    if (developerID->notarized)
        return QStringLiteral("Developer ID build, notarized by Apple");
    return QStringLiteral("Developer ID build");
}

} // namespace corbelan
