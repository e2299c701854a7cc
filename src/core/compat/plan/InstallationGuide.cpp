/*
 * Loads the installation guide from a JSON document and picks the texts that fit a Mac's
 * situation. The shared guide is built once, on first use, from a configured path or else from the
 * core resource bundle, and the process ends if that fails. A route key is derived from the state
 * of the Mac and the target, and looking it up falls back to the "unknown" route when the document
 * has no such entry. A path must therefore be configured before the first use of the shared guide.
 */
#include "InstallationGuide.h"

#include "foundation/AtomicFile.h"
#include "foundation/JsonCoding.h"
#include "system/CoreResourceBundle.h"

#include <QFile>

#include <mutex>

namespace corbelan {
namespace {

const QString kFallbackKey = QStringLiteral("unknown");
const QString kDocumentName = QStringLiteral("installation-guide.json");

// A function-local static is created on first use, so the mutex is ready even when another file's
// static initialisation sets the path.
std::mutex &pathMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to shared state: hold pathMutex() for as long as the reference is used.
std::optional<QString> &configuredPath()
{
    static std::optional<QString> path;
    return path;
}

InstallationGuide::Step stepFromJson(const JsonReader &reader)
{
    return {reader.string(QStringLiteral("title")), reader.string(QStringLiteral("detail"))};
}

InstallationGuide::Help helpFromJson(const JsonReader &reader)
{
    return {reader.string(QStringLiteral("reference")), reader.string(QStringLiteral("url")),
            reader.list(QStringLiteral("steps"), stepFromJson)};
}

InstallationGuide::Route routeFromJson(const JsonReader &reader)
{
    InstallationGuide::Route route;
    route.title = reader.string(QStringLiteral("title"));
    route.next = reader.string(QStringLiteral("next"));
    route.steps = reader.list(QStringLiteral("steps"), stepFromJson);
    route.restart = reader.string(QStringLiteral("restart"));
    route.missing = reader.string(QStringLiteral("missing"));
    route.after = reader.string(QStringLiteral("after"));
    route.reference = reader.string(QStringLiteral("reference"));
    route.url = reader.string(QStringLiteral("url"));
    // The help block is optional; without it `route.help` is left as the default Route has it.
    if (const auto help = reader.optionalNested(QStringLiteral("help")))
        route.help = helpFromJson(*help);
    return route;
}

QString documentPath()
{
    {
        // The lock covers only the configured path, which is copied out while it is held. The
        // bundle lookup below runs without it.
        const std::lock_guard lock(pathMutex());
        if (configuredPath())
            return *configuredPath();
    }
    const std::optional<QString> path = CoreResourceBundle::shared().resourcePath(kDocumentName);
    // qFatal does not return, so the dereference below is reached only with a path.
    if (!path)
        qFatal("The installation guide %s is missing from the core resource bundle.", qPrintable(kDocumentName));
    return *path;
}

} // namespace

const InstallationGuide &InstallationGuide::shared()
{
    // The language runs this initialiser once, even when several threads arrive together; the
    // others wait for it. Every later call returns the same object.
    static const InstallationGuide guide = [] {
        const QString path = documentPath();
        try {
            return fromFile(path);
        } catch (const Error &error) {
            // Ends the process, which is why the lambda needs no return value after the catch.
            qFatal("The installation guide could not be loaded: %s", error.what());
        }
    }();
    return guide;
}

void InstallationGuide::setDocumentPath(const QString &path)
{
    // Takes effect only until shared() has built its guide; a path set later is stored, but the
    // guide already loaded stays as it is.
    const std::lock_guard lock(pathMutex());
    configuredPath() = path;
}

InstallationGuide InstallationGuide::fromJson(const QByteArray &bytes)
{
    const JsonReader reader(parseJsonObject(bytes, {}));
    InstallationGuide guide;
    guide.m_safety = reader.string(QStringLiteral("safety"));
    guide.m_crossMacUpdate = reader.string(QStringLiteral("crossMacUpdate"));
    guide.m_crossMac = reader.string(QStringLiteral("crossMac"));
    const JsonReader routes = reader.nested(QStringLiteral("routes"));
    // Every key of the document is taken over, including ones routeKey() does not produce, so the
    // document decides which routes exist.
    for (const QString &key : routes.object().keys())
        guide.m_routes.insert(key, routeFromJson(routes.nested(key)));
    // Checked here rather than at the first lookup of a missing key, so that a document without
    // its fallback cannot be loaded at all.
    if (!guide.m_routes.contains(kFallbackKey))
        throw JsonDecodeError(routes.pathOf(kFallbackKey), QStringLiteral("missing value"));
    guide.m_css = reader.string(QStringLiteral("css"));
    return guide;
}

InstallationGuide InstallationGuide::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    return fromJson(file.readAll());
}

// The reference points into this guide, so it must not be used after the guide is gone.
const InstallationGuide::Route &InstallationGuide::route(const QString &key) const
{
    const auto found = m_routes.constFind(key);
    if (found != m_routes.constEnd())
        return *found;
    // Every decoded document holds the fallback route.
    return *m_routes.constFind(kFallbackKey);
}

// The first matching test wins, so their order carries meaning. An available target that is not
// installed and needs OpenCore gives "oclp" even on an "arm64" Mac or with a direct Apple upgrade,
// because those are asked later. The names must match the document's route keys, since an
// unmatched one makes route() return the fallback.
QString InstallationGuide::routeKey(bool available, bool installed, bool needsOpenCore,
                                    const std::optional<QString> &architecture, bool directAppleUpgrade)
{
    if (!available)
        return QStringLiteral("unknown");
    // Asked before the plain OpenCore test: installed and needing OpenCore gives "postInstall",
    // while not yet installed gives "oclp".
    if (installed)
        return needsOpenCore ? QStringLiteral("postInstall") : QStringLiteral("installed");
    if (needsOpenCore)
        return QStringLiteral("oclp");
    if (directAppleUpgrade)
        return QStringLiteral("appleUpgrade");
    // An absent architecture equals no text, so it fails both comparisons and ends as "unknown".
    if (architecture == QStringLiteral("arm64"))
        return QStringLiteral("silicon");
    if (architecture == QStringLiteral("x86_64"))
        return QStringLiteral("intel");
    return QStringLiteral("unknown");
}

QString InstallationGuide::openCoreNote(std::optional<USBEvidence> evidence)
{
    // Absent evidence is treated like Unknown, so not having checked is never worded as files
    // missing. There is no default label, which lets compilers warn when an enumerator is added
    // without a case.
    switch (evidence.value_or(USBEvidence::Unknown)) {
    case USBEvidence::Found:
        return QStringLiteral("OpenCore files found. Target configuration is not verified; boot "
                              "has not been tested.");
    case USBEvidence::Missing:
        return QStringLiteral("OpenCore files not found in the readable EFI. Complete OCLP’s "
                              "external USB handoff and check again before starting.");
    case USBEvidence::Unknown:
        break;
    }
    return QStringLiteral("OpenCore files not verified. An unmounted EFI cannot be inspected. "
                          "Complete OCLP’s external USB handoff and confirm the destination "
                          "model before starting.");
}

} // namespace corbelan
