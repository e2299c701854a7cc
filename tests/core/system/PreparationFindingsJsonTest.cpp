/*
 * Checks the JSON form of the preparation findings in both directions: which keys are written,
 * that values survive a round trip, and which field an error names when decoding fails. Expected
 * and input objects are written as literal JSON and parsed, so the key names are pinned
 * independently of the encoder. The failure cases are a parameterized table of JSON inputs and
 * expected error paths.
 */
#include "system/PreparationFindingsJson.h"

#include "foundation/JsonCoding.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

QJsonObject parsed(const char *json)
{
    return parseJsonObject(QByteArray(json), QStringLiteral("findings"));
}

TEST(PreparationFindingsJsonTest, WritesFieldNamesAndLeavesOutAbsentCounts)
{
    PreparationFindings findings;
    findings.checkedAt = QStringLiteral("2024-05-01T09:30:00Z");
    // The context text is not set here, yet it appears in the expected JSON, so it comes from the
    // finding itself. The missing byte count and the two unset device counts must leave no key.
    findings.storage = StorageFinding(std::nullopt, false);
    findings.power = PowerState::NotApplicable;

    EXPECT_EQ(toJson(findings), parsed(R"json({"checkedAt":"2024-05-01T09:30:00Z",
                         "storage":{"purgeableEstimateIsLarger":false,"context":"Startup volume (/)"},
                         "power":"notApplicable"})json"));
}

TEST(PreparationFindingsJsonTest, RoundTripsEveryField)
{
    const QList<PowerState> states{PowerState::External, PowerState::Battery, PowerState::NotApplicable,
                                   PowerState::Unavailable};
    // Running all four states through the same findings catches a state that is written as one
    // text and read back as another.
    for (const PowerState state : states) {
        PreparationFindings findings;
        findings.checkedAt = QStringLiteral("2024-05-01T09:30:00Z");
        // This byte count does not fit in 32 bits, so a narrower integer anywhere on the way would
        // break the equality.
        findings.storage = StorageFinding(85'403'185'152, true);
        findings.power = state;
        findings.externalStorageVolumes = 2;
        findings.nonBuiltInDisplays = 1;
        EXPECT_EQ(preparationFindingsFromJson(toJson(findings)), findings);
    }
}

TEST(PreparationFindingsJsonTest, ReadsThePowerStatesRawTexts)
{
    // A null count reads as absent, just like a missing key, and an unknown key is ignored rather
    // than refused.
    const PreparationFindings findings = preparationFindingsFromJson(parsed(
        R"json({"checkedAt":"2024-05-01T09:30:00Z","power":"battery","externalStorageVolumes":3,
            "nonBuiltInDisplays":null,"unknownKey":true,
            "storage":{"availableBytes":12,"purgeableEstimateIsLarger":true,"context":"Startup volume (/)"}})json"));
    EXPECT_EQ(findings.power, PowerState::Battery);
    EXPECT_EQ(findings.externalStorageVolumes, 3);
    EXPECT_EQ(findings.nonBuiltInDisplays, std::nullopt);
    EXPECT_EQ(findings.storage, StorageFinding(12, true));
}

struct DecodeFailure
{
    const char *label;
    const char *json;
    // The path the error must carry; a nested field is joined to its parent with a dot, as in
    // storage.context.
    const char *path;
};

class PreparationFindingsJsonFailureTest : public ::testing::TestWithParam<DecodeFailure>
{
};

TEST_P(PreparationFindingsJsonFailureTest, NamesTheFieldThatIsMissingOrWrong)
{
    // A try block is used because the test needs the error's path, which EXPECT_THROW would not
    // hand over.
    try {
        (void)preparationFindingsFromJson(parsed(GetParam().json));
        // Reached only if decoding succeeds, which would otherwise let the test pass without
        // checking anything.
        FAIL() << "decoded";
    } catch (const JsonDecodeError &error) {
        EXPECT_EQ(error.path(), QString::fromUtf8(GetParam().path));
    }
}

// Each input has a single defect, so the expected path is unambiguous. Power texts are
// case-sensitive, and a count of 1.5 is refused instead of being rounded.
INSTANTIATE_TEST_SUITE_P(
    Required, PreparationFindingsJsonFailureTest,
    ::testing::Values(
        DecodeFailure{"NoPurgeableFlag",
                      R"json({"checkedAt":"t","power":"battery","storage":{"context":"Startup volume (/)"}})json",
                      "storage.purgeableEstimateIsLarger"},
        DecodeFailure{"NoContext",
                      R"json({"checkedAt":"t","power":"battery","storage":{"purgeableEstimateIsLarger":false}})json",
                      "storage.context"},
        DecodeFailure{"NoStorage", R"json({"checkedAt":"t","power":"battery"})json", "storage"},
        DecodeFailure{"NoCheckedAt",
                      R"json({"power":"battery","storage":{"purgeableEstimateIsLarger":false,"context":"c"}})json",
                      "checkedAt"},
        DecodeFailure{
            "UnknownPower",
            R"json({"checkedAt":"t","power":"mains","storage":{"purgeableEstimateIsLarger":false,"context":"c"}})json",
            "power"},
        DecodeFailure{
            "PowerInOtherCase",
            R"json({"checkedAt":"t","power":"Battery","storage":{"purgeableEstimateIsLarger":false,"context":"c"}})json",
            "power"},
        DecodeFailure{"FractionalCount",
                      R"json({"checkedAt":"t","power":"battery","externalStorageVolumes":1.5,
                          "storage":{"purgeableEstimateIsLarger":false,"context":"c"}})json",
                      "externalStorageVolumes"}),
    [](const ::testing::TestParamInfo<DecodeFailure> &param) { return std::string(param.param.label); });

} // namespace
} // namespace corbelan
