#include "media/MediaJson.h"

#include "foundation/JsonCoding.h"
#include "media/PatcherDownloadOffer.h"

namespace corbelan {

QJsonObject toJson(const PatcherDownloadOffer &offer)
{
    return JsonWriter()
        .set(QStringLiteral("version"), offer.version)
        .set(QStringLiteral("channel"), offer.channel)
        .set(QStringLiteral("publishedAt"), offer.publishedAt)
        .set(QStringLiteral("fileName"), offer.fileName)
        .set(QStringLiteral("url"), offer.url)
        .set(QStringLiteral("size"), offer.size)
        .set(QStringLiteral("sha256"), offer.sha256)
        .set(QStringLiteral("releasePage"), offer.releasePage)
        .set(QStringLiteral("signerName"), offer.signerName)
        .set(QStringLiteral("signerTeam"), offer.signerTeam)
        .set(QStringLiteral("installsPrivilegedHelper"), offer.installsPrivilegedHelper)
        .set(QStringLiteral("allowedHosts"), offer.allowedHosts)
        .set(QStringLiteral("releasesApi"), offer.releasesApi)
        .set(QStringLiteral("releasesPage"), offer.releasesPage)
        .object();
}

PatcherDownloadOffer patcherDownloadOfferFromJson(const QJsonObject &object)
{
    return patcherDownloadOfferFromJson(JsonReader(object));
}

PatcherDownloadOffer patcherDownloadOfferFromJson(const JsonReader &reader)
{
    PatcherDownloadOffer offer;
    offer.version = reader.string(QStringLiteral("version"));
    offer.channel = reader.string(QStringLiteral("channel"));
    offer.publishedAt = reader.string(QStringLiteral("publishedAt"));
    offer.fileName = reader.string(QStringLiteral("fileName"));
    offer.url = reader.string(QStringLiteral("url"));
    offer.size = reader.integer(QStringLiteral("size"));
    offer.sha256 = reader.string(QStringLiteral("sha256"));
    offer.releasePage = reader.string(QStringLiteral("releasePage"));
    offer.signerName = reader.string(QStringLiteral("signerName"));
    offer.signerTeam = reader.string(QStringLiteral("signerTeam"));
    offer.installsPrivilegedHelper = reader.boolean(QStringLiteral("installsPrivilegedHelper"));
    offer.allowedHosts = reader.stringList(QStringLiteral("allowedHosts"));
    offer.releasesApi = reader.string(QStringLiteral("releasesApi"));
    offer.releasesPage = reader.string(QStringLiteral("releasesPage"));
    return offer;
}

} // namespace corbelan
