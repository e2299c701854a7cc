#include "media/PatcherDownloadOffer.h"

#include "foundation/JsonCoding.h"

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

PatcherDownloadOffer patcherDownloadOfferFromJson(const JsonReader &reader)
{
    return {
        reader.string(QStringLiteral("version")),
        reader.string(QStringLiteral("channel")),
        reader.string(QStringLiteral("publishedAt")),
        reader.string(QStringLiteral("fileName")),
        reader.string(QStringLiteral("url")),
        reader.integer(QStringLiteral("size")),
        reader.string(QStringLiteral("sha256")),
        reader.string(QStringLiteral("releasePage")),
        reader.string(QStringLiteral("signerName")),
        reader.string(QStringLiteral("signerTeam")),
        reader.boolean(QStringLiteral("installsPrivilegedHelper")),
        reader.stringList(QStringLiteral("allowedHosts")),
        reader.string(QStringLiteral("releasesApi")),
        reader.string(QStringLiteral("releasesPage")),
    };
}

} // namespace corbelan
