#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

struct CatalogModelSupport;
struct CompatibilityAssessment;
struct CompatibilityRecord;
struct OfficialPath;
struct PatcherRecord;
struct PatcherRelease;

// The sentences of the evidence page, made from the engine's words. Every word is compared
// exactly; a word no table knows gets the table's fallback, never an error. Dates of the
// knowledge package are shown through DateText::medium, except the review date.
namespace EvidenceWording {

// The "Apple" row: Apple's standing for the target, with the newest macOS the catalog gives
// this Mac when Apple's verdict is a plain yes or no. Needs the assessment's compatibility
// record; empty without one.
[[nodiscard]] QString appleValue(const CompatibilityAssessment &assessment);

// "Stable 2.0.2, Oct 1, 2024"; any channel but "stable" is "Prerelease".
[[nodiscard]] QString patcherReleaseText(const PatcherRelease &release);
// The "OpenCore Legacy Patcher" row.
[[nodiscard]] QString patcherValue(const PatcherRecord &record);

// The "Security updates" row; none unless Apple supports the target and Apple's security
// listing names both the last release and its date.
[[nodiscard]] std::optional<QString> securityValue(const CompatibilityRecord &record);

// "MacBook Pro → macOS Sequoia", or only the Mac's name without a target release; a long name
// is shortened.
[[nodiscard]] QString subtitle(const QString &displayName, const CompatibilityAssessment &assessment);

// "BLOCKER", "REQUIRED", "CHECK" and, for any other severity, "LIMITATION".
[[nodiscard]] QString severityBadge(const QString &severity);

// The technical details' rows.
[[nodiscard]] QString engineStatus(const CompatibilityAssessment &assessment);
[[nodiscard]] QString scopeValue(const QString &assessmentScope);
// A hand-entered model is "reported" to the engine, but nothing on this Mac reported it.
[[nodiscard]] QString identityValue(const QString &identityStatus, bool manual);
[[nodiscard]] QString installedMacOSValue(const QString &currentOSStatus);
[[nodiscard]] QString catalogModel(const CatalogModelSupport &support);
[[nodiscard]] QString firstSupportedMacOS(const CatalogModelSupport &support);

// "macOS Big Sur, macOS Monterey": the releases Apple supports for this Mac, in order.
[[nodiscard]] QString officialPaths(const QList<OfficialPath> &paths);

// "Knowledge 2026.02 · reviewed 2026-02-14", the review date as stored.
[[nodiscard]] QString knowledgeRevision(const CompatibilityAssessment &assessment);

} // namespace EvidenceWording

} // namespace corbelan
