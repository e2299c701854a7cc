/*
 * Checks how the planner's values are written as JSON and read back, from progress, context, guide
 * snapshot and environment up to the whole upgrade plan. The smaller values are compared with JSON
 * spelled out inline, while the plan tests start from one fixture file and change single places in
 * it through edited(). Decoding failures of progress and plan are table driven: a row describes a
 * bad document and the key path that the thrown JsonDecodeError must carry. Encoded objects are
 * mostly compared whole, so a surplus key fails a test just as a missing one does.
 */
#include "compat/plan/PlanJson.h"

#include "compat/plan/InstallationGuideSnapshot.h"
#include "compat/plan/PlannerContext.h"
#include "compat/plan/PlannerEnvironment.h"
#include "compat/plan/PlannerProgress.h"
#include "compat/plan/UpgradePlan.h"
#include "foundation/JsonCoding.h"

#include "CaseName.h"
#include "TestPaths.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// QJsonObject equality ignores key order and layout, so the literals passed here may be wrapped
// and ordered freely. The plan fixture goes through the same parseJsonObject.
QJsonObject json(const char *text)
{
    return parseJsonObject(QByteArray(text), QStringLiteral("test document"));
}

TEST(PlannerProgressJsonTest, MissingOrNullFlagsReadAsFalseAndAreWrittenBack)
{
    // The schema version is left at its default here, and that default has to equal the 1 in both
    // documents for the comparison below to hold.
    PlannerProgress expected;
    expected.deviceRole = MacUse::Secondary;
    expected.checks = {{QStringLiteral("backup"), true}, {QStringLiteral("power"), false}};

    // The first document omits both flags. The second sets them to null and adds a key, "later",
    // that the type does not know; both must decode to the same value.
    for (const char *document : {R"({"schemaVersion": 1, "deviceRole": "secondary",
              "checks": {"backup": true, "power": false}})",
                                 R"({"schemaVersion": 1, "deviceRole": "secondary",
              "checks": {"backup": true, "power": false},
              "unsupportedAcknowledged": null, "reviewRequired": null, "later": 1})"}) {
        const PlannerProgress progress = plannerProgressFromJson(json(document));
        EXPECT_EQ(progress, expected) << document;
        // Writing does not mirror the input: both flags come out as explicit false even when they
        // were missing or null, and "later" is gone.
        EXPECT_EQ(toJson(progress), json(R"({"schemaVersion": 1, "deviceRole": "secondary",
            "checks": {"backup": true, "power": false},
            "unsupportedAcknowledged": false, "reviewRequired": false})"));
    }

    // The documents above only ever yield false, so a codec that dropped the flags would pass
    // them. Setting both to true closes that gap.
    PlannerProgress flagged = expected;
    flagged.unsupportedAcknowledged = true;
    flagged.reviewRequired = true;
    EXPECT_EQ(plannerProgressFromJson(toJson(flagged)), flagged);
}

TEST(PlannerProgressJsonTest, DeviceRoleIsOneOfThreeExactTexts)
{
    for (const auto &[raw, role] : {std::pair{"unknown", MacUse::Unknown}, std::pair{"primary", MacUse::Primary},
                                    std::pair{"secondary", MacUse::Secondary}}) {
        // The role is left out of the literal and inserted on each pass, so the three documents
        // differ in that one value.
        QJsonObject document = json(R"({"schemaVersion": 1, "checks": {}})");
        document.insert(QStringLiteral("deviceRole"), QString::fromUtf8(raw));
        EXPECT_EQ(plannerProgressFromJson(document).deviceRole, role) << raw;
        // The text table is asked directly as well, which ties the decoder's answer to the table's
        // for the same text.
        EXPECT_EQ(macUseTable().fromRaw(QString::fromUtf8(raw)), role);
    }
    // Lookup is case-sensitive, and a text outside the table gives nullopt instead of falling back
    // to Unknown. The capitalised_role row below shows the decoder reporting the same text as an
    // error.
    EXPECT_EQ(macUseTable().fromRaw(QStringLiteral("Primary")), std::nullopt);
}

