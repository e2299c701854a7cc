/*
 * Pins the JSON form of HardwareProfile and TimeMachineStatus in both directions. Two helpers
 * build well-filled values, and the tests compare what toJson() writes for them with expected
 * documents parsed from text, then decode the result and expect an equal value back. Broken
 * documents have to raise a JsonDecodeError whose path names the offending key. Both types follow
 * one rule: an absent optional fact gets no key when written, and a null for it reads as absent,
 * while required keys must be there.
 */
#include "system/SystemJson.h"

#include "core/TestPrinters.h"
#include "foundation/JsonCoding.h"
#include "system/HardwareProfile.h"
#include "system/TimeMachineStatus.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// Expected documents are parsed rather than compared as text, so key order, spaces and line breaks
// in the raw strings below don't matter.
QJsonObject json(const char *text)
{
    return parseJsonObject(QByteArray(text), QStringLiteral("test document"));
}

// The initializer is positional, so its values must stay in the order HardwareProfile declares its
// members. The memory size is 16 GiB: 16 × 1073741824 = 17179869184.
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
    // Whole objects are compared, so an unexpected extra key fails here just as a missing one
    // does.
    EXPECT_EQ(toJson(fullProfile()), json(R"({
        "modelIdentifier": "MacBookPro18,3", "modelName": "MacBook Pro",
        "processor": "Apple M1 Pro", "architecture": "arm64", "memoryBytes": 17179869184,
        "osVersion": "14.5", "osBuild": "23F79", "graphics": ["Apple M1 Pro"],
        "identityConflict": true, "warnings": ["Installed memory is unavailable."]})"));
    // Comparing objects doesn't show how a number is spelled in the text. This looks for the plain
    // integer digits, which an exponent or a fraction would break.
    EXPECT_EQ(toCompactJson(toJson(fullProfile())).count("\"memoryBytes\":17179869184"), 1);
}

TEST(HardwareProfileJsonTest, LeavesAbsentFactsOutButAlwaysWritesTheLists)
{
    // Apart from the model identifier everything keeps its default. The empty lists and the false
    // flag still appear, because the decoder refuses a document without those three keys.
    HardwareProfile handEntered;
    handEntered.modelIdentifier = QStringLiteral("iMac19,1");
    EXPECT_EQ(toJson(handEntered), json(R"({"modelIdentifier": "iMac19,1", "graphics": [],
        "identityConflict": false, "warnings": []})"));
}

TEST(HardwareProfileJsonTest, DecodesWhatItWritesAndReadsNullAsAbsent)
{
    EXPECT_EQ(hardwareProfileFromJson(toJson(fullProfile())), fullProfile());

    // A null identifier or memory size must equal one that was never set, and a key the decoder
    // doesn't know is skipped rather than refused, so documents with additional keys still load.
    const HardwareProfile decoded = hardwareProfileFromJson(json(R"({"modelIdentifier": null,
        "memoryBytes": null, "osBuild": "23F79", "graphics": [], "identityConflict": false,
        "warnings": [], "someFutureKey": 3})"));
    HardwareProfile expected;
    expected.osBuild = QStringLiteral("23F79");
    EXPECT_EQ(decoded, expected);
}

// Every size the scanner accepts survives its JSON form exactly, the largest included (a double
// would round 2^63 - 1 up to 2^63).
TEST(HardwareProfileJsonTest, KeepsEveryMemorySizeExactly)
{
    // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold; passing through
    // one would give back 9007199254740992.
    for (const quint64 bytes : {1ULL, 9007199254740993ULL, 9223372036854775807ULL}) {
        HardwareProfile profile;
        profile.memoryBytes = bytes;
        // Goes through compact text and the parser, unlike the round trip above, which stays in a
        // QJsonObject and so wouldn't notice digits lost while writing or reading text.
        EXPECT_EQ(hardwareProfileFromJson(parseJsonObject(toCompactJson(toJson(profile)), {})), profile) << bytes;
    }
}

// One refused document and the path its error must carry. The name becomes part of the gtest name,
// so it may hold letters, digits and underscores but no spaces or dashes.
struct DecodeFailure
{
    const char *name;
    const char *document;
    const char *keyPath;
};

class HardwareProfileDecodeFailureTest : public ::testing::TestWithParam<DecodeFailure>
{
};

TEST_P(HardwareProfileDecodeFailureTest, FailsNamingTheKey)
{
    // Caught by hand instead of with EXPECT_THROW, because the path inside the error is what
    // matters. An exception of another type escapes and gtest reports it as a failure.
    try {
        (void)hardwareProfileFromJson(json(GetParam().document));
        FAIL() << "decoded";
    } catch (const JsonDecodeError &error) {
        EXPECT_EQ(error.path(), QString::fromUtf8(GetParam().keyPath));
    }
}

