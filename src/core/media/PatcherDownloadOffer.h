#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace corbelan {

class JsonReader;

// Said, beside a link to kPatcherReleasesPage, wherever a patcher package would be asked for while
// this version reviewed none for the plan's release.
inline constexpr const char *kNoReviewedPatcherPackage =
    "No reviewed OpenCore Legacy Patcher package is included in this version of Tessary, so none can be downloaded "
    "and verified here. Get OCLP from its official release page.";
// The patcher project's releases.
inline constexpr const char *kPatcherReleasesPage = "https://github.com/dortania/OpenCore-Legacy-Patcher/releases";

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
