#include "media/PatcherDownloadOffer.h"

#include "foundation/JsonCoding.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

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

TEST(PatcherDownloadOfferTest, RoundTripsAllFourteenFields)
{
    const PatcherDownloadOffer offer = sampleOffer();
    const QJsonObject json = toJson(offer);
    EXPECT_EQ(json.size(), 14);
    EXPECT_EQ(json.value(QStringLiteral("size")).toInteger(), 987'654'321);
    EXPECT_EQ(patcherDownloadOfferFromJson(JsonReader(json)), offer);
}

TEST(PatcherDownloadOfferTest, EveryKeyIsRequiredAndNullIsRefused)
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

} // namespace
} // namespace corbelan