// Each document has a single fault and is otherwise complete, so just one key can be to blame. The
// memory limit is tested from just above: 9223372036854775808 is 2^63, one more than the largest
// size that survives in KeepsEveryMemorySizeExactly. A null list is refused although a null
// optional fact is accepted, and a bad list element is reported with its index, as in graphics[0].
INSTANTIATE_TEST_SUITE_P(
    Documents, HardwareProfileDecodeFailureTest,
    ::testing::Values(DecodeFailure{"no_graphics", R"({"identityConflict": false, "warnings": []})", "graphics"},
                      DecodeFailure{"no_conflict_flag", R"({"graphics": [], "warnings": []})", "identityConflict"},
                      DecodeFailure{"null_warnings", R"({"graphics": [], "identityConflict": false,
                      "warnings": null})",
                                    "warnings"},
                      DecodeFailure{"negative_memory", R"({"memoryBytes": -1, "graphics": [],
                      "identityConflict": false, "warnings": []})",
                                    "memoryBytes"},
                      DecodeFailure{"memory_beyond_json_integers", R"({"memoryBytes": 9223372036854775808,
                                    "graphics": [], "identityConflict": false, "warnings": []})",
                                    "memoryBytes"},
                      DecodeFailure{"memory_largest_unsigned", R"({"memoryBytes": 18446744073709551615,
                                    "graphics": [], "identityConflict": false, "warnings": []})",
                                    "memoryBytes"},
                      DecodeFailure{"fractional_memory", R"({"memoryBytes": 1.5, "graphics": [],
                      "identityConflict": false, "warnings": []})",
                                    "memoryBytes"},
                      DecodeFailure{"memory_as_text", R"({"memoryBytes": "8", "graphics": [],
                      "identityConflict": false, "warnings": []})",
                                    "memoryBytes"},
                      DecodeFailure{"graphics_not_text", R"({"graphics": [1], "identityConflict": false,
                      "warnings": []})",
                                    "graphics[0]"}),
    [](const auto &row) { return std::string(row.param.name); });

// The two destinations complement each other: the local disk has every fact but a network host,
// and the network one lacks nearly all of them. The limitation, the last attempt, the
// automatic-backup setting and the latest snapshot stay unset, so their keys must be missing from
// the expected document.
TimeMachineStatus runningStatus()
{
    TimeMachineStatus status;
    status.checkedAt = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    status.state = TimeMachineStatus::State::Running;
    status.destinations = {
        TimeMachineDestination{QStringLiteral("5A1D"), QStringLiteral("Backup Drive"),
                               TimeMachineDestination::Kind::Local, QStringLiteral("/Volumes/Backup Drive"),
                               std::nullopt, QDateTime(QDate(2024, 5, 1), QTime(8, 15), Qt::UTC), true, 500107862016,
                               true},
        TimeMachineDestination{QStringLiteral("9E8D"), std::nullopt, TimeMachineDestination::Kind::Network,
                               std::nullopt, QStringLiteral("nas.local"), std::nullopt, std::nullopt, std::nullopt,
                               false}};
    status.lastBackup = QDateTime(QDate(2024, 5, 1), QTime(8, 15), Qt::UTC);
    status.lastAttemptFailed = false;
    status.runningPhase = QStringLiteral("Copying");
    status.runningPercent = 0.25;
    // Zero is a known count, not an absent one, so it must still be written.
    status.localSnapshotCount = 0;
    status.source = QStringLiteral("preferences");
    return status;
}

TEST(TimeMachineStatusJsonTest, WritesFieldNamesRawTextsAndDates)
{
    EXPECT_EQ(toJson(runningStatus()), json(R"({
        "checkedAt": "2024-05-01T12:00:00Z", "state": "running",
        "destinations": [
          {"id": "5A1D", "name": "Backup Drive", "kind": "local",
           "mountPoint": "/Volumes/Backup Drive", "lastBackup": "2024-05-01T08:15:00Z",
           "encrypted": true, "bytesAvailable": 500107862016, "isCurrent": true},
          {"id": "9E8D", "kind": "network", "networkHost": "nas.local", "isCurrent": false}],
        "lastBackup": "2024-05-01T08:15:00Z", "lastAttemptFailed": false,
        "runningPhase": "Copying", "runningPercent": 0.25, "localSnapshotCount": 0,
        "source": "preferences"})"));
    EXPECT_EQ(timeMachineStatusFromJson(toJson(runningStatus())), runningStatus());
}

TEST(TimeMachineStatusJsonTest, RefusesUnknownWordsAndMissingRequiredKeys)
{
    // Returns the path of the decode error, or a marker in parentheses when decoding succeeds, so
    // that failures and the accepted document can be checked the same way.
    const auto pathOfFailure = [](const char *document) -> QString {
        try {
            (void)timeMachineStatusFromJson(json(document));
        } catch (const JsonDecodeError &error) {
            return error.path();
        }
        return QStringLiteral("(decoded)");
    };
    EXPECT_EQ(pathOfFailure(R"({"checkedAt": "2024-05-01T12:00:00Z", "state": "paused",
        "destinations": [], "source": "none"})"),
              QStringLiteral("state"));
    // The words are matched with their case: "local" is accepted elsewhere, "Local" is not. The
    // path leads through the list index to the key inside the destination.
    EXPECT_EQ(pathOfFailure(R"({"checkedAt": "2024-05-01T12:00:00Z", "state": "configured",
        "destinations": [{"id": "A", "kind": "Local", "isCurrent": true}], "source": "tmutil"})"),
              QStringLiteral("destinations[0].kind"));
    EXPECT_EQ(pathOfFailure(R"({"checkedAt": "2024-05-01T12:00:00Z", "state": "configured",
        "destinations": []})"),
              QStringLiteral("source"));
    EXPECT_EQ(pathOfFailure(R"({"state": "configured", "destinations": [], "source": "none"})"),
              QStringLiteral("checkedAt"));
    // The counterpart to the refusals: nulls in optional keys don't stop the document from
    // decoding.
    EXPECT_EQ(pathOfFailure(R"({"checkedAt": "2024-05-01T12:00:00Z", "state": "unavailable",
        "destinations": [], "source": "none", "limitation": null, "lastBackup": null})"),
              QStringLiteral("(decoded)"));
}

} // namespace
