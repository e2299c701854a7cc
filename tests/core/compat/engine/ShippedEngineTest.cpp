/*
 * Runs the shipped knowledge engine and compares its answers with tables written by hand. A
 * hardware profile and a target go into assess(), and the resulting assessment goes, with the
 * user's answers and an environment, into plan() for the upgrade plan or into phoneHTML() for a
 * page to read on a phone. Further tests look at the catalog, the keys under which targets are
 * remembered, and the wording when no verdict is possible. The tests share one service, so a
 * result must not depend on what was asked before.
 */
#include "compat/engine/CompatibilityService.h"
#include "compat/plan/PlanJson.h"

#include "CaseName.h"
#include "system/HardwareProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

using namespace corbelan;

// The knowledge package that ships in the core resource bundle, run through the compatibility
// service as the program runs it. Expected verdicts come from the release self-test's fixture
// table and from the reference facts on each model (Apple's last supported macOS, the patcher's
// model list and coverage), not from the script.

namespace {

// A null pointer leaves the field at its default, which is how the tables express a model or a
// version that could not be read. An empty string would be a value that was given.
HardwareProfile profileOf(const char *model, const char *osVersion, bool identityConflict = false)
{
    HardwareProfile profile;
    if (model)
        profile.modelIdentifier = QString::fromLatin1(model);
    if (osVersion)
        profile.osVersion = QString::fromLatin1(osVersion);
    profile.identityConflict = identityConflict;
    return profile;
}

// Everything is ticked and acknowledged, so a plan graded "verify" or "stop" in the fixture table
// gets that grade from the verdict and not from an unfinished checklist.
QJsonObject fixedAnswers()
{
    return QJsonObject{
        {QStringLiteral("schemaVersion"), 1},
        {QStringLiteral("deviceRole"), QStringLiteral("secondary")},
        {QStringLiteral("checks"), QJsonObject{{QStringLiteral("backup"), true},
                                               {QStringLiteral("storage"), true},
                                               {QStringLiteral("apps"), true},
                                               {QStringLiteral("recovery"), true},
                                               {QStringLiteral("limitations"), true}}},
        {QStringLiteral("unsupportedAcknowledged"), true},
        {QStringLiteral("reviewRequired"), false},
    };
}

// The opposite of the fixed answers: no role chosen, nothing ticked and nothing acknowledged.
QJsonObject emptyAnswers()
{
    return QJsonObject{{QStringLiteral("schemaVersion"), 1},
                       {QStringLiteral("deviceRole"), QStringLiteral("unknown")},
                       {QStringLiteral("checks"), QJsonObject{}},
                       {QStringLiteral("unsupportedAcknowledged"), false},
                       {QStringLiteral("reviewRequired"), false}};
}

// The version here is the same for each fixture and may differ from the one in its profile: the
// patched MacBook Pro is assessed on 11.7 while its environment says 15.7. The status is settled
// before this object comes into play, since assess() takes only the profile and the target.
QJsonObject manualEnvironment()
{
    return QJsonObject{{QStringLiteral("mode"), QStringLiteral("manual")},
                       {QStringLiteral("osVersion"), QStringLiteral("15.7")},
                       {QStringLiteral("graphics"), QJsonArray{}}};
}

// The verdict panel's key findings: on the reported hardware, the patcher's findings that are
// more than a point to check.
bool hasKeyFindings(const CompatibilityAssessment &assessment)
{
    // The second condition also guards the dereference below, because the compatibility part of an
    // assessment can be absent.
    if (assessment.assessmentScope != QLatin1String("reported-hardware") || !assessment.compatibility)
        return false;
    const auto &findings = assessment.compatibility->oclp.findings;
    // One finding of another severity is enough. An empty list gives false, as does a list that
    // holds only "check" entries.
    return std::any_of(findings.begin(), findings.end(),
                       [](const CompatibilityFinding &finding) { return finding.severity != QLatin1String("check"); });
}

// One service for the whole program run: starting the engine is the expensive part.
CompatibilityService &shippedService()
{
    // Built on the first call and not during static initialization, so the engine starts inside a
    // running test and not before main(). It then lives until the program exits.
    static std::unique_ptr<CompatibilityService> service = std::make_unique<CompatibilityService>();
    return *service;
}

// The profile is built from the model, version and conflict flag. The status is expected from the
// assessment, the grade from the plan made out of it.
struct FixtureCase
{
    const char *name;
    const char *model;
    const char *osVersion;
    bool identityConflict;
    double target;
    const char *status;
    const char *grade;
};

// Rows differ on purpose in a single input where they can. The iMac20,2 on 15.7 is "official" for
// 26; with only the conflict flag set, or only the version missing, it turns "unknown" and the
// grade drops from "official" to "stop". The MacBookPro11,3 is "experimental" going from 11.7 to
// 26, but "downgrade" going from 26.0 to 11.
const std::array kFixtures = {
    FixtureCase{"supportedIntelIMac", "iMac20,2", "15.7", false, 26, "official", "official"},
    FixtureCase{"patchedMacBookPro", "MacBookPro11,3", "11.7", false, 26, "experimental", "verify"},
    FixtureCase{"t2MacBookProBeyondApple", "MacBookPro15,1", "15.7", false, 26, "blocked", "stop"},
    FixtureCase{"t2MacBookAirBeyondApple", "MacBookAir8,1", "14.7", false, 26, "blocked", "stop"},
    FixtureCase{"modelNotInCatalog", "Mac99,99", "26.0", false, 26, "unknown", "stop"},
    FixtureCase{"earlierRelease", "MacBookPro11,3", "26.0", false, 11, "downgrade", "stop"},
    FixtureCase{"identityConflict", "iMac20,2", "15.7", true, 26, "unknown", "stop"},
    FixtureCase{"installedMacOSMissing", "iMac20,2", nullptr, false, 26, "unknown", "stop"},
};

} // namespace