// One malformed progress document and where its decoding must fail. GoogleTest accepts only
// letters, digits and underscores in the name of a parameterised case, so keep to those in name.
struct DecodeFailure
{
    const char *name;
    const char *document;
    // The path as the error spells it, with a dot between nested keys: a bad entry "a" inside
    // "checks" is "checks.a".
    const char *keyPath;
};

class PlannerProgressDecodeFailureTest : public ::testing::TestWithParam<DecodeFailure>
{
};

TEST_P(PlannerProgressDecodeFailureTest, FailsNamingTheKey)
{
    // EXPECT_THROW would check only the type of the exception, and the path inside it matters
    // here, hence the explicit try. An exception of another type leaves the test body and is
    // reported by GoogleTest as a failure.
    try {
        (void)plannerProgressFromJson(json(GetParam().document));
        FAIL() << "decoded";
    } catch (const JsonDecodeError &error) {
        EXPECT_EQ(error.path(), QString::fromUtf8(GetParam().keyPath));
    }
}

// Each row breaks one thing in an otherwise valid document, so the reported path can have only one
// cause. The last row marks the limit of the leniency tested above: a flag may be missing or null,
// but a text in its place is an error.
INSTANTIATE_TEST_SUITE_P(
    Documents, PlannerProgressDecodeFailureTest,
    ::testing::Values(
        DecodeFailure{"capitalised_role", R"({"schemaVersion": 1, "deviceRole": "Primary", "checks": {}})",
                      "deviceRole"},
        DecodeFailure{"other_role", R"({"schemaVersion": 1, "deviceRole": "shared", "checks": {}})", "deviceRole"},
        DecodeFailure{"no_checks", R"({"schemaVersion": 1, "deviceRole": "primary"})", "checks"},
        DecodeFailure{"check_not_boolean", R"({"schemaVersion": 1, "deviceRole": "primary", "checks": {"a": 1}})",
                      "checks.a"},
        DecodeFailure{"no_schema_version", R"({"deviceRole": "primary", "checks": {}})", "schemaVersion"},
        DecodeFailure{"fractional_schema_version", R"({"schemaVersion": 1.5, "deviceRole": "primary", "checks": {}})",
                      "schemaVersion"},
        DecodeFailure{"flag_as_text",
                      R"({"schemaVersion": 1, "deviceRole": "primary", "checks": {},
                          "reviewRequired": "yes"})",
                      "reviewRequired"}),
    CaseName());

TEST(PlannerContextJsonTest, KeyIsOptionalAndLeftOutWhenAbsent)
{
    // The revision is plain text that happens to look like JSON. It must come back as the string
    // "[]" and not as an array.
    const PlannerContext keyed{QStringLiteral("v1_manual_iMac19-1_14"), QStringLiteral("[]")};
    EXPECT_EQ(toJson(keyed), json(R"({"key": "v1_manual_iMac19-1_14", "revision": "[]"})"));
    EXPECT_EQ(plannerContextFromJson(toJson(keyed)), keyed);

    const PlannerContext unkeyed{std::nullopt, QStringLiteral("r")};
    EXPECT_EQ(toJson(unkeyed), json(R"({"revision": "r"})"));
    // A null key reads like a missing one, although the encoder leaves the key out and never
    // writes null for it.
    EXPECT_EQ(plannerContextFromJson(json(R"({"key": null, "revision": "r"})")), unkeyed);
    // The revision has no such leniency: without it the whole context is rejected.
    EXPECT_THROW((void)plannerContextFromJson(json(R"({"key": "k"})")), JsonDecodeError);
}

TEST(InstallationGuideSnapshotJsonTest, WritesAllFourKeysWithEvidenceAsText)
{
    // The two evidence values differ, and so do the two booleans, so an encoder that swapped
    // either pair would not produce the expected object.
    const InstallationGuideSnapshot snapshot{true, USBEvidence::Found, USBEvidence::Missing, false};
    EXPECT_EQ(toJson(snapshot), json(R"({"installer": true, "efi": "found",
                                         "openCore": "missing", "package": false})"));
    EXPECT_EQ(installationGuideSnapshotFromJson(toJson(snapshot)), snapshot);
    // Covers the third evidence text, "unknown", and turns both booleans round from the first
    // snapshot.
    EXPECT_EQ(installationGuideSnapshotFromJson(json(R"({"installer": false, "efi": "unknown",
        "openCore": "unknown", "package": true})")),
              (InstallationGuideSnapshot{false, USBEvidence::Unknown, USBEvidence::Unknown, true}));

    // Evidence texts are matched exactly, so "Found" is not accepted for "found".
    EXPECT_THROW((void)installationGuideSnapshotFromJson(json(R"({"installer": false,
        "efi": "Found", "openCore": "unknown", "package": true})")),
                 JsonDecodeError);
    // A missing "package" is an error and does not default to false, unlike the flags of
    // PlannerProgress.
    EXPECT_THROW((void)installationGuideSnapshotFromJson(json(R"({"installer": false,
        "efi": "found", "openCore": "unknown"})")),
                 JsonDecodeError);
}

