/*
 * Answers questions about a decoded assessment from its fields alone, changing nothing; the
 * patcher package check builds on the OpenCore check.
 */
#include "CompatibilityAssessment.h"

#include <algorithm>

namespace corbelan {

bool CompatibilityAssessment::requiresOpenCore() const
{
    if (assessmentScope != QLatin1String("reported-hardware"))
        return false;
    if (status != QLatin1String("experimental") && status != QLatin1String("downgrade"))
        return false;
    // The route is tested for presence before it is dereferenced, and an absent one counts as no
    // patcher route.
    return route && (*route == QLatin1String("oclp-stable") || *route == QLatin1String("oclp-prerelease"));
}

bool CompatibilityAssessment::patcherPackageUnreviewed() const
{
    return requiresOpenCore() && compatibility && compatibility->oclp.release && !compatibility->oclp.download;
}

bool CompatibilityAssessment::isDowngrade() const
{
    // Strictly older only: installed 15 with target 14 is true, 15 with 15 false.
    return currentOs && targetMajor && *currentOs > *targetMajor;
}

QList<SourceReference> CompatibilityAssessment::resolvedSources(const QStringList &ids) const
{
    QList<SourceReference> resolved;
    for (const QString &id : ids) {
        const auto found = std::find_if(sources.cbegin(), sources.cend(),
                                        [&id](const SourceReference &source) { return source.id == id; });
        if (found != sources.cend())
            resolved.append(*found);
    }
    return resolved;
}

} // namespace corbelan