// The release self-test's table: five passes over the eight fixture Macs, each assessed,
// planned and exported with the fixed answers and the fixed manual environment.
TEST(ShippedReleaseFixtureTest, EveryFixtureComesOutAsTabledInFivePasses)
{
    CompatibilityService &service = shippedService();
    // Repeating the table on the same service would reveal state that one assessment leaves behind
    // for the next.
    for (int pass = 1; pass <= 5; ++pass) {
        for (const FixtureCase &fixture : kFixtures) {
            // Names the pass and the fixture in each failure message, which the loops would
            // otherwise leave out.
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", " << fixture.name);
            const CompatibilityAssessment assessment =
                service.assess(profileOf(fixture.model, fixture.osVersion, fixture.identityConflict), fixture.target);
            // The typed calls: the plan must decode into the plan records as a whole.
            const UpgradePlan plan = service.plan(assessment, plannerProgressFromJson(fixedAnswers()),
                                                  plannerEnvironmentFromJson(manualEnvironment()));
            const QString html = service.phoneHTML(assessment, fixedAnswers(), manualEnvironment());

            EXPECT_EQ(assessment.status, QLatin1String(fixture.status));
            EXPECT_EQ(plan.readiness.grade, QLatin1String(fixture.grade));
            // Four tasks are common to all plans, and key findings add a fifth. Since the expected
            // size is computed from the assessment, a changed finding moves both sides together.
            EXPECT_EQ(plan.checklist.size(), hasKeyFindings(assessment) ? 5 : 4);
            EXPECT_EQ(plan.troubleshooting.size(), 8);
            // A plan may have no key, but one that is present must fit the pattern: "v1_", the
            // mode, then 1 to 170 characters. Hyphens are allowed here, unlike in the keys for
            // remembered targets.
            if (plan.context.key) {
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^v1_(detected|manual)_[A-Za-z0-9_-]{1,170}$"))
                                .match(*plan.context.key)
                                .hasMatch())
                    << plan.context.key->toStdString();
            }
            // These three hold for each fixture whatever its verdict: the page carries its
            // disclaimer, contains no script element and does not use the word "creator" in any
            // casing.
            EXPECT_TRUE(html.contains(QLatin1String("not installation approval")));
            EXPECT_FALSE(html.contains(QLatin1String("<script")));
            EXPECT_FALSE(html.contains(QLatin1String("creator"), Qt::CaseInsensitive));
            const QString status = QLatin1String(fixture.status);
            // Without a verdict the assessment must not point to an official path either.
            if (status == QLatin1String("unknown")) {
                EXPECT_TRUE(assessment.officialPaths.isEmpty());
            }
            if (status == QLatin1String("blocked")) {
                EXPECT_TRUE(html.contains(QLatin1String("No supported route")));
                EXPECT_TRUE(html.contains(QLatin1String("newest version Apple supports")));
            }
            // Applies to the patched MacBook Pro, the one fixture with this status. Its target is
            // 26, for which the patcher route is the prerelease one, and the page has to say so.
            if (status == QLatin1String("experimental")) {
                EXPECT_EQ(assessment.route, QStringLiteral("oclp-prerelease"));
                EXPECT_TRUE(html.contains(QLatin1String("OCLP prerelease only")));
            }
        }
    }
}