// The same findings as kFindingsJson below, built in C++. Tests compare one with the other, so a
// change to either has to be made in both.
PreparationFindings sampleFindings()
{
    PreparationFindings findings;
    findings.checkedAt = QStringLiteral("2024-06-01T09:30:00Z");
    // The byte count is beyond 32 bits, so it also checks that the number survives at full width.
    // The "context" text in the JSON is not passed here; StorageFinding supplies it itself.
    findings.storage = StorageFinding(18000000000, true);
    findings.power = PowerState::External;
    findings.externalStorageVolumes = 1;
    return findings;
}

// The json delimiter is needed because the text contains a closing parenthesis directly followed
// by a quote, in "Startup volume (/)", which would end a plain raw string there.
const char *const kFindingsJson = R"json({"checkedAt": "2024-06-01T09:30:00Z",
    "storage": {"availableBytes": 18000000000, "purgeableEstimateIsLarger": true,
                "context": "Startup volume (/)"},
    "power": "external", "externalStorageVolumes": 1})json";

TEST(PlannerEnvironmentJsonTest, FindingsAreKeptOnlyInDetectedMode)
{
    // The mode is compared exactly: neither a capital letter nor a trailing space is forgiven.
    // Findings passed with any of these three modes are dropped by the constructor, so they cannot
    // reach the JSON either.
    for (const char *mode : {"manual", "Detected", "detected "}) {
        const PlannerEnvironment environment(QString::fromUtf8(mode), QStringLiteral("12.7.6"), std::nullopt, {},
                                             std::nullopt, sampleFindings());
        EXPECT_EQ(environment.findings, std::nullopt) << mode;
        EXPECT_FALSE(toJson(environment).contains(QStringLiteral("findings"))) << mode;
    }

    const PlannerEnvironment detected(QStringLiteral("detected"), QStringLiteral("12.7.6"), QStringLiteral("21H1320"),
                                      {QStringLiteral("AMD Radeon R9 M370X")}, std::nullopt, sampleFindings());
    EXPECT_EQ(detected.findings, sampleFindings());
    // The findings are inserted afterwards so that their JSON stays in one place. No generation
    // time or installation guide was set, so the expected object has no key for them.
    QJsonObject expected = json(R"({"mode": "detected", "osVersion": "12.7.6",
        "osBuild": "21H1320", "graphics": ["AMD Radeon R9 M370X"]})");
    expected.insert(QStringLiteral("findings"), json(kFindingsJson));
    EXPECT_EQ(toJson(detected), expected);
    EXPECT_EQ(plannerEnvironmentFromJson(toJson(detected)), detected);
}

TEST(PlannerEnvironmentJsonTest, NewEnvironmentWritesNoAbsentKeysAndNoNulls)
{
    // Only the optional values disappear when they are absent. The graphics list is written even
    // when empty, which matters because decoding requires that key.
    const PlannerEnvironment manual(QStringLiteral("manual"), std::nullopt, std::nullopt, {});
    EXPECT_EQ(manual.installationGuide, std::nullopt);
    // A key holding null is not equal to a missing key in a QJsonObject, so this comparison would
    // catch nulls as well.
    EXPECT_EQ(toJson(manual), json(R"({"mode": "manual", "graphics": []})"));
}

