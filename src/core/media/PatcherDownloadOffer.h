#pragma once

#include <QString>
#include <QStringList>

namespace corbelan {

// One reviewed patcher package that may be downloaded. The last six fields come from the
// knowledge package's one trust record and are the same in every offer.
struct PatcherDownloadOffer
{
    QString version;
    // The release channel as the knowledge package names it.
    QString channel;
    // The release date as the knowledge package gives it.
    QString publishedAt;
    QString fileName;
    // The package's download address.
    QString url;
    // Bytes.
    qint64 size = 0;
    // As the knowledge package gives it; not normalised.
    QString sha256;
    // The release's page on the code-hosting service.
    QString releasePage;
    QString signerName;
    // The code-signing team that a downloaded package must carry.
    QString signerTeam;
    bool installsPrivilegedHelper = false;
    // The hosts from which the package may be downloaded.
    QStringList allowedHosts;
    QString releasesApi;
    QString releasesPage;

    bool operator==(const PatcherDownloadOffer &) const = default;
};

} // namespace corbelan
