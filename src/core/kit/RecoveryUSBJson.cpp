/*
 * Converts a drive's inspection report and its OpenCore build record to JSON objects and back. One
 * table pairs a JSON key with a report member for the evidence values that must be present, and
 * both directions loop over it, so writer and reader can't drift apart on those. The partition map
 * stands outside the table because it may be missing from stored data. Nested records go through
 * their own converters, and absent optionals leave no key behind, so a written report reads back
 * with the same values absent.
 */
#include "kit/RecoveryUSBJson.h"

#include "foundation/JsonCoding.h"
#include "kit/KitJson.h"
#include "kit/RecoveryUSBReport.h"
#include "system/StorageInventoryJson.h"

namespace corbelan {
namespace {

// The nine evidence fields, in the report's order.
struct EvidenceField
{
    // Plain Latin-1 text, turned into a QString at each use because QStringLiteral accepts
    // literals only.
    const char *key;
    USBEvidence RecoveryUSBReport::*field;
};

// An entry here is a required key for the reader: adding one makes stored reports without that key
// fail to decode. A value that older data may lack belongs outside the table, handled as
// partitionMap is.
constexpr EvidenceField kEvidenceFields[] = {
    {"gptLayout", &RecoveryUSBReport::gptLayout},           {"efiPartition", &RecoveryUSBReport::efiPartition},
    {"openCoreFiles", &RecoveryUSBReport::openCoreFiles},   {"installerFiles", &RecoveryUSBReport::installerFiles},
    {"offlineKit", &RecoveryUSBReport::offlineKit},         {"kitChecksums", &RecoveryUSBReport::kitChecksums},
    {"patcherPackage", &RecoveryUSBReport::patcherPackage}, {"patcherIntegrity", &RecoveryUSBReport::patcherIntegrity},
    {"tessaryApp", &RecoveryUSBReport::tessaryApp},
};

} // namespace

QJsonObject toJson(const OpenCoreBuildInfo &build)
{
    return JsonWriter()
        .setOptional(QStringLiteral("model"), build.model)
        .setOptional(QStringLiteral("version"), build.version)
        .object();
}

OpenCoreBuildInfo openCoreBuildInfoFromJson(const JsonReader &reader)
{
    // The values are matched by position, and both are optional texts, so swapping them would
    // still compile and exchange model and version.
    return {reader.optionalString(QStringLiteral("model")), reader.optionalString(QStringLiteral("version"))};
}

QJsonObject toJson(const RecoveryUSBReport &report)
{
    JsonWriter writer;
    writer.set(QStringLiteral("id"), report.id)
        .set(QStringLiteral("name"), report.name)
        .setOptional(QStringLiteral("sizeBytes"), report.sizeBytes)
        .setOptional(QStringLiteral("connection"), report.connection)
        .setOptional(QStringLiteral("protectedReason"), report.protectedReason);
    for (const EvidenceField &evidence : kEvidenceFields)
        writer.setEnum(QString::fromLatin1(evidence.key), report.*evidence.field, usbEvidenceTable());
    // Unknown is expressed by leaving the key out; the reader turns a missing key back into
    // Unknown, so nothing is lost.
    if (report.partitionMap != USBEvidence::Unknown)
        writer.setEnum(QStringLiteral("partitionMap"), report.partitionMap, usbEvidenceTable());
    writer.setOptional(QStringLiteral("installerName"), report.installerName);
    // An empty list is still written, because it says that the folders were looked at and none was
    // found, while an absent list says they could not be looked at.
    if (report.kits)
        writer.setList(QStringLiteral("kits"), *report.kits,
                       [](const RecoveryKitFolderReport &kit) { return toJson(kit); });
    writer.setOptional(QStringLiteral("efiMounted"), report.efiMounted);
    if (report.observationIdentity)
        writer.set(QStringLiteral("observationIdentity"), toJson(*report.observationIdentity));
    if (report.openCoreBuild)
        writer.set(QStringLiteral("openCoreBuild"), toJson(*report.openCoreBuild));
    return writer.object();
}

RecoveryUSBReport recoveryUSBReportFromJson(const QJsonObject &object)
{
    const JsonReader reader(object);
    RecoveryUSBReport report;
    report.id = reader.string(QStringLiteral("id"));
    report.name = reader.string(QStringLiteral("name"));
    report.sizeBytes = reader.optionalInteger(QStringLiteral("sizeBytes"));
    report.connection = reader.optionalString(QStringLiteral("connection"));
    report.protectedReason = reader.optionalString(QStringLiteral("protectedReason"));
    for (const EvidenceField &evidence : kEvidenceFields)
        report.*evidence.field = reader.enumeration(QString::fromLatin1(evidence.key), usbEvidenceTable());
    // Readings made before the partition map was recorded have none.
    report.partitionMap =
        reader.optionalEnumeration(QStringLiteral("partitionMap"), usbEvidenceTable()).value_or(USBEvidence::Unknown);
    report.installerName = reader.optionalString(QStringLiteral("installerName"));
    report.kits = reader.optionalList(
        QStringLiteral("kits"), [](const JsonReader &kit) { return recoveryKitFolderReportFromJson(kit.object()); });
    report.efiMounted = reader.optionalBoolean(QStringLiteral("efiMounted"));
    if (const auto identity = reader.optionalNested(QStringLiteral("observationIdentity")))
        report.observationIdentity = usbObservationIdentityFromJson(*identity);
    if (const auto build = reader.optionalNested(QStringLiteral("openCoreBuild")))
        report.openCoreBuild = openCoreBuildInfoFromJson(*build);
    return report;
}

} // namespace corbelan
