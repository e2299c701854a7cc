#pragma once

#include <QJsonObject>

namespace corbelan {

class JsonReader;
struct InstallationGuideSnapshot;
struct PlannerContext;
struct PlannerEnvironment;
struct PlannerProgress;
struct UpgradePlan;

// JSON forms of the planner records. Keys are the field names; optional fields are left out when
// absent and may be missing or null on reading; keys a record does not know are ignored;
// decoding throws JsonDecodeError naming the key path when a required field is missing or has
// the wrong type, or an enumeration holds an unknown text.

// Writes all five keys. Reading requires schemaVersion, deviceRole and checks; the two flags are
// false when missing or null.
[[nodiscard]] QJsonObject toJson(const PlannerProgress &progress);
[[nodiscard]] PlannerProgress plannerProgressFromJson(const QJsonObject &object);
// The same, for an object nested in a larger document: errors name the whole key path.
[[nodiscard]] PlannerProgress plannerProgressFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const PlannerContext &context);
[[nodiscard]] PlannerContext plannerContextFromJson(const QJsonObject &object);
[[nodiscard]] PlannerContext plannerContextFromJson(const JsonReader &reader);

// `findings` is read as it comes, whatever the mode.
[[nodiscard]] QJsonObject toJson(const PlannerEnvironment &environment);
[[nodiscard]] PlannerEnvironment plannerEnvironmentFromJson(const QJsonObject &object);

// Every list is written, `phase` and `detectedPreparation.checkedAt` only when present.
[[nodiscard]] QJsonObject toJson(const UpgradePlan &plan);
[[nodiscard]] UpgradePlan upgradePlanFromJson(const QJsonObject &object);

// All four keys are written and required.
[[nodiscard]] QJsonObject toJson(const InstallationGuideSnapshot &snapshot);
[[nodiscard]] InstallationGuideSnapshot installationGuideSnapshotFromJson(const QJsonObject &object);

} // namespace corbelan
