/*
 * Runs the compatibility service on small script engines kept in fixture folders. The first tests
 * cover creation, where a package is validated, its script evaluated and its catalog decoded, and
 * each way to fail has its kind of CompatibilityError. The later ones call a working service for
 * suggestions, scenario keys, assessments, plans and phone pages, and check what reaches the
 * script and what comes back. creationFailure and callFailure turn an exception into an optional
 * kind, so that tables and expectations can treat success and failure as plain values.
 */
#include "compat/engine/CompatibilityService.h"

#include "CaseName.h"
#include "TestPaths.h"
#include "compat/engine/CompatJson.h"
#include "compat/engine/CompatibilityError.h"
#include "compat/plan/PlanExportError.h"
#include "foundation/JsonCoding.h"
#include "process/DiagnosticsLog.h"
#include "system/HardwareProfile.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

using namespace corbelan;

namespace {

using Kind = CompatibilityError::Kind;

QString engineFolder(const char *name)
{
    // This only builds the path and does not look at the disk, which is what lets a case name a
    // folder that does not exist.
    return (TestPaths::fixturesDir() + QStringLiteral("/engines/")) + QString::fromLatin1(name);
}

QByteArray bytesOf(const char *folder, const char *file)
{
    // The file is opened without the text flag, so its bytes arrive unaltered. The manifest
    // carries a digest of the script, and a translated line ending would already break it.
    QFile input(engineFolder(folder) + QLatin1Char('/') + QString::fromLatin1(file));
    if (!input.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture");
    return input.readAll();
}

QJsonObject json(const char *text)
{
    return parseJsonObject(QByteArray(text), QStringLiteral("test document"));
}

// The kind of error that creating the service gave; nothing when it started.
template <typename Create> std::optional<Kind> creationFailure(Create create)
{
    // Only CompatibilityError is turned into a value. An exception of another type passes through
    // and fails the test.
    try {
        create();
        return std::nullopt;
    } catch (const CompatibilityError &error) {
        return error.kind();
    }
}

template <typename Call> std::optional<Kind> callFailure(Call call)
{
    // Does the same for a call on a service that is already running. What the call returns is
    // dropped, so callers that need the result make the call directly.
    try {
        call();
        return std::nullopt;
    } catch (const CompatibilityError &error) {
        return error.kind();
    }
}

HardwareProfile profileOf(const QString &modelIdentifier)
{
    HardwareProfile profile;
    // The fixture script chooses its behaviour by the model, for example Throwing1,1 or
    // NullKey1,1, so tests steer it with this one value while the rest of the profile stays the
    // same.
    profile.modelIdentifier = modelIdentifier;
    profile.osVersion = QStringLiteral("10.15.7");
    profile.graphics = {QStringLiteral("Intel Iris Pro")};
    return profile;
}

struct PackageCase
{
    const char *name;
    const char *folder;
    // Edits the manifest before the service sees it; null leaves it as it is in the folder.
    std::function<void(QJsonObject &)> changeManifest;
    // No value means that the service must start.
    std::optional<Kind> failure;
};

class KnowledgePackageTest : public ::testing::TestWithParam<PackageCase>
{
};

TEST_P(KnowledgePackageTest, ValidatesBeforeItStarts)
{
    const PackageCase &package = GetParam();
    QJsonObject manifest = parseJsonObject(bytesOf(package.folder, "knowledge-manifest.json"), QString());
    // The check is needed because calling an empty std::function throws.
    if (package.changeManifest)
        package.changeManifest(manifest);
    const QByteArray code = bytesOf(package.folder, "engine.js");
    // The manifest is written out again even when nothing was changed, so its layout differs from
    // the file. That does no harm, as the unchanged working case shows: its values count, while
    // the script is passed on byte for byte.
    EXPECT_EQ(creationFailure([&] { CompatibilityService service(code, toCompactJson(manifest)); }), package.failure);
}

// InvalidKnowledge stands for a manifest that does not fit or a script that does not match it or
// is not UTF-8. EvaluationFailed stands for a script that passes those checks but throws, yields
// no engine object, or has a missing or undecodable catalog.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnowledgePackageTest,
    ::testing::Values(
        PackageCase{"working", "working", nullptr, std::nullopt},
        PackageCase{"upper_case_digest", "working",
                    [](QJsonObject &m) {
                        // The digest still stands for the same bytes, but it is compared as text,
                        // so upper case must be refused.
                        m.insert(QStringLiteral("sha256"), m.value(QStringLiteral("sha256")).toString().toUpper());
                    },
                    Kind::InvalidKnowledge},
        PackageCase{"digest_of_other_bytes", "working",
                    [](QJsonObject &m) {
                        // The digest is borrowed from another package's manifest, so what is wrong
                        // with it is that it belongs to a different script.
                        const QJsonObject other =
                            parseJsonObject(bytesOf("number", "knowledge-manifest.json"), QString());
                        m.insert(QStringLiteral("sha256"), other.value(QStringLiteral("sha256")));
                    },
                    Kind::InvalidKnowledge},
        PackageCase{"schema_version_2", "working", [](QJsonObject &m) { m.insert(QStringLiteral("schemaVersion"), 2); },
                    Kind::InvalidKnowledge},
        PackageCase{"schema_version_as_text", "working",
                    [](QJsonObject &m) { m.insert(QStringLiteral("schemaVersion"), QStringLiteral("1")); },
                    Kind::InvalidKnowledge},
        PackageCase{"without_knowledge_version", "working",
                    [](QJsonObject &m) { m.remove(QStringLiteral("knowledgeVersion")); }, Kind::InvalidKnowledge},
        PackageCase{"other_knowledge_version", "working",
                    [](QJsonObject &m) { m.insert(QStringLiteral("knowledgeVersion"), QStringLiteral("fixture-2")); },
                    Kind::InvalidKnowledge},
        PackageCase{"script_not_utf8", "not-utf8", nullptr, Kind::InvalidKnowledge},
        PackageCase{"script_throws", "throws", nullptr, Kind::EvaluationFailed},
        PackageCase{"script_is_a_number", "number", nullptr, Kind::EvaluationFailed},
        PackageCase{"script_is_a_string", "string", nullptr, Kind::EvaluationFailed},
        PackageCase{"script_is_undefined", "undefined", nullptr, Kind::EvaluationFailed},
        PackageCase{"without_catalog", "no-catalog", nullptr, Kind::EvaluationFailed},
        PackageCase{"catalog_decodes_before_version_check", "bad-model", nullptr, Kind::EvaluationFailed},
        PackageCase{"numeric_knowledge_version", "numeric-version", nullptr, std::nullopt}),
    CaseName());

// The person sees that the engine failed; support needs to know where its output stopped fitting.
TEST(KnowledgePackageTest, ACatalogThatDoesNotDecodeLogsTheKeyPath)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString logFile = folder.filePath(QStringLiteral("Tessary.log"));
    // The log is one object shared by the whole process, so it is pointed at the temporary file
    // just for this creation. It has to be switched back before the file is read and before the
    // folder is deleted at the end of the test.
    DiagnosticsLog::shared().use(logFile);
    // The outcome is kept and compared further down, once the log has been switched back.
    const auto failure = creationFailure([] {
        CompatibilityService service(bytesOf("bad-model", "engine.js"),
                                     bytesOf("bad-model", "knowledge-manifest.json"));
    });
    DiagnosticsLog::shared().use(std::nullopt); // hands over what was recorded before it

