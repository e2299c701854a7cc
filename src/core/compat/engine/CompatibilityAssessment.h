#pragma once

#include "CompatibilityRecord.h"
#include "InstallationEvidence.h"
#include "MacOSOption.h"
#include "Release.h"
#include "SourceReference.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// The catalog's support facts for the assessed model.
struct CatalogModelSupport
{
    QString modelId;
    QString modelName;
    // The newest release Apple supports for the model.
    std::optional<Release> officialCeiling;
    // The first macOS version that supports the model, as version text.
    std::optional<QString> minimumVersion;
    // Not interpreted.
    QString minimumStatus;
    // Not interpreted.
    QList<Release> unverifiedReleases;
    QList<SourceReference> sources;

    bool operator==(const CatalogModelSupport &) const = default;
};

// One release Apple supports for the model.
struct OfficialPath
{
    double major = 0;
    QString name;
    QString supportLevel;
    std::optional<QString> minimumVersion;
    bool installerRequirementsVerified = false;

    bool operator==(const OfficialPath &) const = default;
};

// The engine's verdict for one Mac and one target. Only the compatibility service makes one, by
// decoding the engine's result, and every field survives a decode and re-encode unchanged
// because the same record goes back to the engine for the plan. Texts are kept as the engine
// wrote them; readers compare them exactly and fall back to neutral wording for unknown words.
struct CompatibilityAssessment
{
    bool beyondAppleSupport = false;
    // "official", "experimental", "blocked", "downgrade", "unknown" or a word no reader knows.
    QString status;
    QString heading;
    QString summary;
    std::optional<QString> modelId;
    std::optional<QString> modelName;
    // Major of the installed macOS.
    std::optional<double> currentOs;
    QString targetName;
    std::optional<double> targetMajor;
    // "reported-hardware", "catalog-only", "unavailable" or a word no reader knows.
    QString assessmentScope;
    // "reported", "conflicting", "unavailable" or a word no reader knows.
    QString identityStatus;
    // "known", "missing", "invalid", "uncatalogued", "below-minimum" or a word no reader knows.
    QString currentOSStatus;
    std::optional<CatalogModelSupport> catalogSupport;
    QList<OfficialPath> officialPaths;
    // "apple", "oclp-stable", "oclp-prerelease" or a word no reader knows.
    std::optional<QString> route;
    std::optional<CompatibilityRecord> compatibility;
    // In the engine's order, which the screens keep.
    QList<MacOSOption> options;
    QString confidence;
    QString evidenceRationale;
    InstallationEvidence installationEvidence;
    QString nextAction;
    // Every source cited; id lists elsewhere name these.
    QList<SourceReference> sources;
    QStringList limitations;
    QString knowledgeVersion;
    QString reviewedAt;

    // The target needs OpenCore Legacy Patcher on this Mac: only for the reported hardware, an
    // experimental or downgrade verdict, and a patcher route.
    [[nodiscard]] bool requiresOpenCore() const;
    // The target needs OpenCore and a reviewed patcher release covers it, but this knowledge
    // carries no reviewed package of that release: no package can be offered, whatever the Mac.
    [[nodiscard]] bool patcherPackageUnreviewed() const;
    // The target is older than the installed macOS; false when either is unknown.
    [[nodiscard]] bool isDowngrade() const;
    // For each id in order, the first of `sources` with that id; unknown ids are skipped and an
    // id listed twice gives its source twice.
    [[nodiscard]] QList<SourceReference> resolvedSources(const QStringList &ids) const;

    bool operator==(const CompatibilityAssessment &) const = default;
};

} // namespace corbelan
