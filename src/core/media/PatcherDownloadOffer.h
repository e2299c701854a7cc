#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace corbelan {

class JsonReader;

// One reviewed patcher package that may be downloaded. The last six fields come from the
// knowledge package's trust record and are the same in every offer.
struct PatcherDownloadOffer
{
    QString version;
    QString channel;
    QString publishedAt; // as the knowledge package gives it, not read as a date
    QString fileName;
    QString url;
    qint64 size = 0;
    QString sha256;
    QString releasePage;
    QString signerName;
    QString signerTeam; // the code-signing team a downloaded package must carry
    bool installsPrivilegedHelper = false;
    QStringList allowedHosts;
    QString releasesApi;
    QString releasesPage;

    // The name proposed when the person chooses where to save the package; independent of fileName.
    [[nodiscard]] QString suggestedFileName() const
    {
        return QStringLiteral("OpenCore-Patcher-") + version + QStringLiteral(".pkg");
    }

    bool operator==(const PatcherDownloadOffer &) const = default;
};

[[nodiscard]] QJsonObject toJson(const PatcherDownloadOffer &offer);
// Every one of the fourteen keys is required; a missing key or a null throws JsonDecodeError.
[[nodiscard]] PatcherDownloadOffer patcherDownloadOfferFromJson(const JsonReader &reader);

} // namespace corbelan
