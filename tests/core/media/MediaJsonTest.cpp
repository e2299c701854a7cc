#include "media/MediaJson.h"

#include "foundation/JsonCoding.h"
#include "media/PatcherDownloadOffer.h"
#include "media/UpstreamPatcherRelease.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

UpstreamPatcherRelease decode(const char *json)
{
    return upstreamPatcherReleaseFromJson(
        JsonReader(parseJsonObject(QByteArray(json), QStringLiteral("release"))));
}

TEST(MediaJsonTest, UpstreamPatcherReleaseRoundTripsWithAndWithoutPublicationDate)
{
    const UpstreamPatcherRelease dated{QStringLiteral("2.0.2"), false,
                                       QDateTime(QDate(2024, 11, 2), QTime(9, 30), Qt::UTC),
                                       QStringLiteral("https://example.invalid/releases/2.0.2")};
    const QJsonObject datedJson = toJson(dated);
    EXPECT_EQ(datedJson.value(QStringLiteral("publishedAt")).toString(),
              QStringLiteral("2024-11-02T09:30:00Z"));
    EXPECT_EQ(upstreamPatcherReleaseFromJson(JsonReader(datedJson)), dated);

    const UpstreamPatcherRelease undated{QStringLiteral("2.1.0-beta"), true, std::nullopt,
                                         QStringLiteral("https://example.invalid/releases/b")};
    const QJsonObject undatedJson = toJson(undated);
    EXPECT_FALSE(undatedJson.contains(QStringLiteral("publishedAt")));
    EXPECT_EQ(upstreamPatcherReleaseFromJson(JsonReader(undatedJson)), undated);
}

TEST(MediaJsonTest, UpstreamPatcherReleaseRequiresVersionPrereleaseAndPageButNotDate)
{
    EXPECT_NO_THROW((void)decode(R"({"version":"1","prerelease":false,"page":"p","publishedAt":null})"));
    EXPECT_THROW((void)decode(R"({"prerelease":false,"page":"p"})"), JsonDecodeError);
    EXPECT_THROW((void)decode(R"({"version":"1","page":"p"})"), JsonDecodeError);
    EXPECT_THROW((void)decode(R"({"version":"1","prerelease":false})"), JsonDecodeError);
    EXPECT_THROW((void)decode(R"({"version":"1","prerelease":"no","page":"p"})"), JsonDecodeError);
}

TEST(MediaJsonTest, UpstreamPatcherReleaseEqualityCoversEveryField)
{
    const UpstreamPatcherRelease base{QStringLiteral("1"), false, std::nullopt, QStringLiteral("p")};
    auto other = base;
    other.prerelease = true;
    EXPECT_NE(base, other);
    other = base;
    other.publishedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    EXPECT_NE(base, other);
    other = base;
    other.page = QStringLiteral("q");
    EXPECT_NE(base, other);
}

PatcherDownloadOffer sampleOffer()
{
    return {QStringLiteral("2.0.2"),
            QStringLiteral("stable"),
            QStringLiteral("2024-11-02"),
            QStringLiteral("OpenCore-Patcher.pkg"),
            QStringLiteral("https://downloads.example.invalid/2.0.2/OpenCore-Patcher.pkg"),
            987'654'321,
            QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"),
            QStringLiteral("https://example.invalid/releases/2.0.2"),
            QStringLiteral("Developer ID Installer: Example"),
            QStringLiteral("ABCDE12345"),
            true,
            {QStringLiteral("downloads.example.invalid"), QStringLiteral("objects.example.invalid")},
            QStringLiteral("https://api.example.invalid/releases"),
            QStringLiteral("https://example.invalid/releases")};
}

TEST(MediaJsonTest, OfferRoundTripsAllFourteenFields)
{
    const PatcherDownloadOffer offer = sampleOffer();
    const QJsonObject json = toJson(offer);
    EXPECT_EQ(json.size(), 14);
    EXPECT_EQ(json.value(QStringLiteral("size")).toInteger(), 987'654'321);
    EXPECT_EQ(patcherDownloadOfferFromJson(JsonReader(json)), offer);
}

TEST(MediaJsonTest, OfferEveryKeyIsRequiredAndNullIsRefused)
{
    const QJsonObject complete = toJson(sampleOffer());
    for (const QString &key : complete.keys()) {
        QJsonObject missing = complete;
        missing.remove(key);
        EXPECT_THROW((void)patcherDownloadOfferFromJson(JsonReader(missing)), JsonDecodeError)
            << "without " << key.toStdString();
        QJsonObject null = complete;
        null.insert(key, QJsonValue::Null);
        EXPECT_THROW((void)patcherDownloadOfferFromJson(JsonReader(null)), JsonDecodeError)
            << "null " << key.toStdString();
    }
}

TEST(MediaJsonTest, OffersDifferingInOneFieldAreNotEqual)
{
    const PatcherDownloadOffer base = sampleOffer();
    auto other = base;
    other.signerTeam = QStringLiteral("ZZZZZ99999");
    EXPECT_NE(base, other);
    other = base;
    other.allowedHosts.removeLast();
    EXPECT_NE(base, other);
    other = base;
    other.installsPrivilegedHelper = false;
    EXPECT_NE(base, other);
}

} // namespace
} // namespace corbelan