TEST(PlannerEnvironmentJsonTest, PhonePlanCopyCarriesTheTimeAndTheGuideSnapshot)
{
    PlannerEnvironment copy(QStringLiteral("detected"), QStringLiteral("14.5"), std::nullopt,
                            {QStringLiteral("Apple M1")});
    // The time and the guide snapshot are assigned to the finished object. The build and the
    // findings stay unset, so neither may appear in the JSON, although the mode is "detected".
    copy.generatedAt = QStringLiteral("2024-06-01T10:00:00Z");
    copy.installationGuide = InstallationGuideSnapshot{true, USBEvidence::Found, USBEvidence::Unknown, true};
    EXPECT_EQ(toJson(copy), json(R"({"mode": "detected", "osVersion": "14.5",
        "graphics": ["Apple M1"], "generatedAt": "2024-06-01T10:00:00Z",
        "installationGuide": {"installer": true, "efi": "found", "openCore": "unknown",
                              "package": true}})"));
    EXPECT_EQ(plannerEnvironmentFromJson(toJson(copy)), copy);
}

TEST(PlannerEnvironmentJsonTest, DecodingTakesTheFindingsAsTheyCome)
{
    // Manual mode together with findings is the combination the constructor strips. Decoding must
    // keep it, so a decoder that simply passed its values through that constructor would fail
    // here.
    QJsonObject document = json(R"({"mode": "manual", "graphics": [], "osVersion": null})");
    document.insert(QStringLiteral("findings"), json(kFindingsJson));
    const PlannerEnvironment decoded = plannerEnvironmentFromJson(document);
    EXPECT_EQ(decoded.findings, sampleFindings());
    EXPECT_EQ(decoded.osVersion, std::nullopt);

    // Mode and graphics are the two required keys; each document here lacks one of them, while a
    // null osVersion was accepted above.
    EXPECT_THROW((void)plannerEnvironmentFromJson(json(R"({"graphics": []})")), JsonDecodeError);
    EXPECT_THROW((void)plannerEnvironmentFromJson(json(R"({"mode": "manual"})")), JsonDecodeError);
}

// Read anew on each call, so a test may change its copy without affecting another.
QJsonObject planFixture()
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/plan/upgrade-plan.json")));
    // The ASSERT macros return without a value and so cannot be used in a function that returns an
    // object. A failed open is recorded here and execution goes on to the parser.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return parseJsonObject(file.readAll(), QStringLiteral("upgrade-plan.json"));
}

// The value at a path such as {"checklist", "0", "sources"} replaced, or removed without one.
QJsonValue edited(const QJsonValue &value, QStringList path, const std::optional<QJsonValue> &replacement)
{
    // The path is taken by value, so each call uses up its own copy. It needs at least one step
    // and has to end at an object key: an array index can be passed through but cannot be the last
    // step.
    const QString head = path.takeFirst();
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        const qsizetype index = head.toLongLong();
        // QJsonArray and QJsonObject are values, so changing a nested one does not touch its
        // parent; each level stores the edited child back. For {"checklist", "0", "sources"} the
        // calls go object, array, object, the innermost removes or replaces "sources", and the
        // results are written back outwards.
        array[index] = edited(array.at(index), path, replacement);
        return array;
    }
    QJsonObject object = value.toObject();
    if (!path.isEmpty())
        object.insert(head, edited(object.value(head), path, replacement));
    else if (replacement)
        object.insert(head, *replacement);
    else
        object.remove(head);
    return object;
}

// Edits a fresh copy of the fixture, with the path as one text: "context/revision" becomes the
// steps "context" and "revision". Without a replacement the key is removed.
QJsonObject edited(const char *path, const std::optional<QJsonValue> &replacement = std::nullopt)
{
    return edited(planFixture(), QString::fromUtf8(path).split(QLatin1Char('/')), replacement).toObject();
}

