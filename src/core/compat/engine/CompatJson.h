#pragma once

#include <QJsonObject>

namespace corbelan {

class JsonReader;
struct AppleRecord;
struct CatalogModelSupport;
struct CompatibilityAssessment;
struct CompatibilityFinding;
struct CompatibilityRecord;
struct InstallationEvidence;
struct InstallationReport;
struct MacModel;
struct MacOSOption;
struct OfficialPath;
struct PatcherRecord;
struct PatcherRelease;
struct Release;
struct ReviewedPatcherRelease;
struct SecurityUpdateStatus;
struct SourceConflict;
struct SourceReference;
struct TargetSuggestion;

// JSON forms of the compatibility engine's records. Keys are the field names. Decoding is
// strict: a required field that is missing, null or of another JSON type anywhere in a record
// (nested records and list elements included) throws JsonDecodeError naming the key path, so
// nothing partial is ever kept. Optional fields may be missing or null; unknown keys are
// ignored. Encoding writes every required field and every list (empty as []), and leaves absent
// optional fields out: no null is ever written. Texts are kept as they come, unvalidated.
//
// The JsonReader forms decode a record that sits inside a larger document, so errors carry
// the whole path ("compatibility.oclp.findings[2].id").

[[nodiscard]] QJsonObject toJson(const CompatibilityAssessment &assessment);
[[nodiscard]] CompatibilityAssessment compatibilityAssessmentFromJson(const QJsonObject &object);
[[nodiscard]] CompatibilityAssessment compatibilityAssessmentFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const CatalogModelSupport &support);
[[nodiscard]] CatalogModelSupport catalogModelSupportFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const OfficialPath &path);
[[nodiscard]] OfficialPath officialPathFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const MacOSOption &option);
[[nodiscard]] MacOSOption macOSOptionFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const SourceReference &source);
[[nodiscard]] SourceReference sourceReferenceFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const InstallationEvidence &evidence);
[[nodiscard]] InstallationEvidence installationEvidenceFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const InstallationReport &report);
[[nodiscard]] InstallationReport installationReportFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const MacModel &model);
[[nodiscard]] MacModel macModelFromJson(const QJsonObject &object);
[[nodiscard]] MacModel macModelFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const Release &release);
[[nodiscard]] Release releaseFromJson(const QJsonObject &object);
[[nodiscard]] Release releaseFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const ReviewedPatcherRelease &release);
[[nodiscard]] ReviewedPatcherRelease reviewedPatcherReleaseFromJson(const QJsonObject &object);
[[nodiscard]] ReviewedPatcherRelease reviewedPatcherReleaseFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const CompatibilityRecord &record);
[[nodiscard]] CompatibilityRecord compatibilityRecordFromJson(const QJsonObject &object);
[[nodiscard]] CompatibilityRecord compatibilityRecordFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const AppleRecord &record);
[[nodiscard]] AppleRecord appleRecordFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const SecurityUpdateStatus &status);
[[nodiscard]] SecurityUpdateStatus securityUpdateStatusFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const PatcherRecord &record);
[[nodiscard]] PatcherRecord patcherRecordFromJson(const QJsonObject &object);
[[nodiscard]] PatcherRecord patcherRecordFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const PatcherRelease &release);
[[nodiscard]] PatcherRelease patcherReleaseFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const CompatibilityFinding &finding);
[[nodiscard]] CompatibilityFinding compatibilityFindingFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const SourceConflict &conflict);
[[nodiscard]] SourceConflict sourceConflictFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const TargetSuggestion &suggestion);
[[nodiscard]] TargetSuggestion targetSuggestionFromJson(const QJsonObject &object);

} // namespace corbelan