    EXPECT_EQ(failure, Kind::EvaluationFailed);
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[engine] An engine result did not decode:"))) << qPrintable(text);
    // The path starts at the first element of a list. The key after the dot is left open, so the
    // check does not depend on which field failed first.
    EXPECT_TRUE(text.contains(QStringLiteral("at \"[0]."))) << qPrintable(text);
}

// The parameterised suite is registered as Cases/KnowledgePackageTest, so a plain TEST can use the
// same suite name without a clash.
TEST(KnowledgePackageTest, ManifestThatIsNotJsonIsInvalidKnowledge)
{
    // The script is the one from the working package, which leaves the manifest as the only
    // possible cause.
    EXPECT_EQ(
        creationFailure([] { CompatibilityService service(bytesOf("working", "engine.js"), "schemaVersion: 1"); }),
        Kind::InvalidKnowledge);
}

struct FolderCase
{
    const char *name;
    const char *folder;
    std::optional<Kind> failure;
};

class KnowledgeFolderTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(KnowledgeFolderTest, NeedsBothResources)
{
    // Given a folder, the service finds script and manifest itself, whereas the tests above hand
    // it the bytes.
    EXPECT_EQ(creationFailure([] { CompatibilityService service(engineFolder(GetParam().folder)); }),
              GetParam().failure);
}