TEST(UpgradePlanJsonTest, DecodesTheEnginesPlan)
{
    const UpgradePlan plan = upgradePlanFromJson(planFixture());
    EXPECT_EQ(plan.phase, QStringLiteral("prepare"));

    EXPECT_TRUE(plan.detectedPreparation.local);
    EXPECT_EQ(plan.detectedPreparation.checkedAt, QStringLiteral("2024-06-01T09:30:00Z"));
    // An assertion and not an expectation, because at(0) and at(1) below must not be reached with
    // a shorter list.
    ASSERT_EQ(plan.detectedPreparation.rows.size(), 2);
    const DetectedPreparationRow &storage = plan.detectedPreparation.rows.at(0);
    // Compared as a whole row, so this also covers the nested source reference and its four texts.
    EXPECT_EQ(storage,
              (DetectedPreparationRow{
                  QStringLiteral("storage"),
                  QStringLiteral("Free space"),
                  QStringLiteral("below-reference"),
                  QStringLiteral("18 GB free on the startup volume."),
                  QStringLiteral("Apple suggests more room for the installer."),
                  QStringLiteral("18 GB of 35 GB"),
                  {SourceReference{QStringLiteral("apple-space"), QStringLiteral("Apple: space for an upgrade"),
                                   QStringLiteral("https://support.apple.com/102662"), QStringLiteral("apple")}}}));
    EXPECT_TRUE(plan.detectedPreparation.rows.at(1).sources.isEmpty());

    EXPECT_EQ(plan.acknowledgment, (UnsupportedAcknowledgment{true, false,
                                                              QStringLiteral("I understand this installation is not "
                                                                             "supported by Apple.")}));
    // The revision holds a serialised array, yet it stays one string, quotes and brackets
    // included.
    EXPECT_EQ(plan.context, (PlannerContext{QStringLiteral("v1_detected_MacBookPro11-5_14"),
                                            QStringLiteral(R"(["12.7.6","21H1320",["AMD Radeon R9 M370X"]])")}));
    EXPECT_EQ(plan.progress, (PlannerProgress{1,
                                              MacUse::Secondary,
                                              {{QStringLiteral("backup"), true}, {QStringLiteral("charger"), false}},
                                              false,
                                              false}));
    EXPECT_EQ(plan.readiness, (ReadinessAssessment{
                                  QStringLiteral("hold"),
                                  QStringLiteral("Make a backup first."),
                                  {QStringLiteral("No recent backup was confirmed.")},
                                  {QStringLiteral("Back up with Time Machine."), QStringLiteral("Free some space.")}}));
    ASSERT_EQ(plan.checklist.size(), 2);
    EXPECT_EQ(plan.checklist.at(0).id, QStringLiteral("backup"));
    EXPECT_TRUE(plan.checklist.at(0).confirmed);
    EXPECT_EQ(plan.checklist.at(0).sources.size(), 1);
    EXPECT_EQ(plan.checklist.at(1).explanation, QStringLiteral("The installation can take an hour."));
    ASSERT_EQ(plan.troubleshooting.size(), 1);
    // The last member is the list of sources, which is present but empty for this advice.
    EXPECT_EQ(plan.troubleshooting.at(0), (TroubleshootingAdvice{QStringLiteral("no-boot"),
                                                                 QStringLiteral("The Mac does not start"),
                                                                 {QStringLiteral("Hold Option at startup."),
                                                                  QStringLiteral("Choose the EFI Boot entry.")},
                                                                 QStringLiteral("after-install"),
                                                                 QStringLiteral("patcher"),
                                                                 {}}));
    ASSERT_EQ(plan.references.size(), 1);
    EXPECT_EQ(plan.references.at(0).id, QStringLiteral("apple-backup"));
}

TEST(UpgradePlanJsonTest, EncodesEveryKnownFieldAndDropsUnknownOnes)
{
    // The fixture carries three keys that the types do not know: "engineNotes" at the top,
    // "shownSince" in the first preparation row and "extra" in that row's first source. Taking
    // them out gives exactly what the encoder must write, so another unknown key added to the
    // fixture has to be removed here too.
    QJsonObject expected = planFixture();
    expected.remove(QStringLiteral("engineNotes"));
    // The overload with a list of steps is used because the edits build on each other; the one
    // taking a text would start again from the fixture.
    expected = edited(expected,
                      {QStringLiteral("detectedPreparation"), QStringLiteral("rows"), QStringLiteral("0"),
                       QStringLiteral("shownSince")},
                      std::nullopt)
                   .toObject();
    expected = edited(expected,
                      {QStringLiteral("detectedPreparation"), QStringLiteral("rows"), QStringLiteral("0"),
                       QStringLiteral("sources"), QStringLiteral("0"), QStringLiteral("extra")},
                      std::nullopt)
                   .toObject();
    EXPECT_EQ(toJson(upgradePlanFromJson(planFixture())), expected);
}

