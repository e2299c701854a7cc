/*
 * Checks the JSON form of an upstream patcher release in both directions. Releases are encoded and
 * read back to prove that nothing is lost, and handwritten JSON shows which fields the decoder
 * insists on. The publication date is the one optional field.
 */
#include "system/UpstreamPatcherRelease.h"

#include "foundation/JsonCoding.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Goes through the same parser and reader as real JSON text, so errors from either one reach the
// caller as exceptions.
UpstreamPatcherRelease decode(const char *json)
{
    return upstreamPatcherReleaseFromJson(JsonReader(parseJsonObject(QByteArray(json), QStringLiteral("release"))));
}

TEST(UpstreamPatcherReleaseTest, RoundTripsWithAndWithoutPublicationDate)
{
    const UpstreamPatcherRelease dated{QStringLiteral("2.0.2"), false,
                                       QDateTime(QDate(2024, 11, 2), QTime(9, 30), Qt::UTC),
                                       QStringLiteral("https://example.invalid/releases/2.0.2")};
    const QJsonObject datedJson = toJson(dated);
    EXPECT_EQ(datedJson.value(QStringLiteral("publishedAt")).toString(), QStringLiteral("2024-11-02T09:30:00Z"));
    EXPECT_EQ(upstreamPatcherReleaseFromJson(JsonReader(datedJson)), dated);

    const UpstreamPatcherRelease undated{QStringLiteral("2.1.0-beta"), true, std::nullopt,
                                         QStringLiteral("https://example.invalid/releases/b")};
    // An absent date is left out of the object instead of being written as null, though the
    // decoder accepts null too.
    const QJsonObject undatedJson = toJson(undated);
    EXPECT_FALSE(undatedJson.contains(QStringLiteral("publishedAt")));
    EXPECT_EQ(upstreamPatcherReleaseFromJson(JsonReader(undatedJson)), undated);
}

TEST(UpstreamPatcherReleaseTest, RequiresVersionPrereleaseAndPageButNotDate)
{
    EXPECT_NO_THROW((void)decode(R"({"version":"1","prerelease":false,"page":"p","publishedAt":null})"));
    EXPECT_THROW((void)decode(R"({"prerelease":false,"page":"p"})"), JsonDecodeError);
    EXPECT_THROW((void)decode(R"({"version":"1","page":"p"})"), JsonDecodeError);
    EXPECT_THROW((void)decode(R"({"version":"1","prerelease":false})"), JsonDecodeError);
    // A string is not converted to a boolean, so a wrong type fails just like a missing field.
    EXPECT_THROW((void)decode(R"({"version":"1","prerelease":"no","page":"p"})"), JsonDecodeError);
}

} // namespace
} // namespace corbelan
