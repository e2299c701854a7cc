/*
 * Checks the knowledge package's files as they lie in the core resource bundle, without running
 * the script. Small helpers turn a bundle file into bytes and then into a JSON object, and report
 * failure as an empty result, so a test first has to rule out emptiness. The manifest is compared
 * with a fresh digest of the script. The installation guide is read twice: as raw JSON, field by
 * field, and through InstallationGuide with each combination of inputs to its route rule.
 */
#include "compat/plan/InstallationGuide.h"
#include "foundation/Sha256.h"
#include "system/CoreResourceBundle.h"

#include "CaseName.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// An empty result means that the resource has no path, that the file cannot be opened, or that it
// has no content; callers cannot tell these apart.
QByteArray bundleFile(const QString &name)
{
    const auto path = CoreResourceBundle::shared().resourcePath(name);
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QJsonObject bundleObject(const QString &name)
{
    // Malformed JSON gives a null document, and a document whose top level is an array has no
    // object, so both come back as an empty object.
    return QJsonDocument::fromJson(bundleFile(name)).object();
}

bool isHttpsAddress(const QString &text)
{
    // Strict mode makes QUrl reject malformed text that its default mode would repair. The host
    // check is needed as well, because "https:page" has the right scheme but names no server.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

// A stale digest makes the program refuse the whole package at start; this catches an edit of
// engine.js that was not followed by scripts/update-knowledge-manifest.
TEST(KnowledgeManifestTest, DigestAndSchemaMatchTheShippedScript)
{
    const QByteArray script = bundleFile(QStringLiteral("engine.js"));
    // Stops the test here, since the digest of an empty read would only add a misleading mismatch
    // below.
    ASSERT_FALSE(script.isEmpty()) << "engine.js missing from the core resource bundle";
    const QJsonObject manifest = bundleObject(QStringLiteral("knowledge-manifest.json"));
    ASSERT_FALSE(manifest.isEmpty()) << "knowledge-manifest.json missing or not a JSON object";

    EXPECT_EQ(manifest.value(QStringLiteral("schemaVersion")).toVariant(), QVariant(1));
    EXPECT_FALSE(manifest.value(QStringLiteral("knowledgeVersion")).toString().isEmpty());
    const QString digest = manifest.value(QStringLiteral("sha256")).toString();
    // Only lowercase digits pass, because the digest is compared as plain text. SHA-256 has 32
    // bytes, hence 64 hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(digest).hasMatch()) << qPrintable(digest);
    EXPECT_EQ(digest, sha256Hex(script))
        << "engine.js changed without its manifest: run scripts/update-knowledge-manifest";
}

namespace {

struct RouteCase
{
    const char *name;
    const char *key;
};

class InstallationGuideDocumentRouteTest : public ::testing::TestWithParam<RouteCase>
{
};

// The ASSERT leaves only this helper, so the calling test goes on with its remaining checks. A
// step that is not an object reads as an empty one and fails both text checks.
void expectSteps(const QJsonValue &value, const QString &where)
{
    ASSERT_TRUE(value.isArray()) << qPrintable(where);
    const QJsonArray steps = value.toArray();
    EXPECT_FALSE(steps.isEmpty()) << qPrintable(where);
    for (const QJsonValue &step : steps) {
        EXPECT_FALSE(step.toObject().value(QStringLiteral("title")).toString().isEmpty()) << qPrintable(where);
        EXPECT_FALSE(step.toObject().value(QStringLiteral("detail")).toString().isEmpty()) << qPrintable(where);
    }
}

} // namespace

// The program has no fallback text for the guide: every route it asks for must be complete.
TEST_P(InstallationGuideDocumentRouteTest, RouteIsCompleteWithAnHttpsReference)
{
    const QJsonObject guide = bundleObject(QStringLiteral("installation-guide.json"));
    const QString key = QString::fromLatin1(GetParam().key);
    const QJsonValue routeValue = guide.value(QStringLiteral("routes")).toObject().value(key);
    ASSERT_TRUE(routeValue.isObject()) << "no route " << GetParam().key;
    const QJsonObject route = routeValue.toObject();

    // toString() yields an empty string for a missing field and for a value of another type, so
    // one check covers both.
    for (const char *field : {"title", "next", "restart", "missing", "after", "reference", "url"})
        EXPECT_FALSE(route.value(QLatin1String(field)).toString().isEmpty()) << GetParam().key << "." << field;
    EXPECT_TRUE(isHttpsAddress(route.value(QStringLiteral("url")).toString())) << GetParam().key;
    expectSteps(route.value(QStringLiteral("steps")), key + QStringLiteral(".steps"));

    // The help block is optional, but once present it must be complete: a "help" that is not an
    // object reads as empty and fails below.
    if (route.contains(QStringLiteral("help"))) {
        const QJsonObject help = route.value(QStringLiteral("help")).toObject();
        EXPECT_FALSE(help.value(QStringLiteral("reference")).toString().isEmpty()) << GetParam().key;
        EXPECT_TRUE(isHttpsAddress(help.value(QStringLiteral("url")).toString())) << GetParam().key;
        expectSteps(help.value(QStringLiteral("steps")), key + QStringLiteral(".help.steps"));
    }
}

// The keys are listed by hand. A key added to the route rule gets these field checks only after it
// is added here too.
INSTANTIATE_TEST_SUITE_P(EveryRouteKey, InstallationGuideDocumentRouteTest,
                         ::testing::Values(RouteCase{"unknown", "unknown"}, RouteCase{"installed", "installed"},
                                           RouteCase{"postInstall", "postInstall"}, RouteCase{"oclp", "oclp"},
                                           RouteCase{"appleUpgrade", "appleUpgrade"}, RouteCase{"silicon", "silicon"},
                                           RouteCase{"intel", "intel"}),
                         CaseName());

TEST(InstallationGuideDocumentTest, DocumentCarriesItsNotesAndStyleSheet)
{
    const QJsonObject guide = bundleObject(QStringLiteral("installation-guide.json"));
    for (const char *field : {"safety", "crossMacUpdate", "crossMac", "css"})
        EXPECT_FALSE(guide.value(QLatin1String(field)).toString().isEmpty()) << field;
    // The style sheet goes into a document's style element as it is.
    EXPECT_FALSE(guide.value(QStringLiteral("css")).toString().contains(QLatin1String("</style"), Qt::CaseInsensitive));
}

// The shipped guide decodes with the program's own reader, and every situation the route rule
// can produce has a route of its own written for it, not the fallback.
TEST(ShippedInstallationGuide, DecodesAndCoversEveryRouteKey)
{
    const auto path = CoreResourceBundle::shared().resourcePath(QStringLiteral("installation-guide.json"));
    ASSERT_TRUE(path);
    const InstallationGuide guide = InstallationGuide::fromFile(*path);
    // With the four flags this makes 2 x 2 x 2 x 3 x 2 = 48 combinations; nullopt stands for an
    // architecture that is not given.
    const std::optional<QString> architectures[] = {QStringLiteral("arm64"), QStringLiteral("x86_64"), std::nullopt};
    for (const bool available : {false, true}) {
        for (const bool installed : {false, true}) {
            for (const bool needsOpenCore : {false, true}) {
                for (const auto &architecture : architectures) {
                    for (const bool direct : {false, true}) {
                        const QString key =
                            InstallationGuide::routeKey(available, installed, needsOpenCore, architecture, direct);
                        // Membership is checked on its own, because steps returned by route(key)
                        // do not show which route they came from.
                        EXPECT_TRUE(guide.routes().contains(key)) << key.toStdString();
                        EXPECT_FALSE(guide.route(key).steps.isEmpty()) << key.toStdString();
                    }
                }
            }
        }
    }
}
