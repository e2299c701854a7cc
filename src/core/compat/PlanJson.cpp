#include "compat/PlanJson.h"

#include "compat/InstallationGuideSnapshot.h"
#include "compat/PlannerContext.h"
#include "compat/PlannerProgress.h"
#include "foundation/JsonCoding.h"

namespace corbelan {
namespace {

InstallationGuideSnapshot snapshotFrom(const JsonReader &reader)
{
    return {reader.boolean(QStringLiteral("installer")),
            reader.enumeration(QStringLiteral("efi"), usbEvidenceTable()),
            reader.enumeration(QStringLiteral("openCore"), usbEvidenceTable()),
            reader.boolean(QStringLiteral("package"))};
}

} // namespace

PlannerProgress plannerProgressFromJson(const JsonReader &reader)
{
    PlannerProgress progress;
    progress.schemaVersion = reader.integer(QStringLiteral("schemaVersion"));
    progress.deviceRole = reader.enumeration(QStringLiteral("deviceRole"), macUseTable());
    const JsonReader checks = reader.nested(QStringLiteral("checks"));
    for (const QString &task : checks.object().keys())
        progress.checks.insert(task, checks.boolean(task));
    progress.unsupportedAcknowledged
        = reader.optionalBoolean(QStringLiteral("unsupportedAcknowledged")).value_or(false);
    progress.reviewRequired
        = reader.optionalBoolean(QStringLiteral("reviewRequired")).value_or(false);
    return progress;
}

PlannerContext plannerContextFromJson(const JsonReader &reader)
{
    return {reader.optionalString(QStringLiteral("key")),
            reader.string(QStringLiteral("revision"))};
}

QJsonObject toJson(const PlannerProgress &progress)
{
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
