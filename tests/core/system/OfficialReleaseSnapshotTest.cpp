/*
 * Checks how a list of patcher releases is reduced to one stable release and, at most, one newer
 * prerelease, how long that result counts as fresh, and how it is stored as JSON. The selection is
 * driven by a table whose rows compare the whole snapshot, so an unexpected prerelease fails a row
 * just as a wrong stable release does. The freshness and JSON tests build snapshots directly and
 * do not depend on the selection.
 */
#include "system/OfficialReleaseSnapshot.h"

#include "foundation/JsonCoding.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

const QDateTime kCheckedAt(QDate(2024, 11, 5), QTime(12, 0), Qt::UTC);

// The day falls in October 2024, always at 10:00 UTC, so two releases with the same day are
// published at exactly the same moment. Passing no day gives an undated release.
UpstreamPatcherRelease release(const char *version, bool prerelease, std::optional<int> day)
{
    std::optional<QDateTime> published;
    if (day)
        published = QDateTime(QDate(2024, 10, *day), QTime(10, 0), Qt::UTC);
    return {QString::fromLatin1(version), prerelease, published,
            QStringLiteral("https://example.invalid/releases/") + QString::fromLatin1(version)};
}

TEST(OfficialReleaseSnapshotTest, ChoosesTheNewestStableAndOnlyANewerPrerelease)
{
    const struct
    {
        const char *name;
        QList<UpstreamPatcherRelease> releases;
        // The latest date wins, whatever the version number or list position: undated 9.9.9 loses
        // to 2.0.2 from 1 October. Ties, including all undated, go to the first listed.
        std::optional<UpstreamPatcherRelease> stable;
        // Kept when there is no stable release or when strictly newer than the chosen one: against
        // a stable release of day 10, day 12 stays while days 10 and 9 are dropped. A missing date
        // counts as older than a real one.
        std::optional<UpstreamPatcherRelease> prerelease;
    } cases[] = {
        {"empty listing", {}, std::nullopt, std::nullopt},
        {"newest stable by date, not list order",
         {release("2.0.1", false, 3), release("2.0.2", false, 20), release("2.0.0", false, 1)},
         release("2.0.2", false, 20),
         std::nullopt},
        {"only prereleases",
         {release("2.1.0-b1", true, 10), release("2.1.0-b2", true, 15)},
         std::nullopt,
         release("2.1.0-b2", true, 15)},
        {"newer prerelease kept",
         {release("2.0.2", false, 10), release("2.1.0-b1", true, 12)},
         release("2.0.2", false, 10),
         release("2.1.0-b1", true, 12)},
        {"prerelease at the same moment dropped",
         {release("2.0.2", false, 10), release("2.1.0-b1", true, 10)},
         release("2.0.2", false, 10),
         std::nullopt},
        {"older prerelease dropped",
         {release("2.0.2", false, 10), release("2.1.0-b1", true, 9)},
         release("2.0.2", false, 10),
         std::nullopt},
        {"undated stable loses to a dated one",
         {release("9.9.9", false, std::nullopt), release("2.0.2", false, 1)},
         release("2.0.2", false, 1),
         std::nullopt},
        {"all stable undated: first listed wins",
         {release("2.0.1", false, std::nullopt), release("2.0.2", false, std::nullopt)},
         release("2.0.1", false, std::nullopt),
         std::nullopt},
        {"equal dates: first listed wins",
         {release("2.0.1", false, 5), release("2.0.2", false, 5)},
         release("2.0.1", false, 5),
         std::nullopt},
        {"undated prerelease never beats a stable release",
         {release("2.0.0", false, std::nullopt), release("2.1.0-b1", true, std::nullopt)},
         release("2.0.0", false, std::nullopt),
         std::nullopt},
        {"dated prerelease beats an undated stable release",
         {release("2.0.0", false, std::nullopt), release("2.1.0-b1", true, 1)},
         release("2.0.0", false, std::nullopt),
         release("2.1.0-b1", true, 1)},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(OfficialReleaseSnapshot::from(entry.releases, kCheckedAt),
                  (OfficialReleaseSnapshot{kCheckedAt, entry.stable, entry.prerelease}))
            << entry.name;
    }
}

TEST(OfficialReleaseSnapshotTest, IsFreshForOneDayFromTheCheck)
{
    const OfficialReleaseSnapshot snapshot{kCheckedAt, std::nullopt, std::nullopt};
    EXPECT_EQ(OfficialReleaseSnapshot::kFreshForSeconds, 86'400);
    EXPECT_TRUE(snapshot.isFresh(kCheckedAt));
    EXPECT_TRUE(snapshot.isFresh(kCheckedAt.addSecs(86'399)));
    // The window is open at its end: one millisecond short of 86,400 seconds is still fresh, the
    // full day is not.
    EXPECT_TRUE(snapshot.isFresh(kCheckedAt.addMSecs(86'399'999)));
    EXPECT_FALSE(snapshot.isFresh(kCheckedAt.addSecs(86'400)));
    EXPECT_FALSE(snapshot.isFresh(kCheckedAt.addSecs(-1)));
    // Times before the check are not fresh. A difference cut to whole seconds would turn this
    // millisecond into 0 and wrongly pass.
    EXPECT_FALSE(snapshot.isFresh(kCheckedAt.addMSecs(-1)));
}

TEST(OfficialReleaseSnapshotTest, JsonRequiresOnlyTheCheckTime)
{
    const OfficialReleaseSnapshot full{kCheckedAt, release("2.0.2", false, 10), release("2.1.0-b1", true, 12)};
    EXPECT_EQ(officialReleaseSnapshotFromJson(JsonReader(toJson(full))), full);

    const OfficialReleaseSnapshot bare{kCheckedAt, std::nullopt, std::nullopt};
    const QJsonObject json = toJson(bare);
    // Missing releases leave no key behind, so a snapshot that found nothing still reads back
    // equal.
    EXPECT_EQ(json.keys(), QStringList{QStringLiteral("checkedAt")});
    EXPECT_EQ(officialReleaseSnapshotFromJson(JsonReader(json)), bare);
    EXPECT_THROW((void)officialReleaseSnapshotFromJson(JsonReader(QJsonObject())), JsonDecodeError);
}

} // namespace
} // namespace corbelan