// A resource that cannot be found is Unavailable. This keeps it apart from InvalidKnowledge, which
// is for resources that were read but did not pass validation.
INSTANTIATE_TEST_SUITE_P(Cases, KnowledgeFolderTest,
                         ::testing::Values(FolderCase{"working", "working", std::nullopt},
                                           FolderCase{"missing_folder", "no-such-folder", Kind::Unavailable},
                                           FolderCase{"missing_manifest", "engine-only", Kind::Unavailable},
                                           FolderCase{"missing_script", "manifest-only", Kind::Unavailable}),
                         CaseName());

class WorkingEngineTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts with a new service.
    // The tests that expect "Assessment call 1" depend on that, because the script counts its
    // assessments.
    CompatibilityService service{engineFolder("working")};
};

TEST_F(WorkingEngineTest, KeepsTheCatalogInItsOrder)
{
    const QList<MacModel> models{{QStringLiteral("MacBookPro11,4"),
                                  QStringLiteral("MacBook Pro (Retina, 15-inch, Mid 2015)"),
                                  QStringLiteral("MacBook Pro"), QStringLiteral("x86_64")},
                                 {QStringLiteral("Macmini9,1"), QStringLiteral("Mac mini (M1, 2020)"),
                                  QStringLiteral("Mac mini"), std::nullopt}};
    // Comparing whole lists checks order as well as content. The second model has no architecture
    // and must still be kept.
    EXPECT_EQ(service.models(), models);
    EXPECT_EQ(service.releases(), (QList<Release>{{14, QStringLiteral("Sonoma")},
                                                  {12, QStringLiteral("Monterey")},
                                                  {10.15, QStringLiteral("Catalina")}}));
    const QList<ReviewedPatcherRelease> reviewed{
        {QStringLiteral("2.0.2"), QStringLiteral("stable"), QStringLiteral("2024-10-01"), QList<double>{11, 14},
         QStringLiteral("2024-10-02")},
        {QStringLiteral("1.5.0"), QStringLiteral("stable"), QStringLiteral("2024-05-01"), std::nullopt, std::nullopt}};
    // The second release has neither scope nor review date; both must come through as absent, not
    // as an empty list or empty text.
    EXPECT_EQ(service.reviewedPatcherReleases(), reviewed);
}

TEST_F(WorkingEngineTest, OffersEveryReleaseWithAPackageInCatalogOrder)
{
    const QStringList hosts{QStringLiteral("example.org")};
    const QString signer = QStringLiteral("Developer ID Installer: Example Signer (ABCDE12345)");
    // The prerelease stays ahead of the stable release, so offers are neither sorted by channel
    // nor filtered by it. Its version goes into the release page address as it is, with the space
    // and the # unescaped, and its digest keeps its upper case. Version 1.5.0 is among the
    // reviewed releases but has no offer here.
    const QList<PatcherDownloadOffer> offers{
        {QStringLiteral("2.1.0 beta#1"), QStringLiteral("prerelease"), QStringLiteral("2024-11-01"),
         QStringLiteral("OpenCore-Patcher-beta.pkg"), QStringLiteral("https://example.org/beta.pkg"), 5368709120LL,
         QStringLiteral("ABCDEF0123"),
         QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.1.0 beta#1"), signer,
         QStringLiteral("ABCDE12345"), true, hosts, QStringLiteral("https://api.example.org/releases"),
         QStringLiteral("https://example.org/releases")},
        {QStringLiteral("2.0.2"), QStringLiteral("stable"), QStringLiteral("2024-10-01"),
         QStringLiteral("OpenCore-Patcher.pkg"), QStringLiteral("https://example.org/2.0.2.pkg"), 1024,
         QStringLiteral("0a1b"),
         QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.0.2"), signer,
         QStringLiteral("ABCDE12345"), true, hosts, QStringLiteral("https://api.example.org/releases"),
         QStringLiteral("https://example.org/releases")}};
    EXPECT_EQ(service.reviewedPatcherPackages(), offers);
}

