#include "system/SystemJson.h"

#include "foundation/JsonCoding.h"
#include "system/HardwareProfile.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

QJsonObject json(const char *text)
{
    return parseJsonObject(QByteArray(text), QStringLiteral("test document"));
}

HardwareProfile fullProfile()
{
    return HardwareProfile{QStringLiteral("MacBookPro18,3"),
                           QStringLiteral("MacBook Pro"),
                           QStringLiteral("Apple M1 Pro"),
                           QStringLiteral("arm64"),
                           17179869184ULL,
                           QStringLiteral("14.5"),
                           QStringLiteral("23F79"),
                           {QStringLiteral("Apple M1 Pro")},
                           true,
                           {QStringLiteral("Installed memory is unavailable.")}};
}

TEST(HardwareProfileJsonTest, WritesEveryPresentFieldUnderItsName)
{
    EXPECT_EQ(toJson(fullProfile()), json(R"({
        "modelIdentifier": "MacBookPro18,3", "modelName": "MacBook Pro",
        "processor": "Apple M1 Pro", "architecture": "arm64", "memoryBytes": 17179869184,
        "osVersion": "14.5", "osBuild": "23F79", "graphics": ["Apple M1 Pro"],
        "identityConflict": true, "warnings": ["Installed memory is unavailable."]})"));
    EXPECT_EQ(toCompactJson(toJson(fullProfile())).count("\"memoryBytes\":17179869184"), 1);
}

TEST(HardwareProfileJsonTest, LeavesAbsentFactsOutButAlwaysWritesTheLists)
{
    HardwareProfile handEntered;
    handEntered.modelIdentifier = QStringLiteral("iMac19,1");
    EXPECT_EQ(toJson(handEntered), json(R"({"modelIdentifier": "iMac19,1", "graphics": [],
        "identityConflict": false, "warnings": []})"));
}

TEST(HardwareProfileJsonTest, DecodesWhatItWritesAndReadsNullAsAbsent)
{
    EXPECT_EQ(hardwareProfileFromJson(toJson(fullProfile())), fullProfile());

    const HardwareProfile decoded = hardwareProfileFromJson(json(R"({"modelIdentifier": null,
        "memoryBytes": null, "osBuild": "23F79", "graphics": [], "identityConflict": false,
        "warnings": [], "someFutureKey": 3})"));
    HardwareProfile expected;
    expected.osBuild = QStringLiteral("23F79");
    EXPECT_EQ(decoded, expected);
}

TEST(HardwareProfileJsonTest, KeepsTheLargestMemorySize)
{
    HardwareProfile profile;
    profile.memoryBytes = 18446744073709549568ULL; // the largest double below 2^64
    EXPECT_EQ(hardwareProfileFromJson(toJson(profile)), profile);
}

struct DecodeFailure
{
    const char *name;
    const char *document;
    const char *keyPath;
};

class HardwareProfileDecodeFailureTest : public ::testing::TestWithParam<DecodeFailure>
{};

TEST_P(HardwareProfileDecodeFailureTest, FailsNamingTheKey)
{
    try {
        (void)hardwareProfileFromJson(json(GetParam().document));
        FAIL() << "decoded";
    } catch (const JsonDecodeError &error) {
        EXPECT_EQ(error.path(), QString::fromUtf8(GetParam().keyPath));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HardwareProfileDecodeFailureTest,
    ::testing::Values(
        DecodeFailure{"no_graphics", R"({"identityConflict": false, "warnings": []})", "graphics"},
        DecodeFailure{"no_conflict_flag", R"({"graphics": [], "warnings": []})",
                      "identityConflict"},
        DecodeFailure{"null_warnings", R"({"graphics": [], "identityConflict": false,
                      "warnings": null})", "warnings"},
        DecodeFailure{"negative_memory", R"({"memoryBytes": -1, "graphics": [],
                      "identityConflict": false, "warnings": []})", "memoryBytes"},
        DecodeFailure{"fractional_memory", R"({"memoryBytes": 1.5, "graphics": [],
                      "identityConflict": false, "warnings": []})", "memoryBytes"},
        DecodeFailure{"memory_as_text", R"({"memoryBytes": "8", "graphics": [],
                      "identityConflict": false, "warnings": []})", "memoryBytes"},
        DecodeFailure{"graphics_not_text", R"({"graphics": [1], "identityConflict": false,
                      "warnings": []})", "graphics[0]"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
