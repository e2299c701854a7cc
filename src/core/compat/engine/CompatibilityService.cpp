/*
 * Loads a script and its manifest, checks one against the other, evaluates the script once and
 * keeps the object it yields as the engine. Questions then follow one path: clear the previous
 * exception, turn records into script values through JSON text, call an engine method, and read
 * back JSON or plain text. All calls share the one context and engine object, so start has to
 * finish before any question is asked. The catalog lists are decoded during start, and later reads
 * of them do not enter the script.
 */
#include "CompatibilityService.h"

#include "CompatJson.h"
#include "CompatibilityError.h"
#include "compat/plan/PlanExportError.h"
#include "compat/plan/PlanJson.h"
#include "foundation/JsonCoding.h"
#include "foundation/Sha256.h"
#include "process/DiagnosticsLog.h"
#include "system/CoreResourceBundle.h"
#include "system/HardwareProfile.h"
#include "system/SystemJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <cmath>

namespace corbelan {
namespace {

const QString kScriptFile = QStringLiteral("engine.js");
const QString kManifestFile = QStringLiteral("knowledge-manifest.json");
// The patcher project's release-tag pages; an offer's page is this followed by its version.
const QString kReleaseTagPrefix = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/");

// The script is held to all three fields: schemaVersion must be 1, sha256 must match the raw
// script bytes, and knowledgeVersion must equal the one inside the script's catalog.
struct Manifest
{
    qint64 schemaVersion = 0;
    QString knowledgeVersion;
    QString sha256;
};

// Signer and host data stated once for the whole catalog; offersFrom copies it into every offer.
struct PackageTrust
{
    QString signerName;
    QString signerTeam;
    bool installsPrivilegedHelper = false;
    QStringList allowedHosts;
    QString releasesApi;
    QString releasesPage;
};

struct ReviewedPackage
{
    QString name;
    qint64 size = 0;
    QString sha256;
    QString url;
};

// A release may come without a package; it still decodes, but yields no download offer.
struct ReviewedPackageRelease
{
    QString version;
    QString channel;
    QString publishedAt;
    std::optional<ReviewedPackage> package;
};

Manifest manifestFromJson(const JsonReader &reader)
{
    return Manifest{reader.integer(QStringLiteral("schemaVersion")), reader.string(QStringLiteral("knowledgeVersion")),
                    reader.string(QStringLiteral("sha256"))};
}

PackageTrust packageTrustFromJson(const JsonReader &reader)
{
    // The braces fill the fields by position, so the reads must stay in the order the struct
    // declares them. Several neighbours are strings, and swapping two of them would still compile.
    return PackageTrust{reader.string(QStringLiteral("signerName")),
                        reader.string(QStringLiteral("signerTeam")),
                        reader.boolean(QStringLiteral("installsPrivilegedHelper")),
                        reader.stringList(QStringLiteral("allowedHosts")),
                        reader.string(QStringLiteral("releasesApi")),
                        reader.string(QStringLiteral("releasesPage"))};
}

ReviewedPackageRelease reviewedPackageReleaseFromJson(const JsonReader &reader)
{
    ReviewedPackageRelease release{reader.string(QStringLiteral("version")), reader.string(QStringLiteral("channel")),
                                   reader.string(QStringLiteral("publishedAt")), std::nullopt};
    if (const auto package = reader.optionalNested(QStringLiteral("package"))) {
        release.package =
            ReviewedPackage{package->string(QStringLiteral("name")), package->integer(QStringLiteral("size")),
                            package->string(QStringLiteral("sha256")), package->string(QStringLiteral("url"))};
    }
    return release;
}

// Joins each release that has a package with the shared trust data, keeping catalog order. Three
// releases of which one lacks a package give two offers.
QList<PatcherDownloadOffer> offersFrom(const QList<ReviewedPackageRelease> &releases, const PackageTrust &trust)
{
    QList<PatcherDownloadOffer> offers;
    for (const ReviewedPackageRelease &release : releases) {
        if (!release.package)
            continue;
        offers.append(PatcherDownloadOffer{release.version, release.channel, release.publishedAt, release.package->name,
                                           release.package->url, release.package->size, release.package->sha256,
                                           kReleaseTagPrefix + release.version, trust.signerName, trust.signerTeam,
                                           trust.installsPrivilegedHelper, trust.allowedHosts, trust.releasesApi,
                                           trust.releasesPage});
    }
    return offers;
}

// The user sees only that the engine failed; the log keeps where its result stopped fitting.
[[noreturn]] void failDecoding(const JsonDecodeError &error)
{
    DiagnosticsLog::shared().record(
        QStringLiteral("engine"),
        QStringLiteral("An engine result did not decode: %1").arg(QString::fromUtf8(error.what())));
    throw CompatibilityError::evaluationFailed();
}

// A script result decoded into one record; a shape that does not fit is the engine's failure.
template <typename Decode> auto decodedObject(const QByteArray &json, Decode decode)
{
    // Parsing and decoding share the try block, so malformed text and a missing field both end in
    // the log and as EvaluationFailed. No return is needed after the catch because failDecoding
    // never comes back.
    try {
        return decode(JsonReader(parseJsonObject(json, QString())));
    } catch (const JsonDecodeError &error) {
        failDecoding(error);
    }
}

// The counterpart for arrays, which parses the text itself because the top level is not an object.
// Text that is no array fails without a log entry; an element that does not fit is logged through
// failDecoding. One bad element fails the whole list.
template <typename Decode> auto decodedList(const QByteArray &json, Decode decode)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw CompatibilityError::evaluationFailed();
    try {
        return JsonReader::listOf(document.array(), QString(), decode);
    } catch (const JsonDecodeError &decodeError) {
        failDecoding(decodeError);
    }
}

std::optional<QString> fileIn(const QString &folder, const QString &name)
{
    // A directory bearing the file's name counts as missing too, since only a regular file or a
    // link to one passes.
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QByteArray> contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // readAll returns whatever it got before a failure, so the error state is checked afterwards;
    // otherwise a truncated file could pass as complete. An empty file is not an error and yields
    // empty bytes.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

CompatibilityService::CompatibilityService()
    : CompatibilityService(readPackage(CoreResourceBundle::shared().resourcePath(kScriptFile),
                                       CoreResourceBundle::shared().resourcePath(kManifestFile)))
{
}

CompatibilityService::CompatibilityService(const QString &resourceFolder)
    : CompatibilityService(readPackage(fileIn(resourceFolder, kScriptFile), fileIn(resourceFolder, kManifestFile)))
{
}

// Lets the public constructors read both files in a single readPackage call and still delegate,
// since a delegating constructor has no place for a local variable.
CompatibilityService::CompatibilityService(const PackageBytes &package)
    : CompatibilityService(package.code, package.manifest)
{
}

CompatibilityService::CompatibilityService(const QByteArray &codeData, const QByteArray &manifestData)
{
    // When start throws, the constructor fails, so no half-started service can be seen, and the
    // members already built, the context included, are released.
    start(codeData, manifestData);
}

CompatibilityService::~CompatibilityService() = default;

CompatibilityService::PackageBytes CompatibilityService::readPackage(const std::optional<QString> &scriptPath,
                                                                     const std::optional<QString> &manifestPath)
{
    // A path that was not found and a file that cannot be read give the same Unavailable error,
    // before any content is judged.
    if (!scriptPath || !manifestPath)
        throw CompatibilityError::unavailable();
    const std::optional<QByteArray> code = contentsOf(*scriptPath);
    if (!code)
        throw CompatibilityError::unavailable();
    const std::optional<QByteArray> manifest = contentsOf(*manifestPath);
    if (!manifest)
        throw CompatibilityError::unavailable();
    return PackageBytes{*code, *manifest};
}

void CompatibilityService::start(const QByteArray &codeData, const QByteArray &manifestData)
{
    Manifest manifest;
    try {
        manifest = manifestFromJson(JsonReader(parseJsonObject(manifestData, kManifestFile)));
    } catch (const JsonDecodeError &) {
        throw CompatibilityError::invalidKnowledge();
    }
    if (manifest.schemaVersion != 1)
        throw CompatibilityError::invalidKnowledge();

    // Stateless makes an incomplete sequence at the end of the bytes an error instead of something
    // held back for a next chunk. The conversion runs when the result is assigned to the string,
    // so hasError is meaningful only after that line.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString script = decoder(codeData);
    if (decoder.hasError())
        throw CompatibilityError::invalidKnowledge();
    // The manifest fixes the exact rendering: 64 lower-case digits, compared as text.
    if (sha256Hex(codeData) != manifest.sha256)
        throw CompatibilityError::invalidKnowledge();

    // The context is created only once the schema, encoding and digest checks have passed, so a
    // script that does not match its manifest is never evaluated.
    m_context = std::make_unique<ScriptContext>();
    if (!m_context->isValid())
        throw CompatibilityError::evaluationFailed();
    const ScriptValue engine = m_context->evaluate(script);
    // The value of the script's last expression is the engine itself, so anything but an object is
    // refused, even when no exception was raised.
    if (!engine || m_context->exception() || !m_context->isObject(engine))
        throw CompatibilityError::evaluationFailed();
    // The script's garbage collector does not see a pointer stored in a C++ member, so the engine
    // must be protected to outlive this function.
    m_context->protect(engine);
    m_engine = engine;

    // Needs m_engine to be set. A catalog without one of the lists fails here as EvaluationFailed,
    // ahead of the version check below, which reports InvalidKnowledge.
    readCatalog();

    const ScriptValue catalog = m_context->property(m_engine, "catalog");
    if (!catalog || m_context->isUndefined(catalog))
        throw CompatibilityError::invalidKnowledge();
    const ScriptValue knowledgeVersion = m_context->property(catalog, "knowledgeVersion");
    if (!knowledgeVersion || m_context->isUndefined(knowledgeVersion))
        throw CompatibilityError::invalidKnowledge();
    // A conversion that gives no text compares unequal to every string, so it is rejected like a
    // differing version.
    if (m_context->toText(knowledgeVersion) != manifest.knowledgeVersion)
        throw CompatibilityError::invalidKnowledge();
}

void CompatibilityService::readCatalog()
{
    const ScriptValue catalog = m_context->property(m_engine, "catalog");
    m_models = decodedList(jsonTextOf(m_context->property(catalog, "models")),
                           [](const JsonReader &item) { return macModelFromJson(item); });
    m_releases = decodedList(jsonTextOf(m_context->property(catalog, "releases")),
                             [](const JsonReader &item) { return releaseFromJson(item); });
    m_reviewedPatcherReleases =
        decodedList(jsonTextOf(m_context->property(catalog, "patcherReleases")),
                    [](const JsonReader &item) { return reviewedPatcherReleaseFromJson(item); });

    // The coverage object supplies the packages and the trust data separately; both must decode
    // before the offers can be built.
    const ScriptValue coverage = m_context->property(catalog, "oclpCoverage");
    const QList<ReviewedPackageRelease> packageReleases =
        decodedList(jsonTextOf(m_context->property(coverage, "releases")), reviewedPackageReleaseFromJson);
    const PackageTrust trust =
        decodedObject(jsonTextOf(m_context->property(coverage, "packageTrust")), packageTrustFromJson);
    m_reviewedPatcherPackages = offersFrom(packageReleases, trust);
}

TargetSuggestion CompatibilityService::automaticTarget(const HardwareProfile &hardware)
{
    // A failed call may leave its exception in the context, and invokeEngine would take it for a
    // failure of this call. Each public question clears it first, which keeps the service usable
    // after an error.
    m_context->clearException();
    const ScriptValue profile = scriptValueOf(toJson(hardware));
    const ScriptValue result = invokeEngine("automaticTarget", {profile});
    return decodedObject(jsonTextOf(result),
                         [](const JsonReader &reader) { return targetSuggestionFromJson(reader.object()); });
}

std::optional<QString> CompatibilityService::targetScenarioKey(const HardwareProfile &hardware, bool manual)
{
    m_context->clearException();
    const ScriptValue profile = scriptValueOf(toJson(hardware));
    const ScriptValue mode = m_context->text(manual ? QStringLiteral("manual") : QStringLiteral("detected"));
    const ScriptValue result = invokeEngine("targetScenarioKey", {profile, mode});
    // Null is the engine's way of naming no key, so it becomes an empty result and not an error.
    if (!result || m_context->isNull(result))
        return std::nullopt;
    // Undefined converts to the word "undefined"; the scenario-key pattern rejects it later.
    return m_context->toText(result);
}

CompatibilityAssessment CompatibilityService::assess(const HardwareProfile &hardware, std::optional<double> targetMajor)
{
    m_context->clearException();
    // Here parse is called as a plain function instead of as a method of JSON; the standard parse
    // does not use its receiver, so the value is the same.
    const ScriptValue profile = scriptValueOf(toJson(hardware), ParseCall::Function);
    ScriptValue target = nullptr;
    if (!targetMajor) {
        const std::optional<double> automatic = automaticTarget(hardware).major;
        // With no target given, an automatic suggestion of 15 is passed on as the number 15, while
        // a suggestion without a major is passed as null, leaving the verdict to the engine.
        target = automatic ? m_context->number(*automatic) : m_context->null();
    } else if (!std::isfinite(*targetMajor)) {
        // JSON has no form for NaN or infinity, and such a target is stopped here before
        // assessHardware is called.
        throw CompatibilityError::evaluationFailed();
    } else {
        target = m_context->number(*targetMajor);
    }
    const ScriptValue result = invokeEngine("assessHardware", {profile, target});
    return decodedObject(jsonTextOf(result),
                         [](const JsonReader &reader) { return compatibilityAssessmentFromJson(reader); });
}

UpgradePlan CompatibilityService::plan(const CompatibilityAssessment &assessment, const PlannerProgress &progress,
                                       const PlannerEnvironment &environment)
{
    // The converted arguments select the JSON overload, which does the script work. Only the
    // decoding into records is left here, and its failure is logged and thrown as
    // EvaluationFailed.
    const QJsonObject engineForm = plan(assessment, toJson(progress), toJson(environment));
    try {
        return upgradePlanFromJson(engineForm);
    } catch (const JsonDecodeError &error) {
        failDecoding(error);
    }
}

QString CompatibilityService::phoneHTML(const CompatibilityAssessment &assessment, const PlannerProgress &progress,
                                        const PlannerEnvironment &environment)
{
    return phoneHTML(assessment, toJson(progress), toJson(environment));
}

QJsonObject CompatibilityService::plan(const CompatibilityAssessment &assessment, const QJsonObject &progress,
                                       const QJsonObject &environment)
{
    m_context->clearException();
    const ScriptValue assessmentValue = scriptValueOf(toJson(assessment));
    const ScriptValue progressValue = scriptValueOf(progress);
    const ScriptValue environmentValue = scriptValueOf(environment);
    const ScriptValue result = invokeEngine("createUpgradePlan", {assessmentValue, progressValue, environmentValue});
    // Checks only that the result is a JSON object; its fields are not examined until the typed
    // overload decodes them.
    return decodedObject(jsonTextOf(result), [](const JsonReader &reader) { return reader.object(); });
}

QString CompatibilityService::phoneHTML(const CompatibilityAssessment &assessment, const QJsonObject &progress,
                                        const QJsonObject &environment)
{
    m_context->clearException();
    const ScriptValue assessmentValue = scriptValueOf(toJson(assessment));
    const ScriptValue progressValue = scriptValueOf(progress);
    const ScriptValue environmentValue = scriptValueOf(environment);
    // Calls the method directly because invokeEngine would turn a script exception into a
    // CompatibilityError, while a failed export has to surface as PlanExportError. Preparing the
    // arguments above can still throw CompatibilityError.
    const ScriptValue result =
        m_context->invokeMethod(m_engine, "exportPhoneHtml", {assessmentValue, progressValue, environmentValue});
    if (m_context->exception() || !m_context->isString(result))
        throw PlanExportError::invalidDocument();
    const std::optional<QString> document = m_context->toText(result);
    if (!document || document->isEmpty())
        throw PlanExportError::invalidDocument();
    return *document;
}

// Tests only for an exception. The result may still be undefined or null, and each caller decides
// what that means.
ScriptValue CompatibilityService::invokeEngine(const char *method, std::initializer_list<ScriptValue> arguments)
{
    const ScriptValue result = m_context->invokeMethod(m_engine, method, arguments);
    if (m_context->exception())
        throw CompatibilityError::evaluationFailed();
    return result;
}

// Serialises the object and lets the context's own JSON.parse rebuild it, so the engine receives
// ordinary script objects. The JSON global is looked up on each call and must be an object.
ScriptValue CompatibilityService::scriptValueOf(const QJsonObject &object, ParseCall parse)
{
    const QString text = QString::fromUtf8(toCompactJson(object));
    const ScriptValue json = m_context->global("JSON");
    if (!m_context->isObject(json))
        throw CompatibilityError::evaluationFailed();
    const ScriptValue argument = m_context->text(text);
    const ScriptValue parsed = parse == ParseCall::Method
                                   ? m_context->invokeMethod(json, "parse", {argument})
                                   : m_context->call(m_context->property(json, "parse"), {argument});
    if (!parsed)
        throw CompatibilityError::evaluationFailed();
    return parsed;
}

// Undefined is refused at once because it has no JSON form. Null passes, becomes the text "null",
// and is then rejected by the decoders, which expect an object or an array.
QByteArray CompatibilityService::jsonTextOf(ScriptValue value)
{
    if (!value || m_context->isUndefined(value))
        throw CompatibilityError::evaluationFailed();
    const ScriptValue json = m_context->global("JSON");
    if (!m_context->isObject(json))
        throw CompatibilityError::evaluationFailed();
    const std::optional<QString> text = m_context->toText(m_context->invokeMethod(json, "stringify", {value}));
    if (!text)
        throw CompatibilityError::evaluationFailed();
    return text->toUtf8();
}

} // namespace corbelan
