/*
 * Checks what PatcherStatus works out from its optional fields, and its JSON round trip. The first
 * two tests fill in only the recorded system text, then read a build and a Darwin version out of
 * it and compare that build with a given one. The later tests set version fields one at a time to
 * see which of them turns each yes-or-no answer, and send a default and a full record through
 * toJson and patcherStatusFromJson.
 */
#include "media/PatcherStatus.h"

#include "foundation/JsonCoding.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Leaves the other fields at their defaults, so whatever a test reads back can come only from this
// text.
PatcherStatus withRootPatchOS(std::optional<QString> os)
{
    PatcherStatus status;
    status.rootPatchOS = std::move(os);
    return status;
}

TEST(PatcherStatusTest, ReadsBuildAndDarwinVersionFromTheRecordedSystem)
{
    const struct
    {
        std::optional<QString> os;
        std::optional<QString> build;
        std::optional<QString> darwin;
    } cases[] = {
        {QStringLiteral("23.4 (23E214)"), QStringLiteral("23E214"), QStringLiteral("23.4")},
        {QStringLiteral("23.4.0 (23E214)"), QStringLiteral("23E214"), QStringLiteral("23.4.0")},
        {QStringLiteral("\t23 (23A344) "), QStringLiteral("23A344"), QStringLiteral("23")},
        {QStringLiteral("23.4"), std::nullopt, QStringLiteral("23.4")},
        {QStringLiteral("23.4 ()"), std::nullopt, QStringLiteral("23.4")},
        {QStringLiteral("23.4 )23E214("), std::nullopt, std::nullopt},
        {QStringLiteral("23.4.0.1 (23E214)"), QStringLiteral("23E214"), std::nullopt},
        {QStringLiteral("2300.4 (23E214)"), QStringLiteral("23E214"), std::nullopt},
        {QStringLiteral("Sonoma (23E214)"), QStringLiteral("23E214"), std::nullopt},
        {QStringLiteral("(a) 23.4 (23E214)"), QStringLiteral("23E214"), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &entry : cases) {
        const PatcherStatus status = withRootPatchOS(entry.os);
        const std::string label = entry.os.value_or(QStringLiteral("<absent>")).toStdString();
        EXPECT_EQ(status.rootPatchBuild(), entry.build) << label;
        EXPECT_EQ(status.rootPatchDarwin(), entry.darwin) << label;
    }
}

TEST(PatcherStatusTest, RootPatchesMatchOnlyTheRecordedBuild)
{
    const PatcherStatus status = withRootPatchOS(QStringLiteral("23.4 (23E214)"));
    EXPECT_EQ(status.rootPatchesMatch(QStringLiteral("23E214")), true);
    EXPECT_EQ(status.rootPatchesMatch(QStringLiteral("23E224")), false);
    // A prefix of the recorded build is a mismatch, so the whole text has to be equal.
    EXPECT_EQ(status.rootPatchesMatch(QStringLiteral("23E21")), false);
    // With nothing to compare on one side the answer is nullopt rather than false; callers must
    // keep the two apart.
    EXPECT_EQ(status.rootPatchesMatch(QString()), std::nullopt);
    EXPECT_EQ(status.rootPatchesMatch(std::nullopt), std::nullopt);
    EXPECT_EQ(PatcherStatus().rootPatchesMatch(QStringLiteral("23E214")), std::nullopt);
}

TEST(PatcherStatusTest, InstalledAndBootedFollowTheirSources)
{
    PatcherStatus status;
    EXPECT_FALSE(status.isInstalled());
    EXPECT_FALSE(status.isBootedThroughOpenCore());
    status.appVersion = QStringLiteral("1.4.3");
    EXPECT_TRUE(status.isInstalled());
    // Starting again from a default status shows that installedVersion is enough by itself,
    // without the appVersion set before.
    status = PatcherStatus();
    status.installedVersion = QStringLiteral("1.4.3");
    EXPECT_TRUE(status.isInstalled());
    status.bootedVersion = QStringLiteral("1.4.3");
    EXPECT_TRUE(status.isBootedThroughOpenCore());
}

TEST(PatcherStatusTest, JsonWritesTheSetListAlwaysAndOptionalsOnlyWhenPresent)
{
    const QJsonObject empty = toJson(PatcherStatus());
    EXPECT_EQ(empty.keys(), QStringList{QStringLiteral("rootPatchSets")});
    EXPECT_EQ(patcherStatusFromJson(JsonReader(empty)), PatcherStatus());
    // The list key is required when reading, which is why it is written even when the list is
    // empty.
    EXPECT_THROW((void)patcherStatusFromJson(JsonReader(QJsonObject())), JsonDecodeError);

    PatcherStatus full;
    full.installedVersion = QStringLiteral("1.4.3");
    // 1712345678 seconds after the epoch is 19:34:38 UTC on 5 April 2024, the text expected in the
    // JSON below.
    full.installedAt = QDateTime::fromSecsSinceEpoch(1712345678, Qt::UTC);
    full.appVersion = QStringLiteral("1.4.3");
    full.bootedVersion = QStringLiteral("1.4.3");
    full.bootedModel = QStringLiteral("MacBookPro11,1");
    full.rootPatchVersion = QStringLiteral("1.4.3");
    full.rootPatchedAt = QStringLiteral("April 05, 2024 @ 10:14:38");
    full.rootPatchOS = QStringLiteral("23.4 (23E214)");
    full.rootPatchSets = {QStringLiteral("Intel Ivy Bridge Graphics")};
    const QJsonObject json = toJson(full);
    EXPECT_EQ(json.value(QStringLiteral("installedAt")).toString(), QStringLiteral("2024-04-05T19:34:38Z"));
    EXPECT_EQ(patcherStatusFromJson(JsonReader(json)), full);
}

} // namespace
} // namespace corbelan