struct SuggestionCase
{
    const char *name;
    const char *model;
    std::optional<TargetSuggestion> suggestion; // nothing: the call fails
};

class AutomaticTargetTest : public ::testing::TestWithParam<SuggestionCase>
{
};

TEST_P(AutomaticTargetTest, ReadsTheSuggestion)
{
    CompatibilityService service(engineFolder("working"));
    const HardwareProfile profile = profileOf(QString::fromLatin1(GetParam().model));
    // Without an expected suggestion the call itself must fail, so the two outcomes need separate
    // expectations.
    if (GetParam().suggestion) {
        EXPECT_EQ(service.automaticTarget(profile), *GetParam().suggestion);
    } else {
        EXPECT_EQ(callFailure([&] { (void)service.automaticTarget(profile); }), Kind::EvaluationFailed);
    }
}

// A missing major and a null one both mean that there is nothing to suggest, and the reason is
// still delivered. A missing reason, or null instead of a suggestion, fails the call.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutomaticTargetTest,
    ::testing::Values(
        SuggestionCase{"with_major", "Macmini9,1", TargetSuggestion{14, QStringLiteral("Newest for Macmini9,1")}},
        SuggestionCase{"without_major", "NoMajor1,1", TargetSuggestion{std::nullopt, QStringLiteral("Nothing newer")}},
        SuggestionCase{"null_major", "NullMajor1,1", TargetSuggestion{std::nullopt, QStringLiteral("Nothing newer")}},
        SuggestionCase{"without_reason", "NoReason1,1", std::nullopt},
        SuggestionCase{"null", "NullSuggestion1,1", std::nullopt}),
    CaseName());

TEST_F(WorkingEngineTest, ScenarioKeyIsTheScriptsValueAsText)
{
    EXPECT_EQ(service.targetScenarioKey(profileOf(QStringLiteral("MacBookPro11,4")), false),
              QStringLiteral("target_v1_detected_MacBookPro11_4"));
    // The flag swaps "detected" for "manual" in the key. In both keys the comma of the model
    // identifier comes back as an underscore.
    EXPECT_EQ(service.targetScenarioKey(profileOf(QStringLiteral("MacBookPro11,4")), true),
              QStringLiteral("target_v1_manual_MacBookPro11_4"));
    // Null is the one result here that means no key. Undefined and numbers are turned into text
    // the way JavaScript does it, giving "undefined" and "42".
    EXPECT_EQ(service.targetScenarioKey(profileOf(QStringLiteral("NullKey1,1")), false), std::nullopt);
    EXPECT_EQ(service.targetScenarioKey(profileOf(QStringLiteral("UndefinedKey1,1")), false),
              QStringLiteral("undefined"));
    EXPECT_EQ(service.targetScenarioKey(profileOf(QStringLiteral("NumberKey1,1")), false), QStringLiteral("42"));
    EXPECT_EQ(callFailure([&] { (void)service.targetScenarioKey(profileOf(QStringLiteral("Throwing1,1")), false); }),
              Kind::EvaluationFailed);
}

TEST_F(WorkingEngineTest, NonFiniteTargetFailsWithoutAskingTheScript)
{
    const HardwareProfile profile = profileOf(QStringLiteral("MacBookPro11,4"));
    // JSON has no form for these three values, so they must be refused before anything is sent to
    // the script.
    for (const double target : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(callFailure([&] { (void)service.assess(profile, target); }), Kind::EvaluationFailed);
    }
    // The fixture counts its assessments in the heading: this is the first one it made.
    const CompatibilityAssessment assessment = service.assess(profile, 12);
    // Had the three refused targets reached the script, this would be call 4.
    EXPECT_EQ(assessment.heading, QStringLiteral("Assessment call 1"));
    EXPECT_EQ(assessment.targetMajor, 12.0);
    // The fixture reports the JavaScript type of the target it was given, so this shows that the
    // target crosses as a number and not as text.
    EXPECT_EQ(assessment.limitations, QStringList{QStringLiteral("target type number")});
}