TEST(ShippedReleaseFixtureTest, AutomaticTargetPlanHasAKeyTheStoreCanSaveAndList)
{
    CompatibilityService &service = shippedService();
    const HardwareProfile imac = profileOf("iMac20,2", "15.7");
    // The profile is on 15.7 and its model is official for 26, so 26 is what the service must pick
    // by itself. The plan below is then made without naming a target.
    EXPECT_EQ(service.automaticTarget(imac).major, 26.0);
    // This form of plan() takes and returns plain JSON, unlike the typed call in the fixture test,
    // so the fields are read as the engine wrote them.
    const QJsonObject plan = service.plan(service.assess(imac, std::nullopt), fixedAnswers(), manualEnvironment());
    const QString key = plan.value(QStringLiteral("context")).toObject().value(QStringLiteral("key")).toString();
    // Here the key is required: a missing one reads as an empty string, which the pattern rejects.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^v1_(detected|manual)_[A-Za-z0-9_-]{1,170}$")).match(key).hasMatch())
        << qPrintable(key);
    // The engine uses the answers as given, for the tasks this plan has.
    EXPECT_EQ(plan.value(QStringLiteral("progress"))
                  .toObject()
                  .value(QStringLiteral("checks"))
                  .toObject()
                  .value(QStringLiteral("backup")),
              QJsonValue(true));
}

TEST(ShippedReleaseFixtureTest, DetectedFindingsReachOnlyDetectedPlans)
{
    CompatibilityService &service = shippedService();
    // A default profile has neither model nor version, so the verdict is unknown. Preparation
    // findings must reach the plan even then.
    const CompatibilityAssessment unread = service.assess(HardwareProfile{}, std::nullopt);
    EXPECT_EQ(unread.status, QLatin1String("unknown"));
    // The storage figure is 12,000,000,000 bytes, or 12 GB, which the plan is expected to rate as
    // "below-reference" further down. The findings travel inside the environment object, next to
    // the mode.
    const QJsonObject findings{
        {QStringLiteral("checkedAt"), QStringLiteral("2026-03-02T09:00:00Z")},
        {QStringLiteral("storage"), QJsonObject{{QStringLiteral("availableBytes"), 12000000000.0},
                                                {QStringLiteral("purgeableEstimateIsLarger"), false},
                                                {QStringLiteral("context"), QStringLiteral("Startup volume (/)")}}},
        {QStringLiteral("power"), QStringLiteral("unavailable")}};
    const QJsonObject detected = service.plan(unread, emptyAnswers(),
                                              QJsonObject{{QStringLiteral("mode"), QStringLiteral("detected")},
                                                          {QStringLiteral("graphics"), QJsonArray{}},
                                                          {QStringLiteral("findings"), findings}});
    const QJsonObject manual = service.plan(
        unread, emptyAnswers(),
        QJsonObject{{QStringLiteral("mode"), QStringLiteral("manual")}, {QStringLiteral("graphics"), QJsonArray{}}});

    const QJsonObject detectedPreparation = detected.value(QStringLiteral("detectedPreparation")).toObject();
    const QJsonArray rows = detectedPreparation.value(QStringLiteral("rows")).toArray();
    // The row is looked up by its id, so the test does not depend on the order in which the engine
    // lists the rows.
    const auto storage = std::find_if(rows.begin(), rows.end(), [](const QJsonValue &row) {
        return row.toObject().value(QStringLiteral("id")).toString() == QLatin1String("storage");
    });
    // Must be an ASSERT, because the next check dereferences the iterator.
    ASSERT_NE(storage, rows.end());
    EXPECT_EQ(storage->toObject().value(QStringLiteral("status")).toString(), QLatin1String("below-reference"));
    const QJsonObject manualPreparation = manual.value(QStringLiteral("detectedPreparation")).toObject();
    // The manual plan has to report that it holds no local findings and list no rows. A missing
    // "detectedPreparation" object would read the same way, since absent JSON values turn into
    // false and an empty array.
    EXPECT_FALSE(manualPreparation.value(QStringLiteral("local")).toBool());
    EXPECT_TRUE(manualPreparation.value(QStringLiteral("rows")).toArray().isEmpty());
}

