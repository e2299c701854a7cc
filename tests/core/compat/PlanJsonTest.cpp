#include "compat/PlanJson.h"

#include "compat/InstallationGuideSnapshot.h"
#include "compat/PlannerContext.h"
#include "compat/PlannerProgress.h"
#include "foundation/JsonCoding.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

QJsonObject json(const char *text)
{
    return parseJsonObject(QByteArray(text), QStringLiteral("test document"));
}

TEST(PlannerProgressJsonTest, MissingOrNullFlagsReadAsFalseAndAreWrittenBack)
{
    PlannerProgress expected;
    expected.deviceRole = MacUse::secondary;
    expected.checks = {{QStringLiteral("backup"), true}, {QStringLiteral("power"), false}};

    for (const char *document : {R"({"schemaVersion": 1, "deviceRole": "secondary",
              "checks": {"backup": true, "power": false}})",
                                 R"({"schemaVersion": 1, "deviceRole": "secondary",
              "checks": {"backup": true, "power": false},
              "unsupportedAcknowledged": null, "reviewRequired": null, "later": 1})"}) {
        const PlannerProgress progress = plannerProgressFromJson(json(document));
        EXPECT_EQ(progress, expected) << document;
        EXPECT_EQ(toJson(progress), json(R"({"schemaVersion": 1, "deviceRole": "secondary",
            "checks": {"backup": true, "power": false},
            "unsupportedAcknowledged": false, "reviewRequired": false})"));
    }

    PlannerProgress flagged = expected;
    flagged.unsupportedAcknowledged = true;
    flagged.reviewRequired = true;
    EXPECT_EQ(plannerProgressFromJson(toJson(flagged)), flagged);
}

TEST(PlannerProgressJsonTest, DeviceRoleIsOneOfThreeExactTexts)
{
    for (const auto &[raw, role] :
         {std::pair{"unknown", MacUse::unknown}, std::pair{"primary", MacUse::primary},
          std::pair{"secondary", MacUse::secondary}}) {
        QJsonObject document = json(R"({"schemaVersion": 1, "checks": {}})");
        document.insert(QStringLiteral("deviceRole"), QString::fromUtf8(raw));
        EXPECT_EQ(plannerProgressFromJson(document).deviceRole, role) << raw;
        EXPECT_EQ(macUseTable().fromRaw(QString::fromUtf8(raw)), role);
    }
    EXPECT_EQ(macUseTable().fromRaw(QStringLiteral("Primary")), std::nullopt);
}

struct DecodeFailure
{
    const char *name;
    const char *document;
    const char *keyPath;
};

class PlannerProgressDecodeFailureTest : public ::testing::TestWithParam<DecodeFailure>
{};

TEST_P(PlannerProgressDecodeFailureTest, FailsNamingTheKey)
{
    try {
        (void)plannerProgressFromJson(json(GetParam().document));
        FAIL() << "decoded";
    } catch (const JsonDecodeError &error) {
        EXPECT_EQ(error.path(), QString::fromUtf8(GetParam().keyPath));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, PlannerProgressDecodeFailureTest,
    ::testing::Values(
        DecodeFailure{"capitalised_role",
                      R"({"schemaVersion": 1, "deviceRole": "Primary", "checks": {}})",
                      "deviceRole"},
        DecodeFailure{"other_role", R"({"schemaVersion": 1, "deviceRole": "shared", "checks": {}})",
                      "deviceRole"},
        DecodeFailure{"no_checks", R"({"schemaVersion": 1, "deviceRole": "primary"})", "checks"},
        DecodeFailure{"check_not_boolean",
                      R"({"schemaVersion": 1, "deviceRole": "primary", "checks": {"a": 1}})",
                      "checks.a"},
        DecodeFailure{"no_schema_version", R"({"deviceRole": "primary", "checks": {}})",
                      "schemaVersion"},
        DecodeFailure{"fractional_schema_version",
                      R"({"schemaVersion": 1.5, "deviceRole": "primary", "checks": {}})",
                      "schemaVersion"},
        DecodeFailure{"flag_as_text",
                      R"({"schemaVersion": 1, "deviceRole": "primary", "checks": {},
                          "reviewRequired": "yes"})",
                      "reviewRequired"}),
    CaseName());

TEST(PlannerContextJsonTest, KeyIsOptionalAndLeftOutWhenAbsent)
{
    const PlannerContext keyed{QStringLiteral("v1_manual_iMac19-1_14"), QStringLiteral("[]")};
    EXPECT_EQ(toJson(keyed), json(R"({"key": "v1_manual_iMac19-1_14", "revision": "[]"})"));
    EXPECT_EQ(plannerContextFromJson(toJson(keyed)), keyed);

    const PlannerContext unkeyed{std::nullopt, QStringLiteral("r")};
    EXPECT_EQ(toJson(unkeyed), json(R"({"revision": "r"})"));
    EXPECT_EQ(plannerContextFromJson(json(R"({"key": null, "revision": "r"})")), unkeyed);
    EXPECT_THROW((void)plannerContextFromJson(json(R"({"key": "k"})")), JsonDecodeError);
}

TEST(InstallationGuideSnapshotJsonTest, WritesAllFourKeysWithEvidenceAsText)
{
    const InstallationGuideSnapshot snapshot{true, USBEvidence::found, USBEvidence::missing, false};
    EXPECT_EQ(toJson(snapshot), json(R"({"installer": true, "efi": "found",
                                         "openCore": "missing", "package": false})"));
    EXPECT_EQ(installationGuideSnapshotFromJson(toJson(snapshot)), snapshot);
    EXPECT_EQ(installationGuideSnapshotFromJson(json(R"({"installer": false, "efi": "unknown",
        "openCore": "unknown", "package": true})")),
              (InstallationGuideSnapshot{false, USBEvidence::unknown, USBEvidence::unknown, true}));

    EXPECT_THROW((void)installationGuideSnapshotFromJson(json(R"({"installer": false,
        "efi": "Found", "openCore": "unknown", "package": true})")),
                 JsonDecodeError);
    EXPECT_THROW((void)installationGuideSnapshotFromJson(json(R"({"installer": false,
        "efi": "found", "openCore": "unknown"})")),
                 JsonDecodeError);
}

} // namespace
} // namespace corbelan