TEST(UpgradePlanJsonTest, MissingOrNullOptionalTextsAreAbsentAndLeftOut)
{
    // To edited() an empty optional means removing the key, while one holding a null value means
    // writing null. Both forms must decode to an absent text.
    for (const std::optional<QJsonValue> &phase :
         {std::optional<QJsonValue>{}, std::optional<QJsonValue>{QJsonValue::Null}}) {
        QJsonObject document = edited("phase", phase);
        // Continues from the document that already has the changed phase, so both texts are
        // missing or null in the same plan.
        document =
            edited(document, {QStringLiteral("detectedPreparation"), QStringLiteral("checkedAt")}, phase).toObject();
        const UpgradePlan plan = upgradePlanFromJson(document);
        EXPECT_EQ(plan.phase, std::nullopt);
        EXPECT_EQ(plan.detectedPreparation.checkedAt, std::nullopt);
        const QJsonObject encoded = toJson(plan);
        // Absence is checked by key, because value() would give no JSON text for a null entry and
        // for a missing one alike.
        EXPECT_FALSE(encoded.contains(QStringLiteral("phase")));
        EXPECT_FALSE(
            encoded.value(QStringLiteral("detectedPreparation")).toObject().contains(QStringLiteral("checkedAt")));
    }
}

// One change to the valid fixture and the error it must cause. The two paths use different
// notations: path is split at slashes by edited(), as in "checklist/1/sources", while keyPath is
// the decoder's form, "checklist[1].sources".
struct PlanFailure
{
    const char *name;
    const char *path;
    const char *replacement; // JSON text, or nullptr to remove the key
    const char *keyPath;
};

class UpgradePlanDecodeFailureTest : public ::testing::TestWithParam<PlanFailure>
{
};

TEST_P(UpgradePlanDecodeFailureTest, FailsAsAWholeNamingTheKey)
{
    const PlanFailure &row = GetParam();
    std::optional<QJsonValue> replacement;
    // The parser takes whole objects only, so a bare value is wrapped and taken out again: "3"
    // becomes {"v":3} and yields the number 3. The text "null" yields a JSON null, which is not
    // the same as the nullptr that removes the key.
    if (row.replacement)
        replacement = json((std::string(R"({"v":)") + row.replacement + "}").c_str()).value(QStringLiteral("v"));
    try {
        (void)upgradePlanFromJson(edited(row.path, replacement));
        FAIL() << "decoded";
    } catch (const JsonDecodeError &error) {
        EXPECT_EQ(error.path(), QString::fromUtf8(row.keyPath));
    }
}

// The error may lie deeper than the edit: in action_not_text the whole list is replaced by [1],
// and the path names its first element, actions[0]. In null_context a null is refused because the
// context is required, unlike the optional phase.
INSTANTIATE_TEST_SUITE_P(
    Plans, UpgradePlanDecodeFailureTest,
    ::testing::Values(
        PlanFailure{"no_checklist", "checklist", nullptr, "checklist"},
        PlanFailure{"no_references", "references", nullptr, "references"},
        PlanFailure{"null_context", "context", "null", "context"},
        PlanFailure{"no_revision", "context/revision", nullptr, "context.revision"},
        PlanFailure{"unknown_device_role", "progress/deviceRole", R"("Secondary")", "progress.deviceRole"},
        PlanFailure{"grade_not_text", "readiness/grade", "3", "readiness.grade"},
        PlanFailure{"no_local_flag", "detectedPreparation/local", nullptr, "detectedPreparation.local"},
        PlanFailure{"row_without_comparison", "detectedPreparation/rows/1/comparison", nullptr,
                    "detectedPreparation.rows[1].comparison"},
        PlanFailure{"task_without_sources", "checklist/1/sources", nullptr, "checklist[1].sources"},
        PlanFailure{"source_without_kind", "checklist/0/sources/0/kind", nullptr, "checklist[0].sources[0].kind"},
        PlanFailure{"action_not_text", "troubleshooting/0/actions", "[1]", "troubleshooting[0].actions[0]"},
        PlanFailure{"acknowledgment_without_text", "acknowledgment/text", nullptr, "acknowledgment.text"}),
    CaseName());

} // namespace
} // namespace corbelan