namespace {

// Expected verdicts for the targets 10.14, 11, 13, 14, 15 and 26, in that order:
// "official" (route apple), "stable" and "prerelease" (experimental through OpenCore Legacy
// Patcher), "blocked" (no route), "earlier" (downgrade through Apple's installer), "earlier-oclp"
// (downgrade through the patcher), "unknown".
constexpr std::array<double, 6> kTargets = {10.14, 11, 13, 14, 15, 26};

// The verdicts line up with kTargets by position, so the fourth entry is the one for macOS 14.
// Without memoryBytes the amount of memory counts as not known, which is a different input from a
// small amount.
struct ModelCase
{
    const char *name;
    const char *model;
    const char *osVersion;
    std::optional<quint64> memoryBytes;
    std::array<const char *, 6> verdicts;
};

// Each row is one Mac tried against six targets. "blocked" can stand at either end of a row:
// MacBookPro16,1 has it for 10.14, which is too old for that Mac, and MacBookAir8,1 has it for 15
// and 26, which are too new.
class ShippedModelVerdictTest : public ::testing::TestWithParam<ModelCase>
{
};

// Splits the one-word verdict of the table into the two values the assessment carries.
// "earlier-oclp", for instance, becomes status "downgrade" with route "oclp-stable". "blocked" and
// "unknown" fall through to the end and keep their own name as status, with an empty route. A
// misspelt verdict takes the same way out and then fails the status comparison.
std::pair<QString, QString> expectedStatusAndRoute(const QString &verdict)
{
    if (verdict == QLatin1String("official"))
        return {QStringLiteral("official"), QStringLiteral("apple")};
    if (verdict == QLatin1String("stable"))
        return {QStringLiteral("experimental"), QStringLiteral("oclp-stable")};
    if (verdict == QLatin1String("prerelease"))
        return {QStringLiteral("experimental"), QStringLiteral("oclp-prerelease")};
    if (verdict == QLatin1String("earlier"))
        return {QStringLiteral("downgrade"), QStringLiteral("apple")};
    if (verdict == QLatin1String("earlier-oclp"))
        return {QStringLiteral("downgrade"), QStringLiteral("oclp-stable")};
    return {verdict, QString()};
}

// 2^30 bytes. The memory rows for MacBook5,2 use it: with 2 GiB the targets from 14 upward are
// "blocked", while with 4 GiB the row equals the one without a memory figure.
constexpr quint64 kGiB = 1073741824;
using V = std::array<const char *, 6>;

} // namespace

TEST_P(ShippedModelVerdictTest, StatusAndRouteFollowTheReferenceFacts)
{
    // As an example, MacBookPro11,3 on 15.7 gives "earlier" for 10.14 and 11, which go through
    // Apple's installer, and "earlier-oclp" for 13 and 14, which need the patcher to go back.
    // Target 15 is the installed release and counts as "stable", not as a downgrade, and 26 is
    // "prerelease".
    const ModelCase &model = GetParam();
    HardwareProfile profile = profileOf(model.model, model.osVersion);
    profile.memoryBytes = model.memoryBytes;
    for (std::size_t index = 0; index < kTargets.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "target " << kTargets[index]);
        const CompatibilityAssessment assessment = shippedService().assess(profile, kTargets[index]);
        const auto [status, route] = expectedStatusAndRoute(QLatin1String(model.verdicts[index]));
        EXPECT_EQ(assessment.status, status);
        // An absent route is compared as an empty string, which is what the expectation holds for
        // "blocked" and "unknown".
        EXPECT_EQ(assessment.route.value_or(QString()), route);
        // For a model outside the catalog only the status, the missing route and the empty paths
        // are checked. Scope and target are expected only where there is a verdict.
        if (status == QLatin1String("unknown")) {
            EXPECT_TRUE(assessment.officialPaths.isEmpty());
        } else {
            EXPECT_EQ(assessment.assessmentScope, QLatin1String("reported-hardware"));
            EXPECT_EQ(assessment.targetMajor, kTargets[index]);
            // The patcher must be required exactly when the route is one of its own: true for both
            // experimental routes and for "earlier-oclp", false for Apple's routes and for
            // "blocked", whose route is empty.
            EXPECT_EQ(assessment.requiresOpenCore(), route.startsWith(QLatin1String("oclp")));
        }
    }
}