TEST_F(WorkingEngineTest, WithoutATargetAssessesTheAutomaticOneOrNull)
{
    // With no target given, the service uses the automatic one, which is 14 for this model
    // according to the suggestion table above.
    const CompatibilityAssessment automatic = service.assess(profileOf(QStringLiteral("Macmini9,1")), std::nullopt);
    EXPECT_EQ(automatic.targetName, QStringLiteral("target 14"));

    const CompatibilityAssessment none = service.assess(profileOf(QStringLiteral("NoMajor1,1")), std::nullopt);
    EXPECT_EQ(none.targetName, QStringLiteral("no target"));
    EXPECT_EQ(none.targetMajor, std::nullopt);
    // In JavaScript typeof null is "object", so this line shows that a missing target is passed as
    // null; undefined would have been reported as "undefined".
    EXPECT_EQ(none.limitations, QStringList{QStringLiteral("target type object")});

    // When the suggestion cannot be read, the assessment fails too instead of going on without a
    // target.
    EXPECT_EQ(callFailure([&] { (void)service.assess(profileOf(QStringLiteral("NullSuggestion1,1")), std::nullopt); }),
              Kind::EvaluationFailed);
}

TEST_F(WorkingEngineTest, ProfileTextCrossesAsDataNotAsCode)
{
    HardwareProfile profile;
    // The text holds quotes and a bracket that would end a string literal or a call, a line break,
    // a backslash sequence that must not turn into the letter A, and characters beyond ASCII, one
    // of which needs two UTF-16 units. Pasted into source text, it would run or change; as data,
    // it comes back identical.
    profile.modelIdentifier = QStringLiteral("Mac\"Pro'); throw 1; //\n\\u0041 \u00e9\U0001F600");
    profile.identityConflict = true;
    const CompatibilityAssessment assessment = service.assess(profile, 14);
    // The fixture's summary is JSON.stringify of the profile it received.
    QJsonObject expected;
    // The profile sets no system version, and the expected object has no key for one: absent
    // optionals are left out, while empty lists and the conflict flag are sent.
    expected.insert(QStringLiteral("modelIdentifier"), *profile.modelIdentifier);
    expected.insert(QStringLiteral("graphics"), QJsonArray());
    expected.insert(QStringLiteral("identityConflict"), true);
    expected.insert(QStringLiteral("warnings"), QJsonArray());
    // The summary is parsed before comparing, so the order in which the script wrote the keys does
    // not matter.
    EXPECT_EQ(parseJsonObject(assessment.summary.toUtf8(), QString()), expected);
    EXPECT_EQ(assessment.modelId, profile.modelIdentifier);
}

TEST_F(WorkingEngineTest, AssessmentOfTheWrongShapeFails)
{
    // Here the script returns normally and the decoding fails; in the next expectation the script
    // itself throws. Callers see the same kind for both.
    EXPECT_EQ(callFailure([&] { (void)service.assess(profileOf(QStringLiteral("BadShape1,1")), 14); }),
              Kind::EvaluationFailed);
    EXPECT_EQ(callFailure([&] { (void)service.assess(profileOf(QStringLiteral("Throwing1,1")), 14); }),
              Kind::EvaluationFailed);
}

TEST_F(WorkingEngineTest, PlanGetsTheAssessmentBackUnchanged)
{
    const CompatibilityAssessment assessment = service.assess(profileOf(QStringLiteral("MacBookPro11,4")), 14);
    const QJsonObject progress = json(R"({"schemaVersion": 1, "deviceRole": "primary", "checks": {"backup": true}})");
    const QJsonObject environment = json(R"({"mode": "detected", "graphics": ["Intel Iris Pro"]})");

    // The fixture's plan hands its three inputs back, so each can be compared with what was sent.
    const QJsonObject plan = service.plan(assessment, progress, environment);
    // The assessment travels from the C++ type to JSON, through the script and back, so it is
    // decoded before comparing. Progress and environment are JSON already and are compared
    // directly.
    EXPECT_EQ(compatibilityAssessmentFromJson(plan.value(QStringLiteral("assessment")).toObject()), assessment);
    EXPECT_EQ(plan.value(QStringLiteral("progress")).toObject(), progress);
    EXPECT_EQ(plan.value(QStringLiteral("environment")).toObject(), environment);
}

