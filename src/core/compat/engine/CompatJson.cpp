/*
 * Translates the compatibility engine's records between C++ structs and QJsonObject, with an
 * encoder built on JsonWriter and a decoder built on JsonReader for each record type. The
 * assessment pair sits at the top and calls down through the nested records to flat ones such as
 * sources and findings. The functions share no state, and a failed read leaves by exception,
 * dropping the half-filled local record. Key texts are spelled separately in encoder and decoder,
 * so a renamed or added field has to change in both or the round trip loses it.
 */
#include "CompatJson.h"

#include "CompatibilityAssessment.h"
#include "MacModel.h"
#include "ReviewedPatcherRelease.h"
#include "TargetSuggestion.h"
#include "foundation/JsonCoding.h"
#include "media/PatcherDownloadOffer.h"

#include <QJsonArray>

namespace corbelan {
namespace {

// Reads the literal as Latin-1, one byte per character, which is exact for the ASCII key names
// used here; a key with characters outside Latin-1 would come out garbled.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Gives the whole list or throws at the first element that is not a number. An empty array gives
// an empty list.
QList<double> numberList(const JsonReader &reader, const QString &name)
{
    const QJsonArray items = reader.array(name);
    QList<double> numbers;
    numbers.reserve(items.size());
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (!items.at(index).isDouble()) {
            throw JsonDecodeError(QStringLiteral("%1[%2]").arg(reader.pathOf(name)).arg(index),
                                  QStringLiteral("expected a number"));
        }
        numbers.append(items.at(index).toDouble());
    }
    return numbers;
}

// Counterpart of numberList: same order, duplicates kept, and an empty list becomes [] and not a
// missing key.
QJsonArray numberArray(const QList<double> &numbers)
{
    QJsonArray array;
    for (const double number : numbers)
        array.append(number);
    return array;
}

// For objects whose keys are data and not fixed field names. The object itself must be present,
// though it may be empty, and the QMap ends up sorted by key.
QMap<QString, QString> textMap(const JsonReader &reader, const QString &name)
{
    const JsonReader object = reader.nested(name);
    // Reading through a nested reader keeps the parent key in error paths, so a bad value under
    // "functions" is reported with both names. Each value goes through string() because
    // QJsonValue's own toString() would turn a number into empty text.
    QMap<QString, QString> map;
    for (auto it = object.object().constBegin(); it != object.object().constEnd(); ++it)
        map.insert(it.key(), object.string(it.key()));
    return map;
}

// Counterpart of textMap. An empty map gives {}, which textMap reads back as an empty map.
QJsonObject textObject(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Writes nothing for an empty optional, which the decoders' optionalNested() reads back as absent.
// The toJson overload is chosen by T when the template is instantiated, so a new record type needs
// a toJson in its own namespace.
template <typename T> void setOptionalRecord(JsonWriter &writer, const QString &name, const std::optional<T> &record)
{
    if (record)
        writer.set(name, toJson(*record));
}

// Gives setList one definite function per element type: encode<Release> names a single function,
// while the bare name toJson stands for a whole overload set.
template <typename T> QJsonObject encode(const T &record)
{
    return toJson(record);
}

} // namespace

// The chain of calls stops wherever an optional nested record comes in, because setOptionalRecord
// is a free function that takes the writer and returns nothing. QJsonObject keeps its keys sorted,
// so the order of these calls does not show in the result.
QJsonObject toJson(const CompatibilityAssessment &assessment)
{
    JsonWriter writer;
    writer.set(key("beyondAppleSupport"), assessment.beyondAppleSupport)
        .set(key("status"), assessment.status)
        .set(key("heading"), assessment.heading)
        .set(key("summary"), assessment.summary)
        .setOptional(key("modelId"), assessment.modelId)
        .setOptional(key("modelName"), assessment.modelName)
        .setOptional(key("currentOs"), assessment.currentOs)
        .set(key("targetName"), assessment.targetName)
        .setOptional(key("targetMajor"), assessment.targetMajor)
        .set(key("assessmentScope"), assessment.assessmentScope)
        .set(key("identityStatus"), assessment.identityStatus)
        .set(key("currentOSStatus"), assessment.currentOSStatus);
    // An absent record leaves no "catalogSupport" key at all; an empty object here would make the
    // decoder throw on the missing modelId.
    setOptionalRecord(writer, key("catalogSupport"), assessment.catalogSupport);
    writer.setList(key("officialPaths"), assessment.officialPaths, encode<OfficialPath>)
        .setOptional(key("route"), assessment.route);
    setOptionalRecord(writer, key("compatibility"), assessment.compatibility);
    // The installation evidence is a plain member and not an optional, so it is written even when
    // it holds only default values, and the decoder insists on finding it.
    writer.setList(key("options"), assessment.options, encode<MacOSOption>)
        .set(key("confidence"), assessment.confidence)
        .set(key("evidenceRationale"), assessment.evidenceRationale)
        .set(key("installationEvidence"), toJson(assessment.installationEvidence))
        .set(key("nextAction"), assessment.nextAction)
        .setList(key("sources"), assessment.sources, encode<SourceReference>)
        .set(key("limitations"), assessment.limitations)
        .set(key("knowledgeVersion"), assessment.knowledgeVersion)
        .set(key("reviewedAt"), assessment.reviewedAt);
    return writer.object();
}

// Treats the object as the document root, so error paths begin with this record's own keys.
CompatibilityAssessment compatibilityAssessmentFromJson(const QJsonObject &object)
{
    return compatibilityAssessmentFromJson(JsonReader(object));
}

// Fills a local record that is returned only after the last field has been read. When several
// fields are wrong, the one read first here is the one reported.
CompatibilityAssessment compatibilityAssessmentFromJson(const JsonReader &reader)
{
    CompatibilityAssessment assessment;
    assessment.beyondAppleSupport = reader.boolean(key("beyondAppleSupport"));
    assessment.status = reader.string(key("status"));
    assessment.heading = reader.string(key("heading"));
    assessment.summary = reader.string(key("summary"));
    assessment.modelId = reader.optionalString(key("modelId"));
    assessment.modelName = reader.optionalString(key("modelName"));
    // An absent major stays an empty optional and does not become 0. isDowngrade() depends on
    // this: a target read as 0 would count as older than the installed macOS.
    assessment.currentOs = reader.optionalNumber(key("currentOs"));
    assessment.targetName = reader.string(key("targetName"));
    assessment.targetMajor = reader.optionalNumber(key("targetMajor"));
    assessment.assessmentScope = reader.string(key("assessmentScope"));
    assessment.identityStatus = reader.string(key("identityStatus"));
    assessment.currentOSStatus = reader.string(key("currentOSStatus"));
    // Missing or null leaves the field empty, but an object that is there must decode completely:
    // a support record without its modelName fails the whole assessment and is not treated as
    // absent.
    if (const auto support = reader.optionalNested(key("catalogSupport")))
        assessment.catalogSupport = catalogModelSupportFromJson(*support);
    // The lambda picks the JsonReader overload by name and hands on the element's own reader,
    // which carries the list position into error paths.
    assessment.officialPaths =
        reader.list(key("officialPaths"), [](const JsonReader &item) { return officialPathFromJson(item); });
    // May be absent, in which case requiresOpenCore() answers false whatever the status is.
    assessment.route = reader.optionalString(key("route"));
    // Goes two levels further down, through the Apple and patcher records to their findings,
    // conflicts and security status.
    if (const auto record = reader.optionalNested(key("compatibility")))
        assessment.compatibility = compatibilityRecordFromJson(*record);
    assessment.options = reader.list(key("options"), [](const JsonReader &item) { return macOSOptionFromJson(item); });
    assessment.confidence = reader.string(key("confidence"));
    assessment.evidenceRationale = reader.string(key("evidenceRationale"));
    // Uses nested() and not optionalNested(), so an assessment without this object is refused.
    assessment.installationEvidence = installationEvidenceFromJson(reader.nested(key("installationEvidence")));
    assessment.nextAction = reader.string(key("nextAction"));
    // Duplicate ids are kept as they come, and nothing here checks that ids cited in other lists
    // exist; resolvedSources() deals with both when the ids are looked up.
    assessment.sources =
        reader.list(key("sources"), [](const JsonReader &item) { return sourceReferenceFromJson(item); });
    assessment.limitations = reader.stringList(key("limitations"));
    assessment.knowledgeVersion = reader.string(key("knowledgeVersion"));
    assessment.reviewedAt = reader.string(key("reviewedAt"));
    return assessment;
}

// The ceiling and the minimum version may be absent, and then their keys are left out.
QJsonObject toJson(const CatalogModelSupport &support)
{
    JsonWriter writer;
    writer.set(key("modelId"), support.modelId).set(key("modelName"), support.modelName);
    setOptionalRecord(writer, key("officialCeiling"), support.officialCeiling);
    writer.setOptional(key("minimumVersion"), support.minimumVersion)
        .set(key("minimumStatus"), support.minimumStatus)
        .setList(key("unverifiedReleases"), support.unverifiedReleases, encode<Release>)
        .setList(key("sources"), support.sources, encode<SourceReference>);
    return writer.object();
}

CatalogModelSupport catalogModelSupportFromJson(const JsonReader &reader)
{
    CatalogModelSupport support;
    support.modelId = reader.string(key("modelId"));
    support.modelName = reader.string(key("modelName"));
    // The ceiling is a release object here, so when present it needs both major and name;
    // AppleRecord holds its ceiling as a bare number.
    if (const auto ceiling = reader.optionalNested(key("officialCeiling")))
        support.officialCeiling = releaseFromJson(*ceiling);
    // Kept as text because a version is not a decimal number: "10.10" read as a number would
    // become 10.1.
    support.minimumVersion = reader.optionalString(key("minimumVersion"));
    support.minimumStatus = reader.string(key("minimumStatus"));
    support.unverifiedReleases =
        reader.list(key("unverifiedReleases"), [](const JsonReader &item) { return releaseFromJson(item); });
    support.sources = reader.list(key("sources"), [](const JsonReader &item) { return sourceReferenceFromJson(item); });
    return support;
}

// Only the minimum version can be left out; a false installerRequirementsVerified is still
// written, since the decoder requires the key.
QJsonObject toJson(const OfficialPath &path)
{
    return JsonWriter()
        .set(key("major"), path.major)
        .set(key("name"), path.name)
        .set(key("supportLevel"), path.supportLevel)
        .setOptional(key("minimumVersion"), path.minimumVersion)
        .set(key("installerRequirementsVerified"), path.installerRequirementsVerified)
        .object();
}

// The struct's defaults (0 and false) never stand in for missing data: without "major" or
// "installerRequirementsVerified" the read throws.
OfficialPath officialPathFromJson(const JsonReader &reader)
{
    OfficialPath path;
    path.major = reader.number(key("major"));
    path.name = reader.string(key("name"));
    path.supportLevel = reader.string(key("supportLevel"));
    path.minimumVersion = reader.optionalString(key("minimumVersion"));
    path.installerRequirementsVerified = reader.boolean(key("installerRequirementsVerified"));
    return path;
}

QJsonObject toJson(const MacOSOption &option)
{
    return JsonWriter()
        .set(key("major"), option.major)
        .set(key("name"), option.name)
        .set(key("route"), option.route)
        .set(key("status"), option.status)
        .set(key("label"), option.label)
        .set(key("installed"), option.installed)
        .set(key("earlier"), option.earlier)
        .object();
}

// Both flags are required, so a missing "installed" is an error and is not read as "not
// installed".
MacOSOption macOSOptionFromJson(const JsonReader &reader)
{
    MacOSOption option;
    option.major = reader.number(key("major"));
    option.name = reader.string(key("name"));
    option.route = reader.string(key("route"));
    option.status = reader.string(key("status"));
    option.label = reader.string(key("label"));
    option.installed = reader.boolean(key("installed"));
    option.earlier = reader.boolean(key("earlier"));
    return option;
}

QJsonObject toJson(const SourceReference &source)
{
    return JsonWriter()
        .set(key("id"), source.id)
        .set(key("label"), source.label)
        .set(key("url"), source.url)
        .set(key("kind"), source.kind)
        .object();
}

// The url stays plain text and is not parsed or checked here. The id is what resolvedSources()
// matches against.
SourceReference sourceReferenceFromJson(const JsonReader &reader)
{
    SourceReference source;
    source.id = reader.string(key("id"));
    source.label = reader.string(key("label"));
    source.url = reader.string(key("url"));
    source.kind = reader.string(key("kind"));
    return source;
}

QJsonObject toJson(const InstallationEvidence &evidence)
{
    return JsonWriter()
        .set(key("level"), evidence.level)
        .set(key("rationale"), evidence.rationale)
        .setList(key("reports"), evidence.reports, encode<InstallationReport>)
        .object();
}

// An empty reports list is valid; one malformed report in it fails the whole evidence record, and
// with it the assessment around it.
InstallationEvidence installationEvidenceFromJson(const JsonReader &reader)
{
    InstallationEvidence evidence;
    evidence.level = reader.string(key("level"));
    evidence.rationale = reader.string(key("rationale"));
    evidence.reports =
        reader.list(key("reports"), [](const JsonReader &item) { return installationReportFromJson(item); });
    return evidence;
}

// An absent optional text is left out, while one that is present but empty is still written as "",
// so the two stay distinct after a round trip.
QJsonObject toJson(const InstallationReport &report)
{
    return JsonWriter()
        .set(key("id"), report.id)
        .set(key("modelIdentifier"), report.modelIdentifier)
        .setOptional(key("cpu"), report.cpu)
        .setOptional(key("gpu"), report.gpu)
        .set(key("targetMajor"), report.targetMajor)
        .setOptional(key("targetBuild"), report.targetBuild)
        .setOptional(key("oclpVersion"), report.oclpVersion)
        .setOptional(key("installationMethod"), report.installationMethod)
        .set(key("rootPatchState"), report.rootPatchState)
        .set(key("sourceType"), report.sourceType)
        .set(key("sourceReference"), report.sourceReference)
        .set(key("outcome"), report.outcome)
        .set(key("functions"), textObject(report.functions))
        .setOptional(key("testedAt"), report.testedAt)
        .setOptional(key("reportedAt"), report.reportedAt)
        .set(key("quality"), report.quality)
        .set(key("verification"), report.verification)
        .set(key("independenceGroup"), report.independenceGroup)
        .set(key("dataRevision"), report.dataRevision)
        .set(key("limitations"), report.limitations)
        .object();
}

// The required texts identify and grade the report; hardware details, build, patcher version,
// method and dates may each be absent without affecting the others.
InstallationReport installationReportFromJson(const JsonReader &reader)
{
    InstallationReport report;
    report.id = reader.string(key("id"));
    report.modelIdentifier = reader.string(key("modelIdentifier"));
    report.cpu = reader.optionalString(key("cpu"));
    report.gpu = reader.optionalString(key("gpu"));
    report.targetMajor = reader.number(key("targetMajor"));
    report.targetBuild = reader.optionalString(key("targetBuild"));
    report.oclpVersion = reader.optionalString(key("oclpVersion"));
    report.installationMethod = reader.optionalString(key("installationMethod"));
    report.rootPatchState = reader.string(key("rootPatchState"));
    report.sourceType = reader.string(key("sourceType"));
    report.sourceReference = reader.string(key("sourceReference"));
    report.outcome = reader.string(key("outcome"));
    // The keys of this object come from the data, so textMap takes whatever names it finds; a
    // value that is not text fails the report.
    report.functions = textMap(reader, key("functions"));
    report.testedAt = reader.optionalString(key("testedAt"));
    report.reportedAt = reader.optionalString(key("reportedAt"));
    report.quality = reader.string(key("quality"));
    report.verification = reader.string(key("verification"));
    report.independenceGroup = reader.string(key("independenceGroup"));
    // Read with integer(), unlike the macOS majors in these records, which go through number().
    report.dataRevision = reader.integer(key("dataRevision"));
    report.limitations = reader.stringList(key("limitations"));
    return report;
}

QJsonObject toJson(const MacModel &model)
{
    return JsonWriter()
        .set(key("id"), model.id)
        .set(key("name"), model.name)
        .set(key("family"), model.family)
        .setOptional(key("architecture"), model.architecture)
        .object();
}

MacModel macModelFromJson(const QJsonObject &object)
{
    return macModelFromJson(JsonReader(object));
}

// Only the architecture may be absent; an unknown one stays an empty optional and is not replaced
// by a default.
MacModel macModelFromJson(const JsonReader &reader)
{
    MacModel model;
    model.id = reader.string(key("id"));
    model.name = reader.string(key("name"));
    model.family = reader.string(key("family"));
    model.architecture = reader.optionalString(key("architecture"));
    return model;
}

QJsonObject toJson(const Release &release)
{
    return JsonWriter().set(key("major"), release.major).set(key("name"), release.name).object();
}

Release releaseFromJson(const QJsonObject &object)
{
    return releaseFromJson(JsonReader(object));
}

// The braces fill Release by position, so the values must follow its member order. They are
// evaluated left to right, so a bad major is reported before a bad name.
Release releaseFromJson(const JsonReader &reader)
{
    return Release{reader.number(key("major")), reader.string(key("name"))};
}

QJsonObject toJson(const ReviewedPatcherRelease &release)
{
    JsonWriter writer;
    writer.set(key("version"), release.version)
        .set(key("channel"), release.channel)
        .set(key("publishedAt"), release.publishedAt);
    // An absent scope and an empty one are different values: the first leaves the key out, the
    // second writes [].
    if (release.majorScope)
        writer.set(key("majorScope"), numberArray(*release.majorScope));
    writer.setOptional(key("reviewedAt"), release.reviewedAt);
    return writer.object();
}

ReviewedPatcherRelease reviewedPatcherReleaseFromJson(const QJsonObject &object)
{
    return reviewedPatcherReleaseFromJson(JsonReader(object));
}

// Shares version, channel and publishedAt with PatcherRelease, but has a scope and a review date
// where that record has a warning, so the two decoders are not interchangeable.
ReviewedPatcherRelease reviewedPatcherReleaseFromJson(const JsonReader &reader)
{
    ReviewedPatcherRelease release;
    release.version = reader.string(key("version"));
    release.channel = reader.string(key("channel"));
    release.publishedAt = reader.string(key("publishedAt"));
    // numberList works on an array that is there, so the key is looked for first. Without it the
    // scope stays empty; [] gives a scope that is set but lists no majors.
    if (reader.has(key("majorScope")))
        release.majorScope = numberList(reader, key("majorScope"));
    release.reviewedAt = reader.optionalString(key("reviewedAt"));
    return release;
}

// The apple and oclp parts are plain members, so toJson is called on them directly and both keys
// are present in the output.
QJsonObject toJson(const CompatibilityRecord &record)
{
    return JsonWriter()
        .set(key("modelId"), record.modelId)
        .set(key("targetMajor"), record.targetMajor)
        .set(key("targetName"), record.targetName)
        .set(key("route"), record.route)
        .set(key("apple"), toJson(record.apple))
        .set(key("oclp"), toJson(record.oclp))
        .set(key("verifiedAt"), record.verifiedAt)
        .set(key("knowledgeVersion"), record.knowledgeVersion)
        .object();
}

CompatibilityRecord compatibilityRecordFromJson(const QJsonObject &object)
{
    return compatibilityRecordFromJson(JsonReader(object));
}

CompatibilityRecord compatibilityRecordFromJson(const JsonReader &reader)
{
    CompatibilityRecord record;
    record.modelId = reader.string(key("modelId"));
    record.targetMajor = reader.number(key("targetMajor"));
    record.targetName = reader.string(key("targetName"));
    record.route = reader.string(key("route"));
    // Both halves are required whatever the route says: a record with an Apple route still needs
    // an "oclp" object with at least its status, lists and sources.
    record.apple = appleRecordFromJson(reader.nested(key("apple")));
    record.oclp = patcherRecordFromJson(reader.nested(key("oclp")));
    record.verifiedAt = reader.string(key("verifiedAt"));
    record.knowledgeVersion = reader.string(key("knowledgeVersion"));
    return record;
}

// The sources here are id texts and not SourceReference objects; resolvedSources() turns such ids
// into the assessment's full entries.
QJsonObject toJson(const AppleRecord &record)
{
    return JsonWriter()
        .set(key("status"), record.status)
        .setOptional(key("ceiling"), record.ceiling)
        .set(key("sources"), record.sources)
        .set(key("security"), toJson(record.security))
        .object();
}

AppleRecord appleRecordFromJson(const JsonReader &reader)
{
    AppleRecord record;
    record.status = reader.string(key("status"));
    // A bare major such as 12, without a name; it stays empty when no ceiling is given.
    record.ceiling = reader.optionalNumber(key("ceiling"));
    record.sources = reader.stringList(key("sources"));
    record.security = securityUpdateStatusFromJson(reader.nested(key("security")));
    return record;
}

QJsonObject toJson(const SecurityUpdateStatus &status)
{
    return JsonWriter()
        .set(key("status"), status.status)
        .setOptional(key("lastListed"), status.lastListed)
        .setOptional(key("date"), status.date)
        .setOptional(key("publishedCVEs"), status.publishedCVEs)
        .setOptional(key("batch"), status.batch)
        .object();
}

SecurityUpdateStatus securityUpdateStatusFromJson(const JsonReader &reader)
{
    SecurityUpdateStatus status;
    status.status = reader.string(key("status"));
    status.lastListed = reader.optionalString(key("lastListed"));
    status.date = reader.optionalString(key("date"));
    // Has three states: true, false and not stated. Reading it as a plain boolean would merge the
    // last two.
    status.publishedCVEs = reader.optionalBoolean(key("publishedCVEs"));
    status.batch = reader.optionalString(key("batch"));
    return status;
}

// Release and download are written independently, so a release without a download survives
// encoding; patcherPackageUnreviewed() looks for just that combination.
QJsonObject toJson(const PatcherRecord &record)
{
    JsonWriter writer;
    writer.set(key("status"), record.status);
    setOptionalRecord(writer, key("release"), record.release);
    setOptionalRecord(writer, key("download"), record.download);
    writer.setList(key("findings"), record.findings, encode<CompatibilityFinding>)
        .setList(key("conflicts"), record.conflicts, encode<SourceConflict>)
        .set(key("sources"), record.sources)
        .setOptional(key("reason"), record.reason);
    return writer.object();
}

PatcherRecord patcherRecordFromJson(const QJsonObject &object)
{
    return patcherRecordFromJson(JsonReader(object));
}

// Does not check release, download and status against each other; the record is taken as written,
// and the assessment's methods interpret the combinations.
PatcherRecord patcherRecordFromJson(const JsonReader &reader)
{
    PatcherRecord record;
    record.status = reader.string(key("status"));
    if (const auto release = reader.optionalNested(key("release")))
        record.release = patcherReleaseFromJson(*release);
    // This decoder is declared in an included header and not in CompatJson.h, so a change to the
    // offer's JSON form is made there.
    if (const auto download = reader.optionalNested(key("download")))
        record.download = patcherDownloadOfferFromJson(*download);
    // Keeps the record's order, which the key findings shown on screen follow.
    record.findings =
        reader.list(key("findings"), [](const JsonReader &item) { return compatibilityFindingFromJson(item); });
    record.conflicts =
        reader.list(key("conflicts"), [](const JsonReader &item) { return sourceConflictFromJson(item); });
    record.sources = reader.stringList(key("sources"));
    record.reason = reader.optionalString(key("reason"));
    return record;
}

QJsonObject toJson(const PatcherRelease &release)
{
    return JsonWriter()
        .set(key("version"), release.version)
        .set(key("channel"), release.channel)
        .set(key("publishedAt"), release.publishedAt)
        .setOptional(key("warning"), release.warning)
        .object();
}

// The warning is the only field that may be absent; a release without one is complete.
PatcherRelease patcherReleaseFromJson(const JsonReader &reader)
{
    PatcherRelease release;
    release.version = reader.string(key("version"));
    release.channel = reader.string(key("channel"));
    release.publishedAt = reader.string(key("publishedAt"));
    release.warning = reader.optionalString(key("warning"));
    return release;
}

QJsonObject toJson(const CompatibilityFinding &finding)
{
    return JsonWriter()
        .set(key("id"), finding.id)
        .set(key("severity"), finding.severity)
        .set(key("title"), finding.title)
        .set(key("detail"), finding.detail)
        .set(key("sources"), finding.sources)
        .object();
}

// The severity is stored without checking it against known words, so an unfamiliar one decodes
// normally and is left to the readers.
CompatibilityFinding compatibilityFindingFromJson(const JsonReader &reader)
{
    CompatibilityFinding finding;
    finding.id = reader.string(key("id"));
    finding.severity = reader.string(key("severity"));
    finding.title = reader.string(key("title"));
    finding.detail = reader.string(key("detail"));
    finding.sources = reader.stringList(key("sources"));
    return finding;
}

QJsonObject toJson(const SourceConflict &conflict)
{
    return JsonWriter()
        .set(key("id"), conflict.id)
        .set(key("text"), conflict.text)
        .set(key("sources"), conflict.sources)
        .object();
}

// The source ids may be an empty list, but id and text must both be there.
SourceConflict sourceConflictFromJson(const JsonReader &reader)
{
    SourceConflict conflict;
    conflict.id = reader.string(key("id"));
    conflict.text = reader.string(key("text"));
    conflict.sources = reader.stringList(key("sources"));
    return conflict;
}

// With no major to suggest, the result holds just the reason.
QJsonObject toJson(const TargetSuggestion &suggestion)
{
    return JsonWriter().setOptional(key("major"), suggestion.major).set(key("reason"), suggestion.reason).object();
}

// Has no overload for a JsonReader, so a suggestion is decoded only as a document of its own. The
// reason is required even when no major is given.
TargetSuggestion targetSuggestionFromJson(const QJsonObject &object)
{
    const JsonReader reader(object);
    TargetSuggestion suggestion;
    suggestion.major = reader.optionalNumber(key("major"));
    suggestion.reason = reader.string(key("reason"));
    return suggestion;
}

} // namespace corbelan