// Last native macOS and patcher listing per model as in the reference facts; installed macOS is
// a release the model really runs.
INSTANTIATE_TEST_SUITE_P(
    Catalog, ShippedModelVerdictTest,
    ::testing::Values(
        // MacBook
        ModelCase{"MacBook2008",
                  "MacBook4,1",
                  "10.7.5",
                  {},
                  V{"blocked", "blocked", "blocked", "blocked", "blocked", "blocked"}},
        ModelCase{"MacBook2009",
                  "MacBook5,2",
                  "10.11.6",
                  {},
                  V{"blocked", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacBook2009With2GB", "MacBook5,2", "10.11.6", 2 * kGiB,
                  V{"blocked", "stable", "stable", "blocked", "blocked", "blocked"}},
        ModelCase{"MacBook2009With4GB", "MacBook5,2", "10.11.6", 4 * kGiB,
                  V{"blocked", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacBook2015",
                  "MacBook8,1",
                  "11.7",
                  {},
                  V{"earlier", "official", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacBook2017",
                  "MacBook10,1",
                  "13.6",
                  {},
                  V{"earlier", "earlier", "official", "stable", "stable", "prerelease"}},
        // MacBook Air
        ModelCase{"MacBookAirOriginal",
                  "MacBookAir1,1",
                  "10.7.5",
                  {},
                  V{"blocked", "blocked", "blocked", "blocked", "blocked", "blocked"}},
        ModelCase{"MacBookAir2011",
                  "MacBookAir4,2",
                  "10.13.6",
                  {},
                  V{"blocked", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacBookAir2013",
                  "MacBookAir6,2",
                  "11.7",
                  {},
                  V{"earlier", "official", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacBookAir2015",
                  "MacBookAir7,2",
                  "12.7",
                  {},
                  V{"earlier", "earlier", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacBookAir2018",
                  "MacBookAir8,1",
                  "14.7",
                  {},
                  V{"earlier", "earlier", "earlier", "official", "blocked", "blocked"}},
        ModelCase{"MacBookAir2020Intel",
                  "MacBookAir9,1",
                  "15.7",
                  {},
                  V{"blocked", "earlier", "earlier", "earlier", "official", "blocked"}},
        ModelCase{"MacBookAirM1",
                  "MacBookAir10,1",
                  "15.3",
                  {},
                  V{"blocked", "earlier", "earlier", "earlier", "official", "official"}},
        ModelCase{"MacBookAirM4",
                  "Mac16,12",
                  "15.4",
                  {},
                  V{"blocked", "blocked", "blocked", "blocked", "official", "official"}},
        // MacBook Pro
        ModelCase{"MacBookPro2006",
                  "MacBookPro2,2",
                  "10.7.5",
                  {},
                  V{"blocked", "blocked", "blocked", "blocked", "blocked", "blocked"}},
        ModelCase{"MacBookPro2009",
                  "MacBookPro5,5",
                  "10.11.6",
                  {},
                  V{"blocked", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacBookPro2011",
                  "MacBookPro8,1",
                  "10.13.6",
                  {},
                  V{"blocked", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacBookProRetina2012",
                  "MacBookPro10,1",
                  "10.15.7",
                  {},
                  V{"earlier", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacBookProPatchedToSequoia",
                  "MacBookPro11,3",
                  "15.7",
                  {},
                  V{"earlier", "earlier", "earlier-oclp", "earlier-oclp", "stable", "prerelease"}},
        ModelCase{"MacBookPro2015",
                  "MacBookPro11,5",
                  "12.7",
                  {},
                  V{"earlier", "earlier", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacBookPro2016",
                  "MacBookPro13,3",
                  "12.7",
                  {},
                  V{"earlier", "earlier", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacBookPro2017",
                  "MacBookPro14,1",
                  "13.7",
                  {},
                  V{"earlier", "earlier", "official", "stable", "stable", "prerelease"}},
        ModelCase{"MacBookPro2018",
                  "MacBookPro15,2",
                  "15.7",
                  {},
                  V{"earlier", "earlier", "earlier", "earlier", "official", "blocked"}},
        ModelCase{"MacBookPro16Inch2019",
                  "MacBookPro16,1",
                  "26.1",
                  {},
                  V{"blocked", "earlier", "earlier", "earlier", "earlier", "official"}},
        ModelCase{"MacBookPro2020TwoPorts",
                  "MacBookPro16,3",
                  "15.7",
                  {},
                  V{"blocked", "earlier", "earlier", "earlier", "official", "blocked"}},
        ModelCase{"MacBookPro2021",
                  "MacBookPro18,3",
                  "14.5",
                  {},
                  V{"blocked", "blocked", "earlier", "official", "official", "official"}},
        ModelCase{"MacBookProM3",
                  "Mac15,3",
                  "14.2",
                  {},
                  V{"blocked", "blocked", "blocked", "official", "official", "official"}},
        // Mac mini
        ModelCase{"MacMini2009",
                  "Macmini3,1",
                  "10.11.6",
                  {},
                  V{"blocked", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacMini2014",
                  "Macmini7,1",
                  "12.7",
                  {},
                  V{"earlier", "earlier", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacMini2018",
                  "Macmini8,1",
                  "15.7",
                  {},
                  V{"earlier", "earlier", "earlier", "earlier", "official", "blocked"}},
        ModelCase{"MacMiniM1",
                  "Macmini9,1",
                  "26.0",
                  {},
                  V{"blocked", "earlier", "earlier", "earlier", "earlier", "official"}},
        // iMac and iMac Pro
        ModelCase{
            "IMac2007", "iMac7,1", "10.11.6", {}, V{"blocked", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{
            "IMac2011", "iMac12,2", "10.13.6", {}, V{"blocked", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{
            "IMac2014", "iMac14,4", "11.7", {}, V{"earlier", "official", "stable", "stable", "stable", "prerelease"}},
        ModelCase{
            "IMac5K2015", "iMac17,1", "12.7", {}, V{"earlier", "earlier", "stable", "stable", "stable", "prerelease"}},
        ModelCase{
            "IMac2019", "iMac19,1", "15.7", {}, V{"earlier", "earlier", "earlier", "earlier", "official", "blocked"}},
        ModelCase{
            "IMac2020", "iMac20,2", "15.7", {}, V{"blocked", "earlier", "earlier", "earlier", "official", "official"}},
        ModelCase{
            "IMacM1", "iMac21,1", "14.6", {}, V{"blocked", "earlier", "earlier", "official", "official", "official"}},
        ModelCase{
            "IMacPro", "iMacPro1,1", "15.7", {}, V{"earlier", "earlier", "earlier", "earlier", "official", "blocked"}},
        // Mac Pro, Mac Studio, Xserve
        ModelCase{"MacPro2008",
                  "MacPro3,1",
                  "10.11.6",
                  {},
                  V{"blocked", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacPro2010",
                  "MacPro5,1",
                  "10.14.6",
                  {},
                  V{"official", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{
            "MacPro2013", "MacPro6,1", "12.7", {}, V{"earlier", "earlier", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"MacPro2019",
                  "MacPro7,1",
                  "15.7",
                  {},
                  V{"blocked", "earlier", "earlier", "earlier", "official", "official"}},
        ModelCase{"MacProM2Ultra",
                  "Mac14,8",
                  "26.1",
                  {},
                  V{"blocked", "blocked", "earlier", "earlier", "earlier", "official"}},
        ModelCase{"MacStudio2022",
                  "Mac13,1",
                  "12.3",
                  {},
                  V{"blocked", "blocked", "official", "official", "official", "official"}},
        ModelCase{"MacStudio2025",
                  "Mac16,9",
                  "15.3",
                  {},
                  V{"blocked", "blocked", "blocked", "blocked", "official", "official"}},
        ModelCase{"Xserve2008",
                  "Xserve2,1",
                  "10.7.5",
                  {},
                  V{"blocked", "stable", "stable", "stable", "stable", "prerelease"}},
        ModelCase{"Xserve2009",
                  "Xserve3,1",
                  "10.11.6",
                  {},
                  V{"blocked", "stable", "stable", "stable", "stable", "prerelease"}},
        // Not in the catalog
        ModelCase{"UnknownIdentifier",
                  "Mac99,99",
                  "26.0",
                  {},
                  V{"unknown", "unknown", "unknown", "unknown", "unknown", "unknown"}},
        ModelCase{"VirtualMachine",
                  "VirtualMac2,1",
                  "15.7",
                  {},
                  V{"unknown", "unknown", "unknown", "unknown", "unknown", "unknown"}}),
    CaseName());

TEST(ShippedCatalogTest, ListsEveryModelAndReleaseAndOffersNoUnreviewedPackage)
{
    CompatibilityService &service = shippedService();
    // Major and name are joined into one text so that a single list comparison checks numbers,
    // names and order together. QString::number writes 11.0 as "11" and keeps 10.13 as it is.
    QStringList majors;
    for (const Release &release : service.releases())
        majors << QString::number(release.major) + QLatin1Char(' ') + release.name;
    EXPECT_EQ(majors,
              QStringList({QStringLiteral("10.13 High Sierra"), QStringLiteral("10.14 Mojave"),
                           QStringLiteral("10.15 Catalina"), QStringLiteral("11 Big Sur"),
                           QStringLiteral("12 Monterey"), QStringLiteral("13 Ventura"), QStringLiteral("14 Sonoma"),
                           QStringLiteral("15 Sequoia"), QStringLiteral("26 Tahoe")}));
    // 168 distinct models of the reference list (its board variants are not Macs of their own).
    EXPECT_EQ(service.models().size(), 168);
    // Identifier, family and architecture have to match on the same entry, so a model filed under
    // the wrong family is not found. The two ends of the range come from separate models() calls
    // and must belong to one and the same list.
    const auto hasModel = [&](const char *id, const char *family, const char *architecture) {
        return std::any_of(service.models().begin(), service.models().end(), [&](const MacModel &model) {
            return model.id == QLatin1String(id) && model.family == QLatin1String(family)
                   && model.architecture == QString::fromLatin1(architecture);
        });
    };
    EXPECT_TRUE(hasModel("MacBook1,1", "MacBook", "x86_64"));
    EXPECT_TRUE(hasModel("Xserve3,1", "Xserve", "x86_64"));
    EXPECT_TRUE(hasModel("Mac16,9", "Mac Studio", "arm64"));
    EXPECT_TRUE(hasModel("iMacPro1,1", "iMac Pro", "x86_64"));
    EXPECT_FALSE(service.reviewedPatcherReleases().isEmpty());
    // This looks at the end of the list, so the order of the releases counts as well as their
    // content.
    EXPECT_EQ(service.reviewedPatcherReleases().last().version, QLatin1String("2.4.1"));
    // Patcher releases are known to the package, but it must not offer any installer package for
    // them.
    EXPECT_TRUE(service.reviewedPatcherPackages().isEmpty());
}

namespace {

// The manual flag picks the middle word of the key, and the conflict flag goes into the profile,
// where it has to suppress the key altogether.
struct ScenarioKeyCase
{
    const char *name;
    const char *model;
    bool identityConflict;
    bool manual;
    const char *key; // nullptr: no key
};

class ShippedScenarioKeyTest : public ::testing::TestWithParam<ScenarioKeyCase>
{
};

} // namespace

TEST_P(ShippedScenarioKeyTest, KeysNameTheReportedModelOnly)
{
    const ScenarioKeyCase &scenario = GetParam();
    const auto key = shippedService().targetScenarioKey(profileOf(scenario.model, "15.7", scenario.identityConflict),
                                                        scenario.manual);
    // An expected null pointer ends the test once the absence of a key is confirmed, since nothing
    // is left to compare.
    if (!scenario.key) {
        EXPECT_FALSE(key.has_value());
        return;
    }
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, QLatin1String(scenario.key));
    // This is the form that ScenarioTargets accepts for remembering, so a key from the engine that
    // failed here could not be stored. The comma of an identifier is outside the allowed
    // characters, which is why "iMac20,2" appears as "iMac20_2".
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^target_v1_(detected|manual)_[A-Za-z0-9_]{1,100}$")).match(*key).hasMatch());
}

// The last case holds a space and a semicolon. It must give no key at all, not a key with the
// unwanted characters taken out, which could coincide with that of a real model.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShippedScenarioKeyTest,
    ::testing::Values(ScenarioKeyCase{"detected", "iMac20,2", false, false, "target_v1_detected_iMac20_2"},
                      ScenarioKeyCase{"manual", "MacBookPro11,3", false, true, "target_v1_manual_MacBookPro11_3"},
                      ScenarioKeyCase{"conflictingIdentity", "iMac20,2", true, false, nullptr},
                      ScenarioKeyCase{"noModel", nullptr, false, false, nullptr},
                      ScenarioKeyCase{"notAnIdentifier", "iMac 20,2; rm", false, true, nullptr}),
    CaseName());

TEST(ShippedPhonePlanTest, HandEnteredTextArrivesEscapedAndNothingLoadsFromElsewhere)
{
    CompatibilityService &service = shippedService();
    CompatibilityAssessment assessment = service.assess(profileOf("MacBookPro11,3", "11.7"), 15);
    // The fields are overwritten after the assessment was made, so the markup goes straight to the
    // page writer whatever assess() would have done with such input. The second text starts with a
    // quote and a bracket in order to close an attribute and its tag early.
    assessment.heading = QStringLiteral("<script>alert(1)</script>");
    assessment.modelName = QStringLiteral("\"><img src=x onerror=alert(1)>");
    QJsonObject environment = manualEnvironment();
    // Replaces the version that manualEnvironment() had set. The text tries to end the title
    // element, inside which markup is otherwise read as plain text.
    environment.insert(QStringLiteral("osVersion"), QStringLiteral("</title><script>"));
    environment.insert(QStringLiteral("generatedAt"), QStringLiteral("<b>now</b>"));

    const QString html = service.phoneHTML(assessment, fixedAnswers(), environment);
    EXPECT_FALSE(html.contains(QLatin1String("<script")));
    EXPECT_FALSE(html.contains(QLatin1String("<img")));
    EXPECT_FALSE(html.contains(QLatin1String("<b>")));
    // The three checks above would also pass if the heading had been dropped. This one requires
    // that it arrives, with its brackets written as entities.
    EXPECT_TRUE(html.contains(QLatin1String("&lt;script&gt;alert(1)&lt;/script&gt;")));
}

TEST(ShippedPhonePlanTest, IsOnePhoneSizedPageThatLoadsNothing)
{
    CompatibilityService &service = shippedService();
    // All eight fixtures are rendered, so pages without a verdict or without a route have to keep
    // the same rules as a page with an ordinary plan.
    for (const FixtureCase &fixture : kFixtures) {
        SCOPED_TRACE(fixture.name);
        const CompatibilityAssessment assessment =
            service.assess(profileOf(fixture.model, fixture.osVersion, fixture.identityConflict), fixture.target);
        const QString html = service.phoneHTML(assessment, fixedAnswers(), manualEnvironment());
        EXPECT_TRUE(html.startsWith(QLatin1String("<!DOCTYPE html>")));
        EXPECT_TRUE(html.contains(QLatin1String("name=\"viewport\" content=\"width=device-width")));
        EXPECT_TRUE(html.contains(QLatin1String("prefers-color-scheme:dark")));
        // The policy tells the browser to load nothing that is not explicitly allowed. The loop
        // below asks for more: the page must not even contain a reference that the policy would
        // have to stop.
        EXPECT_TRUE(html.contains(QLatin1String("Content-Security-Policy\" content=\"default-src 'none'")));
        // Links the reader may follow, but no element that fetches anything.
        for (const char *fetching : {"<img", "<link", "<iframe", "<object", "src=", "url(", "@import"})
            EXPECT_FALSE(html.contains(QLatin1String(fetching), Qt::CaseInsensitive)) << fetching;
    }
}

namespace {

// The summary is the complete expected sentence and is compared for equality, so a change of
// wording in the script has to be made here as well.
struct UnsettledCase
{
    const char *name;
    const char *model;
    const char *osVersion;
    std::optional<double> target;
    const char *summary;
};

// These rows have in common that no verdict is possible, because of either the installed version
// or the model.
class ShippedUnsettledVerdictTest : public ::testing::TestWithParam<UnsettledCase>
{
};

} // namespace

// Without a verdict the summary says what is missing, in words: no placeholder of the script
// ("undefined") and no target that was never chosen ("macOS No target").
TEST_P(ShippedUnsettledVerdictTest, SummarySaysWhatIsMissing)
{
    const UnsettledCase &unsettled = GetParam();
    const CompatibilityAssessment assessment =
        shippedService().assess(profileOf(unsettled.model, unsettled.osVersion), unsettled.target);
    EXPECT_EQ(assessment.status, QLatin1String("unknown"));
    EXPECT_EQ(assessment.summary, QString::fromUtf8(unsettled.summary));
    // Only a Mac without any model text is of unknown identity.
    EXPECT_EQ(assessment.identityStatus, QLatin1String(unsettled.model ? "reported" : "unavailable"));
    const QString phonePlan = shippedService().phoneHTML(assessment, fixedAnswers(), manualEnvironment());
    // The finished page is searched along with the three single texts, so a placeholder that slips
    // in through some other field of the plan is found too.
    for (const QString &text : {assessment.heading, assessment.summary, assessment.evidenceRationale, phonePlan}) {
        EXPECT_FALSE(text.contains(QLatin1String("undefined"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("No target"))) << text.toStdString();
    }
}

// The cases keep two kinds of bad version apart: "99.9" is a well-formed number outside the
// catalog, "abc" is no number at all. The target shows up in the text by its release name, 26 as
// "macOS Tahoe" and 15 as "macOS Sequoia". Without a target the sentence has to end earlier, as
// the two Mac99,99 rows show side by side.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShippedUnsettledVerdictTest,
    ::testing::Values(
        UnsettledCase{"versionOutsideTheCatalog", "iMac20,2", "99.9", 26,
                      "The installed macOS version lies outside the releases this knowledge package covers. Confirm "
                      "the installed version to get a verdict for macOS Tahoe."},
        UnsettledCase{"notAVersion", "iMac20,2", "abc", 15,
                      "The installed macOS version is not a valid version number. Confirm the installed version to "
                      "get a verdict for macOS Sequoia."},
        UnsettledCase{"unknownModelWithoutTarget", "Mac99,99", "15.7", std::nullopt,
                      "Tessary has no compatibility facts for Mac99,99. No verdict is given."},
        UnsettledCase{"unknownModelWithTarget", "Mac99,99", "15.7", 15,
                      "Tessary has no compatibility facts for Mac99,99. No verdict is given for macOS Sequoia."},
        UnsettledCase{"noModelAtAll", nullptr, "15.7", std::nullopt,
                      "Tessary has no model identifier for this Mac. No verdict is given."},
        // Text typed by hand that is no model identifier is still the model that was given.
        UnsettledCase{"givenTextThatIsNoIdentifier", "Foo Bar 12", "15.7", 15,
                      "Tessary has no compatibility facts for Foo Bar 12. No verdict is given for macOS Sequoia."}),
    CaseName());