TEST_F(WorkingEngineTest, AFailedCallLeavesTheServiceUsable)
{
    const HardwareProfile profile = profileOf(QStringLiteral("MacBookPro11,4"));
    const CompatibilityAssessment assessment = service.assess(profile, 14);
    // For plans the fixture takes its behaviour from the environment's mode. A null plan has to
    // fail just like a thrown exception and must not pass as an empty plan.
    EXPECT_EQ(callFailure([&] { (void)service.plan(assessment, {}, json(R"({"mode": "throw"})")); }),
              Kind::EvaluationFailed);
    EXPECT_EQ(callFailure([&] { (void)service.plan(assessment, {}, json(R"({"mode": "null"})")); }),
              Kind::EvaluationFailed);

    EXPECT_FALSE(service.plan(assessment, {}, json(R"({"mode": "detected"})")).isEmpty());
    EXPECT_EQ(service.targetScenarioKey(profile, false), QStringLiteral("target_v1_detected_MacBookPro11_4"));
    // The count goes on at 2, so the failed plans neither restarted the script nor lost its state.
    EXPECT_EQ(service.assess(profile, 12).heading, QStringLiteral("Assessment call 2"));
    // The page shows call 1 because it is made from the assessment passed in, although the service
    // has since made a second one.
    EXPECT_EQ(service.phoneHTML(assessment, {}, json(R"({"mode": "detected"})")),
              QStringLiteral("<html><body><h1>Assessment call 1</h1></body></html>"));
}

struct PhonePlanCase
{
    const char *name;
    const char *mode;
};

class PhonePlanTest : public ::testing::TestWithParam<PhonePlanCase>
{
};

TEST_P(PhonePlanTest, AnythingButANonEmptyStringIsAnInvalidDocument)
{
    CompatibilityService service(engineFolder("working"));
    const CompatibilityAssessment assessment = service.assess(profileOf(QStringLiteral("MacBookPro11,4")), 14);
    QJsonObject environment;
    environment.insert(QStringLiteral("mode"), QString::fromLatin1(GetParam().mode));
    // The phone page reports failure as a PlanExportError and not as a CompatibilityError, so
    // callFailure cannot be used here. This holds even for the row in which the script throws.
    try {
        (void)service.phoneHTML(assessment, {}, environment);
        FAIL() << "a document was returned";
    } catch (const PlanExportError &error) {
        EXPECT_EQ(error, PlanExportError::invalidDocument());
        EXPECT_STREQ(error.what(), "The phone plan could not be created. Your saved preparation has not been changed.");
    }
    // The same service must still deliver a page once the mode is a working one.
    EXPECT_FALSE(service.phoneHTML(assessment, {}, json(R"({"mode": "detected"})")).isEmpty());
}

// An empty string counts as a failure although it has the right type, because an empty page is of
// no use to the reader.
INSTANTIATE_TEST_SUITE_P(Cases, PhonePlanTest,
                         ::testing::Values(PhonePlanCase{"empty", "empty"}, PhonePlanCase{"number", "number"},
                                           PhonePlanCase{"undefined", "undefined"}, PhonePlanCase{"throws", "throw"}),
                         CaseName());

TEST(CompatibilityErrorTest, SaysWhatHappened)
{
    // EXPECT_STREQ compares the characters and not the pointers. The full wording is pinned, so a
    // change to a message has to be made here too.
    EXPECT_STREQ(CompatibilityError::unavailable().what(), "The local compatibility engine could not be loaded.");
    EXPECT_STREQ(CompatibilityError::invalidKnowledge().what(),
                 "The local knowledge package failed validation. Rebuild or restore the bundled resources.");
    EXPECT_STREQ(CompatibilityError::evaluationFailed().what(),
                 "Compatibility could not be assessed. No upgrade recommendation is available.");
}

} // namespace
