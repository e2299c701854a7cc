/*
 * Checks that an installation guide decodes from JSON, that a machine's state maps to a route key,
 * and that this key finds the right route. Most tests load a fixture document by file name; the
 * tests for missing keys edit the parsed JSON and encode it again before decoding. A key with no
 * route of its own falls back to the "unknown" route, so a document lacking that one must be
 * refused. The tests of the process-wide document set its path before the first call to shared(),
 * inside a child process, so that this state cannot leak into the other tests.
 */
#include "compat/plan/InstallationGuide.h"

#include "foundation/AtomicFile.h"
#include "foundation/JsonCoding.h"

#include "CaseName.h"
#include "TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace corbelan {
namespace {

QString fixture(const char *name)
{
    return (TestPaths::fixturesDir() + QStringLiteral("/installation-guide/")) + QString::fromUtf8(name);
}

QByteArray fixtureBytes(const char *name)
{
    QFile file(fixture(name));
    // ASSERT_TRUE needs a function returning void, so a failed open is only recorded here. The
    // caller then receives an empty array, and its own checks run on that.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TEST(InstallationGuideTest, DecodesTheDocumentWithItsRoutesAndOptionalHelp)
{
    const InstallationGuide guide = InstallationGuide::fromFile(fixture("complete.json"));
    EXPECT_EQ(guide.safety(), QStringLiteral("Keep a backup."));
    EXPECT_EQ(guide.crossMacUpdate(), QStringLiteral("Update the other Mac."));
    EXPECT_EQ(guide.crossMac(), QStringLiteral("Install on the other Mac."));
    EXPECT_EQ(guide.css(), QStringLiteral("body { font-family: sans-serif; }"));
    // Seven is also the number of distinct route keys expected by the RouteRule table below, where
    // each key is looked up in this same fixture.
    EXPECT_EQ(guide.routes().size(), 7);

    const InstallationGuide::Route &oclp = guide.route(QStringLiteral("oclp"));
    EXPECT_EQ(oclp.title, QStringLiteral("Route oclp"));
    EXPECT_EQ(oclp.next, QStringLiteral("Next for oclp."));
    // List equality compares order as well as content, so swapped steps fail the test.
    const QList<InstallationGuide::Step> steps{{QStringLiteral("oclp first"), QStringLiteral("Do the first thing.")},
                                               {QStringLiteral("oclp second"), QStringLiteral("Do the second thing.")}};
    EXPECT_EQ(oclp.steps, steps);
    EXPECT_EQ(oclp.restart, QStringLiteral("After the first restart."));
    EXPECT_EQ(oclp.missing, QStringLiteral("If the installer does not appear."));
    EXPECT_EQ(oclp.after, QStringLiteral("After macOS is installed."));
    EXPECT_EQ(oclp.reference, QStringLiteral("Official guide for oclp"));
    EXPECT_EQ(oclp.url, QStringLiteral("https://example.com/oclp"));
    // Has to be an ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(oclp.help.has_value());
    EXPECT_EQ(oclp.help->reference, QStringLiteral("More help"));
    const QList<InstallationGuide::Step> helpSteps{{QStringLiteral("Ask"), QStringLiteral("Ask for help.")}};
    EXPECT_EQ(oclp.help->steps, helpSteps);
    EXPECT_FALSE(guide.route(QStringLiteral("intel")).help.has_value());
}

TEST(InstallationGuideTest, KeyTheDocumentLacksGetsTheUnknownRoute)
{
    const InstallationGuide guide = InstallationGuide::fromFile(fixture("without-intel.json"));
    // "intel" is a key routeKey() can return, so a document lacking it still has to give the
    // reader some route.
    EXPECT_EQ(guide.route(QStringLiteral("intel")).title, QStringLiteral("Route unknown"));
    // Lookup is case-sensitive: "Silicon" falls back although this document has "silicon".
    EXPECT_EQ(guide.route(QStringLiteral("Silicon")).title, QStringLiteral("Route unknown"));
    EXPECT_EQ(guide.route(QStringLiteral("silicon")).title, QStringLiteral("Route silicon"));
}

TEST(InstallationGuideTest, DocumentWithoutTheUnknownRouteDoesNotDecode)
{
    try {
        (void)InstallationGuide::fromJson(fixtureBytes("without-unknown.json"));
        // Reached only if decoding succeeds. An exception of another type is not caught below, and
        // the test framework reports it as a failure too.
        FAIL() << "decoded";
    } catch (const JsonDecodeError &error) {
        // The path joins nested keys with dots, naming the missing key from the root of the
        // document down.
        EXPECT_EQ(error.path(), QStringLiteral("routes.unknown"));
    }
}

TEST(InstallationGuideTest, MissingRequiredKeysAreNamed)
{
    // Turns each outcome into one string to compare. "decoded" stands for success and has to be
    // non-empty, because an empty path is a real result, expected below for a root of the wrong
    // type.
    const auto pathOfFailure = [](const QByteArray &document) {
        try {
            (void)InstallationGuide::fromJson(document);
        } catch (const JsonDecodeError &error) {
            return error.path();
        }
        return QStringLiteral("decoded");
    };
    QJsonObject document = parseJsonObject(fixtureBytes("complete.json"), {});
    // Removing the key from a copy leaves the original whole for the second case, so each document
    // lacks exactly one key.
    QJsonObject withoutCss = document;
    withoutCss.remove(QStringLiteral("css"));
    EXPECT_EQ(pathOfFailure(toCompactJson(withoutCss)), QStringLiteral("css"));

    // QJsonObject has value semantics, so `routes` and `silicon` are copies. The edit reaches the
    // document only once silicon is put back into routes, and routes into the document.
    QJsonObject routes = document.value(QStringLiteral("routes")).toObject();
    QJsonObject silicon = routes.value(QStringLiteral("silicon")).toObject();
    silicon.remove(QStringLiteral("after"));
    routes.insert(QStringLiteral("silicon"), silicon);
    document.insert(QStringLiteral("routes"), routes);
    EXPECT_EQ(pathOfFailure(toCompactJson(document)), QStringLiteral("routes.silicon.after"));
    // An array at the root fails before any key is entered, so the path is empty. QString()
    // compares equal to any empty string.
    EXPECT_EQ(pathOfFailure(QByteArray("[]")), QString());
}

// The shared document is loaded once per process, so each of these runs in a child process.
TEST(InstallationGuideTest, SharedLoadsTheConfiguredDocumentOnce)
{
    // The threadsafe style runs the test program anew for the child instead of only forking, so
    // the child starts without a document the parent may already have loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second path names a document that cannot be loaded, so a reload would end the child with
    // a failure instead of going unnoticed. Exit code 0 needs both the same address and the
    // content of the first document.
    EXPECT_EXIT(
        {
            InstallationGuide::setDocumentPath(fixture("complete.json"));
            const InstallationGuide &guide = InstallationGuide::shared();
            InstallationGuide::setDocumentPath(fixture("without-unknown.json"));
            const bool same = &InstallationGuide::shared() == &guide
                              && guide.route(QStringLiteral("intel")).title == QStringLiteral("Route intel");
            std::exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(InstallationGuideTest, DocumentWithoutTheUnknownRouteStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each EXPECT_DEATH gets its own child, so the path set in one does not affect the other. The
    // pattern is matched against the child's stderr, which has to name the key or file at fault.
    EXPECT_DEATH(
        {
            InstallationGuide::setDocumentPath(fixture("without-unknown.json"));
            (void)InstallationGuide::shared();
        },
        "installation guide could not be loaded.*routes\\.unknown");
    EXPECT_DEATH(
        {
            InstallationGuide::setDocumentPath(fixture("missing.json"));
            (void)InstallationGuide::shared();
        },
        "installation guide could not be loaded.*missing\\.json");
}

// Every combination of the inputs, grouped by the rule that decides it.
struct RouteRule
{
    const char *name;
    // Not optional, unlike the next three: each rule fixes its value.
    bool available;
    std::optional<bool> installed; // nullopt: any
    std::optional<bool> needsOpenCore;
    std::optional<bool> directAppleUpgrade;
    // Values tried one by one. A null string and nullopt are separate inputs: an architecture
    // reported as empty, and none reported.
    QList<std::optional<QString>> architectures;
    // The expected key, which is also the end of the title of that route in complete.json.
    const char *routeKey;
};

const QList<std::optional<QString>> kAnyArchitecture{QStringLiteral("arm64"),
                                                     QStringLiteral("x86_64"),
                                                     QStringLiteral("ARM64"),
                                                     QStringLiteral("i386"),
                                                     QString(),
                                                     std::nullopt};

class RouteKeyTest : public ::testing::TestWithParam<RouteRule>
{
};

// Expands a constraint into the values to loop over: a set one gives just itself, nullopt gives
// both false and true.
QList<bool> values(std::optional<bool> constraint)
{
    return constraint ? QList<bool>{*constraint} : QList<bool>{false, true};
}

TEST_P(RouteKeyTest, EveryCombinationResolvesToItsRoute)
{
    const RouteRule &rule = GetParam();
    const InstallationGuide guide = InstallationGuide::fromFile(fixture("complete.json"));
    int combinations = 0;
    for (const bool installed : values(rule.installed)) {
        for (const bool needsOpenCore : values(rule.needsOpenCore)) {
            for (const bool direct : values(rule.directAppleUpgrade)) {
                for (const auto &architecture : rule.architectures) {
                    // The architecture comes before the direct upgrade flag in this call, the
                    // reverse of their order in RouteRule.
                    const QString key =
                        InstallationGuide::routeKey(rule.available, installed, needsOpenCore, architecture, direct);
                    EXPECT_EQ(key, QString::fromUtf8(rule.routeKey))
                        << installed << needsOpenCore << direct
                        << architecture.value_or(QStringLiteral("none")).toStdString();
                    // Proves that the document has a route for the key: a key without one would
                    // give "Route unknown".
                    EXPECT_EQ(guide.route(key).title, QStringLiteral("Route ") + QString::fromUtf8(rule.routeKey));
                    ++combinations;
                }
            }
        }
    }
    // A rule with an empty architecture list would skip the loops and pass without checking
    // anything.
    EXPECT_GT(combinations, 0);
}

// The rows follow the order of precedence: availability, installed, OpenCore, direct upgrade,
// architecture. Each row fixes the inputs that decide it and leaves the later ones open with {},
// which here means any value, not false. "not_available" thus covers 2 × 2 × 2 × 6 = 48
// combinations, "needs_opencore" 2 × 6 = 12 and "intel" just one. Architecture names must match
// exactly, so "X86_64" and "arm64 " with its trailing space both give "unknown".
INSTANTIATE_TEST_SUITE_P(
    Rules, RouteKeyTest,
    ::testing::Values(RouteRule{"not_available", false, {}, {}, {}, kAnyArchitecture, "unknown"},
                      RouteRule{"installed_with_opencore", true, true, true, {}, kAnyArchitecture, "postInstall"},
                      RouteRule{"installed", true, true, false, {}, kAnyArchitecture, "installed"},
                      RouteRule{"needs_opencore", true, false, true, {}, kAnyArchitecture, "oclp"},
                      RouteRule{"direct_apple_upgrade", true, false, false, true, kAnyArchitecture, "appleUpgrade"},
                      RouteRule{"apple_silicon", true, false, false, false, {QStringLiteral("arm64")}, "silicon"},
                      RouteRule{"intel", true, false, false, false, {QStringLiteral("x86_64")}, "intel"},
                      RouteRule{"other_architecture",
                                true,
                                false,
                                false,
                                false,
                                {QStringLiteral("ARM64"), QStringLiteral("X86_64"), QStringLiteral("arm64 "),
                                 QStringLiteral("i386"), QString(), std::nullopt},
                                "unknown"}),
    CaseName());

TEST(InstallationGuideTest, OpenCoreNoteForEachEvidence)
{
    EXPECT_EQ(InstallationGuide::openCoreNote(USBEvidence::Found),
              QStringLiteral("OpenCore files found. Target configuration is not verified; boot "
                             "has not been tested."));
    EXPECT_EQ(InstallationGuide::openCoreNote(USBEvidence::Missing),
              QStringLiteral("OpenCore files not found in the readable EFI. Complete OCLP’s "
                             "external USB handoff and check again before starting."));
    // Unknown evidence and no evidence share this text. Missing has its own, because there the EFI
    // could be read and the files were not in it.
    const QString unverified =
        QStringLiteral("OpenCore files not verified. An unmounted EFI cannot be inspected. Complete OCLP’s "
                       "external USB handoff and confirm the destination model before starting.");
    EXPECT_EQ(InstallationGuide::openCoreNote(USBEvidence::Unknown), unverified);
    EXPECT_EQ(InstallationGuide::openCoreNote(std::nullopt), unverified);
}

} // namespace
} // namespace corbelan
