/*
 * Converts planner records to and from JSON, naming a field's key once in the writer and once in
 * the reader. Writers build a QJsonObject through JsonWriter; the private ones serve the records
 * nested in UpgradePlan. Nested records are decoded from a JsonReader that their parent hands
 * down, while public functions given a QJsonObject first wrap it in a root reader. Values are not
 * checked against one another or against a supported schema version, so callers get what the
 * document said. A new field has to be added to the struct and to both of its functions under the
 * same key.
 */
#include "PlanJson.h"

#include "InstallationGuideSnapshot.h"
#include "PlannerContext.h"
#include "PlannerEnvironment.h"
#include "PlannerProgress.h"
#include "UpgradePlan.h"
#include "compat/engine/CompatJson.h"
#include "foundation/JsonCoding.h"
#include "system/PreparationFindingsJson.h"

#include <QJsonArray>

namespace corbelan {
namespace {

// Keeps the list's order. An empty list becomes an empty array rather than a missing key, because
// the reading side requires the key.
QJsonArray sourcesJson(const QList<SourceReference> &sources)
{
    QJsonArray array;
    for (const SourceReference &source : sources)
        array.append(toJson(source));
    return array;
}

// Takes the reader of the record that owns the list, not one for the list itself, since the key is
// fixed here.
QList<SourceReference> sourcesFrom(const JsonReader &reader)
{
    return reader.list(QStringLiteral("sources"), [](const JsonReader &item) { return sourceReferenceFromJson(item); });
}

QJsonObject toJson(const DetectedPreparationRow &row)
{
    return JsonWriter()
        .set(QStringLiteral("id"), row.id)
        .set(QStringLiteral("title"), row.title)
        .set(QStringLiteral("status"), row.status)
        .set(QStringLiteral("message"), row.message)
        .set(QStringLiteral("note"), row.note)
        .set(QStringLiteral("comparison"), row.comparison)
        .set(QStringLiteral("sources"), sourcesJson(row.sources))
        .object();
}

// Fills the aggregate by position, so the order must follow the struct's declaration. The first
// six values are all QString: swapping title and status would still compile and put both texts in
// the wrong fields. Braces evaluate left to right, so when both id and note are missing the error
// is about id.
DetectedPreparationRow detectedPreparationRowFrom(const JsonReader &reader)
{
    return {reader.string(QStringLiteral("id")),
            reader.string(QStringLiteral("title")),
            reader.string(QStringLiteral("status")),
            reader.string(QStringLiteral("message")),
            reader.string(QStringLiteral("note")),
            reader.string(QStringLiteral("comparison")),
            sourcesFrom(reader)};
}

// The rows go through a lambda because toJson is overloaded and its bare name would not say which
// function is meant.
QJsonObject toJson(const DetectedPreparation &preparation)
{
    return JsonWriter()
        .set(QStringLiteral("local"), preparation.local)
        .setOptional(QStringLiteral("checkedAt"), preparation.checkedAt)
        .setList(QStringLiteral("rows"), preparation.rows,
                 [](const DetectedPreparationRow &row) { return toJson(row); })
        .object();
}

// One malformed row throws and so rejects the whole record; rows are not skipped.
DetectedPreparation detectedPreparationFrom(const JsonReader &reader)
{
    return {reader.boolean(QStringLiteral("local")), reader.optionalString(QStringLiteral("checkedAt")),
            reader.list(QStringLiteral("rows"), detectedPreparationRowFrom)};
}

QJsonObject toJson(const UnsupportedAcknowledgment &acknowledgment)
{
    return JsonWriter()
        .set(QStringLiteral("required"), acknowledgment.required)
        .set(QStringLiteral("acknowledged"), acknowledgment.acknowledged)
        .set(QStringLiteral("text"), acknowledgment.text)
        .object();
}

// The two booleans are told apart by position alone. Exchanged, a plan with required true and
// acknowledged false would decode as already acknowledged and not required.
UnsupportedAcknowledgment unsupportedAcknowledgmentFrom(const JsonReader &reader)
{
    return {reader.boolean(QStringLiteral("required")), reader.boolean(QStringLiteral("acknowledged")),
            reader.string(QStringLiteral("text"))};
}

QJsonObject toJson(const ReadinessAssessment &readiness)
{
    return JsonWriter()
        .set(QStringLiteral("grade"), readiness.grade)
        .set(QStringLiteral("headline"), readiness.headline)
        .set(QStringLiteral("reasons"), readiness.reasons)
        .set(QStringLiteral("next"), readiness.next)
        .object();
}

// The grade is read as plain text rather than through an enumeration table, so an unfamiliar word
// is kept instead of throwing. reasons and next share a type, and only their order keeps them
// apart.
ReadinessAssessment readinessAssessmentFrom(const JsonReader &reader)
{
    return {reader.string(QStringLiteral("grade")), reader.string(QStringLiteral("headline")),
            reader.stringList(QStringLiteral("reasons")), reader.stringList(QStringLiteral("next"))};
}

QJsonObject toJson(const PreparationTask &task)
{
    return JsonWriter()
        .set(QStringLiteral("id"), task.id)
        .set(QStringLiteral("title"), task.title)
        .set(QStringLiteral("explanation"), task.explanation)
        .set(QStringLiteral("confirmed"), task.confirmed)
        .set(QStringLiteral("sources"), sourcesJson(task.sources))
        .object();
}

// Keeps the confirmed flag as the document gives it; it is not compared with the entry for the
// same id in PlannerProgress::checks.
PreparationTask preparationTaskFrom(const JsonReader &reader)
{
    return {reader.string(QStringLiteral("id")), reader.string(QStringLiteral("title")),
            reader.string(QStringLiteral("explanation")), reader.boolean(QStringLiteral("confirmed")),
            sourcesFrom(reader)};
}

QJsonObject toJson(const TroubleshootingAdvice &advice)
{
    return JsonWriter()
        .set(QStringLiteral("id"), advice.id)
        .set(QStringLiteral("title"), advice.title)
        .set(QStringLiteral("actions"), advice.actions)
        .set(QStringLiteral("context"), advice.context)
        .set(QStringLiteral("specificity"), advice.specificity)
        .set(QStringLiteral("sources"), sourcesJson(advice.sources))
        .object();
}

// An empty actions array decodes to an empty list, but a missing one throws.
TroubleshootingAdvice troubleshootingAdviceFrom(const JsonReader &reader)
{
    return {reader.string(QStringLiteral("id")),          reader.string(QStringLiteral("title")),
            reader.stringList(QStringLiteral("actions")), reader.string(QStringLiteral("context")),
            reader.string(QStringLiteral("specificity")), sourcesFrom(reader)};
}

// Serves both the public snapshot function and the environment decoder, whose nested reader lets
// an error name the path through installationGuide. efi and openCore share a type and a table, so
// here too the order must match the struct.
InstallationGuideSnapshot snapshotFrom(const JsonReader &reader)
{
    return {reader.boolean(QStringLiteral("installer")), reader.enumeration(QStringLiteral("efi"), usbEvidenceTable()),
            reader.enumeration(QStringLiteral("openCore"), usbEvidenceTable()),
            reader.boolean(QStringLiteral("package"))};
}

} // namespace

// Accepts any integer as schemaVersion; deciding whether that version is usable is left to the
// caller.
PlannerProgress plannerProgressFromJson(const JsonReader &reader)
{
    PlannerProgress progress;
    progress.schemaVersion = reader.integer(QStringLiteral("schemaVersion"));
    progress.deviceRole = reader.enumeration(QStringLiteral("deviceRole"), macUseTable());
    // The keys are task ids, not fixed names, so the loop takes whatever the object holds. With
    // {"a": true, "b": false} it stores two entries, keeping the false one as an explicit answer;
    // a value such as "yes" throws.
    const JsonReader checks = reader.nested(QStringLiteral("checks"));
    for (const QString &task : checks.object().keys())
        progress.checks.insert(task, checks.boolean(task));
    progress.unsupportedAcknowledged =
        reader.optionalBoolean(QStringLiteral("unsupportedAcknowledged")).value_or(false);
    progress.reviewRequired = reader.optionalBoolean(QStringLiteral("reviewRequired")).value_or(false);
    return progress;
}

// An absent key stays absent instead of becoming an empty string, so a context without a stable
// scenario can still be recognised.
PlannerContext plannerContextFromJson(const JsonReader &reader)
{
    return {reader.optionalString(QStringLiteral("key")), reader.string(QStringLiteral("revision"))};
}

QJsonObject toJson(const PlannerProgress &progress)
{
    // With no answers this stays an empty object, which still has to be written: the reader
    // requires checks and would throw without it.
    QJsonObject checks;
    for (auto it = progress.checks.cbegin(); it != progress.checks.cend(); ++it)
        checks.insert(it.key(), it.value());
    return JsonWriter()
        .set(QStringLiteral("schemaVersion"), progress.schemaVersion)
        .setEnum(QStringLiteral("deviceRole"), progress.deviceRole, macUseTable())
        .set(QStringLiteral("checks"), checks)
        .set(QStringLiteral("unsupportedAcknowledged"), progress.unsupportedAcknowledged)
        .set(QStringLiteral("reviewRequired"), progress.reviewRequired)
        .object();
}

// Errors from here have key paths that begin at this object; upgradePlanFromJson uses the reader
// overload to keep the path from the plan down.
PlannerProgress plannerProgressFromJson(const QJsonObject &object)
{
    return plannerProgressFromJson(JsonReader(object));
}

QJsonObject toJson(const PlannerContext &context)
{
    return JsonWriter()
        .setOptional(QStringLiteral("key"), context.key)
        .set(QStringLiteral("revision"), context.revision)
        .object();
}

PlannerContext plannerContextFromJson(const QJsonObject &object)
{
    return plannerContextFromJson(JsonReader(object));
}

QJsonObject toJson(const PlannerEnvironment &environment)
{
    JsonWriter writer;
    writer.set(QStringLiteral("mode"), environment.mode)
        .setOptional(QStringLiteral("osVersion"), environment.osVersion)
        .setOptional(QStringLiteral("osBuild"), environment.osBuild)
        .set(QStringLiteral("graphics"), environment.graphics)
        .setOptional(QStringLiteral("generatedAt"), environment.generatedAt);
    // An absent value leaves its key out entirely, and the decoder turns the missing key back into
    // an empty optional.
    if (environment.installationGuide)
        writer.set(QStringLiteral("installationGuide"), toJson(*environment.installationGuide));
    if (environment.findings)
        writer.set(QStringLiteral("findings"), toJson(*environment.findings));
    return writer.object();
}

PlannerEnvironment plannerEnvironmentFromJson(const QJsonObject &object)
{
    const JsonReader reader(object);
    // Only five arguments are passed, so findings starts absent and the constructor's mode test
    // has nothing to drop. Arguments in parentheses, unlike braces, have no fixed evaluation
    // order, so when several keys are bad, which one is reported may vary.
    PlannerEnvironment environment(
        reader.string(QStringLiteral("mode")), reader.optionalString(QStringLiteral("osVersion")),
        reader.optionalString(QStringLiteral("osBuild")), reader.stringList(QStringLiteral("graphics")),
        reader.optionalString(QStringLiteral("generatedAt")));
    if (const auto snapshot = reader.optionalNested(QStringLiteral("installationGuide")))
        environment.installationGuide = snapshotFrom(*snapshot);
    // Assigned after construction, which bypasses the constructor's rule: a document with mode
    // "manual" and findings keeps both.
    if (const auto findings = reader.optionalNested(QStringLiteral("findings")))
        environment.findings = preparationFindingsFromJson(*findings);
    return environment;
}

QJsonObject toJson(const UpgradePlan &plan)
{
    return JsonWriter()
        .setOptional(QStringLiteral("phase"), plan.phase)
        .set(QStringLiteral("detectedPreparation"), toJson(plan.detectedPreparation))
        .set(QStringLiteral("acknowledgment"), toJson(plan.acknowledgment))
        .set(QStringLiteral("context"), toJson(plan.context))
        .set(QStringLiteral("progress"), toJson(plan.progress))
        .set(QStringLiteral("readiness"), toJson(plan.readiness))
        .setList(QStringLiteral("checklist"), plan.checklist, [](const PreparationTask &task) { return toJson(task); })
        .setList(QStringLiteral("troubleshooting"), plan.troubleshooting,
                 [](const TroubleshootingAdvice &advice) { return toJson(advice); })
        .set(QStringLiteral("references"), sourcesJson(plan.references))
        .object();
}

UpgradePlan upgradePlanFromJson(const QJsonObject &object)
{
    const JsonReader reader(object);
    // Filled by field name, so the order of these statements decides only which error comes first.
    // A throw part way leaves the caller with no half-filled plan.
    UpgradePlan plan;
    plan.phase = reader.optionalString(QStringLiteral("phase"));
    plan.detectedPreparation = detectedPreparationFrom(reader.nested(QStringLiteral("detectedPreparation")));
    plan.acknowledgment = unsupportedAcknowledgmentFrom(reader.nested(QStringLiteral("acknowledgment")));
    plan.context = plannerContextFromJson(reader.nested(QStringLiteral("context")));
    plan.progress = plannerProgressFromJson(reader.nested(QStringLiteral("progress")));
    plan.readiness = readinessAssessmentFrom(reader.nested(QStringLiteral("readiness")));
    plan.checklist = reader.list(QStringLiteral("checklist"), preparationTaskFrom);
    plan.troubleshooting = reader.list(QStringLiteral("troubleshooting"), troubleshootingAdviceFrom);
    // Spelled out because sourcesFrom reads the key "sources", while the plan keeps this list
    // under "references".
    plan.references =
        reader.list(QStringLiteral("references"), [](const JsonReader &item) { return sourceReferenceFromJson(item); });
    return plan;
}

// Also writes the environment's installationGuide, so a key changed here changes that document too
// and must be changed in snapshotFrom.
QJsonObject toJson(const InstallationGuideSnapshot &snapshot)
{
    return JsonWriter()
        .set(QStringLiteral("installer"), snapshot.installer)
        .setEnum(QStringLiteral("efi"), snapshot.efi, usbEvidenceTable())
        .setEnum(QStringLiteral("openCore"), snapshot.openCore, usbEvidenceTable())
        .set(QStringLiteral("package"), snapshot.package)
        .object();
}

InstallationGuideSnapshot installationGuideSnapshotFromJson(const QJsonObject &object)
{
    return snapshotFrom(JsonReader(object));
}

} // namespace corbelan
