/*
 * Checks how the result of a macOS update check is filtered by installed version, matched to a
 * system and converted to and from JSON. Two helpers build the values around one fixed timestamp,
 * so most tests vary just the version and the update list. Round trips compare whole objects, and
 * separate checks pin key names and state texts, because a mistake shared by writer and reader
 * would survive a round trip.
 */
#include "system/MacOSUpdateStatus.h"

#include "foundation/JsonCoding.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

const QDateTime kCheckedAt(QDate(2024, 4, 10), QTime(8, 0), Qt::UTC);

// The three empty optionals make this the smallest update that can be encoded: its JSON holds the
// title, the version and needsRestart, which is the final true.
AvailableMacOSUpdate update(const QString &version)
{
    return {QStringLiteral("macOS ") + version, version, std::nullopt, std::nullopt, std::nullopt, true};
}

// The build is the same whatever version is passed, so a test that depends on the build has to
// overwrite it. The braces fill the members by position, so reordering the struct's fields would
// change what these values mean.
MacOSUpdateStatus statusFor(std::optional<QString> version, QList<AvailableMacOSUpdate> updates)
{
    return {MacOSUpdateStatus::State::UpdateAvailable,
            kCheckedAt,
            std::move(version),
            QStringLiteral("22G621"),
            std::move(updates),
            std::nullopt};
}

TEST(MacOSUpdateStatusTest, SameMajorUpdatesFollowTheInstalledMajor)
{
    const QList<AvailableMacOSUpdate> updates{update(QStringLiteral("13.6.6")), update(QStringLiteral("14.4.1"))};
    // With 13.6.5 installed the major is 13, so 13.6.6 stays and 14.4.1 is dropped.
    EXPECT_EQ(statusFor(QStringLiteral("13.6.5"), updates).sameMajorUpdates(),
              QList<AvailableMacOSUpdate>{update(QStringLiteral("13.6.6"))});
    // A missing version, or one without a number, gives an empty list, not the unfiltered one.
    EXPECT_TRUE(statusFor(std::nullopt, updates).sameMajorUpdates().isEmpty());
    EXPECT_TRUE(statusFor(QStringLiteral("Sonoma"), updates).sameMajorUpdates().isEmpty());

    // For 10.x systems the second number belongs to the major: 10.15.6 keeps 10.15.7 but drops
    // 10.14.6, although both start with 10.
    const QList<AvailableMacOSUpdate> catalina{update(QStringLiteral("10.15.7")), update(QStringLiteral("10.14.6"))};
    EXPECT_EQ(statusFor(QStringLiteral("10.15.6"), catalina).sameMajorUpdates(),
              QList<AvailableMacOSUpdate>{update(QStringLiteral("10.15.7"))});
}

TEST(MacOSUpdateStatusTest, AppliesOnlyToTheSystemItWasTakenOn)
{
    MacOSUpdateStatus status = statusFor(QStringLiteral("14.4"), {});
    status.installedBuild = QStringLiteral("23E214");
    EXPECT_TRUE(status.applies(QStringLiteral("14.4"), QStringLiteral("23E214")));
    // The version alone is not enough: the same 14.4 with another build is refused, and so is an
    // unknown build when one was recorded.
    EXPECT_FALSE(status.applies(QStringLiteral("14.4"), QStringLiteral("23E224")));
    EXPECT_FALSE(status.applies(QStringLiteral("14.4"), std::nullopt));
    EXPECT_FALSE(status.applies(std::nullopt, QStringLiteral("23E214")));

    // Absent matches absent, so a status recorded without a build still applies to a system whose
    // build is unknown.
    status.installedBuild.reset();
    EXPECT_TRUE(status.applies(QStringLiteral("14.4"), std::nullopt));
}

TEST(MacOSUpdateStatusTest, JsonRoundTripsAndLeavesAbsentFieldsOut)
{
    // The first update fills each optional field and the second none, so both ways of writing an
    // update are covered.
    const MacOSUpdateStatus available{MacOSUpdateStatus::State::UpdateAvailable,
                                      kCheckedAt,
                                      QStringLiteral("14.4"),
                                      QStringLiteral("23E214"),
                                      {{QStringLiteral("macOS Sonoma 14.4.1"), QStringLiteral("14.4.1"),
                                        QStringLiteral("23E224"), 1'264'196'608, true, true},
                                       update(QStringLiteral("14.5"))},
                                      std::nullopt};
    const QJsonObject json = toJson(available);
    EXPECT_EQ(json.value(QStringLiteral("state")).toString(), QStringLiteral("updateAvailable"));
    EXPECT_EQ(json.value(QStringLiteral("checkedAt")).toString(), QStringLiteral("2024-04-10T08:00:00Z"));
    EXPECT_FALSE(json.contains(QStringLiteral("message")));
    const QJsonObject second = json.value(QStringLiteral("updates")).toArray().at(1).toObject();
    // QJsonObject returns its keys sorted, hence the alphabetical list. Absent fields must have no
    // key at all, not a null value.
    EXPECT_EQ(second.keys(), (QStringList{"needsRestart", "title", "version"}));
    EXPECT_EQ(macOSUpdateStatusFromJson(JsonReader(json)), available);

    const MacOSUpdateStatus unavailable{MacOSUpdateStatus::State::Unavailable,
                                        kCheckedAt,
                                        std::nullopt,
                                        std::nullopt,
                                        {},
                                        QStringLiteral("Software Update couldn’t check for updates right now.")};
    const QJsonObject failed = toJson(unavailable);
    // The empty update list is still written, because the reader requires that key.
    EXPECT_EQ(failed.keys(), (QStringList{"checkedAt", "message", "state", "updates"}));
    EXPECT_EQ(macOSUpdateStatusFromJson(JsonReader(failed)), unavailable);
}

TEST(MacOSUpdateStatusTest, DecodingRefusesUnknownStatesAndMissingFields)
{
    QJsonObject json = toJson(statusFor(QStringLiteral("14.4"), {}));
    for (const char *state : {"upToDate", "updateAvailable", "unavailable"}) {
        json.insert(QStringLiteral("state"), QString::fromLatin1(state));
        EXPECT_NO_THROW((void)macOSUpdateStatusFromJson(JsonReader(json))) << state;
    }
    // State texts are case-sensitive.
    json.insert(QStringLiteral("state"), QStringLiteral("UpToDate"));
    EXPECT_THROW((void)macOSUpdateStatusFromJson(JsonReader(json)), JsonDecodeError);

    const QJsonObject valid = toJson(statusFor(QStringLiteral("14.4"), {}));
    for (const char *key : {"state", "checkedAt", "updates"}) {
        // Each pass starts from a fresh valid copy, so the one removed key is the sole cause of
        // the error.
        QJsonObject missing = valid;
        missing.remove(QString::fromLatin1(key));
        EXPECT_THROW((void)macOSUpdateStatusFromJson(JsonReader(missing)), JsonDecodeError) << key;
    }
    QJsonObject badUpdate = valid;
    badUpdate.insert(QStringLiteral("updates"), QJsonArray{QJsonObject{{"title", "macOS"}, {"version", "14.5"}}});
    EXPECT_THROW((void)macOSUpdateStatusFromJson(JsonReader(badUpdate)), JsonDecodeError) << "needsRestart is required";
}

} // namespace
} // namespace corbelan
