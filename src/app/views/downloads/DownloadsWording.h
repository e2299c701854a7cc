#pragma once

#include "compat/engine/ReviewedPatcherRelease.h"
#include "design/GlyphMark.h"
#include "media/AppleFullInstaller.h"
#include "media/AppleInstallerDownloadStatus.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloader.h"
#include "media/PatcherStatus.h"
#include "system/OfficialReleaseSnapshot.h"
#include "system/UpstreamPatcherRelease.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

struct DownloadPolicy;
struct Release;

// The texts of the Downloads page and of the Apple installer progress block, as pure functions
// of what the models publish, so that every rule can be checked without a window.
namespace DownloadsWording {

// --- macOS from Apple -------------------------------------------------------------------------

// When the last good answer came; before any, when the list was last asked for (and that no list
// came), or "Not checked".
[[nodiscard]] QString appleCheckedLine(const std::optional<QDateTime> &checkedAt,
                                       const QDateTime &now = QDateTime::currentDateTime(),
                                       const std::optional<QDateTime> &triedAt = std::nullopt);
// The list button: "Checking…" while a load runs, "Check Again" once any answer (even an empty
// list) came, "Check Apple’s List" before.
[[nodiscard]] QString appleCheckTitle(bool checking, bool hasList);
// "macOS Sonoma 14.6 · build 23G80 · 13.3 GB".
[[nodiscard]] QString appleInstallerLine(const AppleFullInstaller &installer);
// Whether an installer app of exactly this version is already in Applications; an app without
// a version never matches.
[[nodiscard]] bool inApplications(const AppleFullInstaller &installer, const QList<LocalInstaller> &installers);
// The identifier suffix of each offered installer, in list order: its version, or, when Apple
// lists the version more than once, the version and the build, so no two rows share one.
[[nodiscard]] QStringList appleIdentifierSuffixes(const QList<AppleFullInstaller> &installers);
// The same for installer apps: the version (else the name), with the name added when two apps
// would otherwise share it.
[[nodiscard]] QStringList localIdentifierSuffixes(const QList<LocalInstaller> &installers);
// The name, then " " and the version when it is known.
[[nodiscard]] QString localInstallerLine(const LocalInstaller &installer);
// Which Mac Apple's list speaks for: the hand-entered Mac, a Mac that needs the patcher, or this
// Mac. `modelId` is the assessment's (absent without one).
[[nodiscard]] QString hostNote(bool manual, bool hasAssessment, const std::optional<QString> &modelId,
                               bool requiresOpenCore);

// --- Apple installer progress ---------------------------------------------------------------

// "2m 5s elapsed · " and whether Apple reports a percentage for the stage.
[[nodiscard]] QString elapsedLine(const AppleInstallerDownloadStatus &status);
// A determinate bar (and the percent text) only while downloading with a percentage.
[[nodiscard]] bool showsPercent(const AppleInstallerDownloadStatus &status);
// The title row: the controller's message when it has one, else the phase's title.
[[nodiscard]] QString fetchTitle(const AppleInstallerDownloadStatus &status, const std::optional<QString> &message);
inline constexpr const char *kStallNote = "Waiting for Apple to report new progress. Tessary stops requests that do "
                                          "not advance; no installer is confirmed yet.";

// --- OpenCore Legacy Patcher ----------------------------------------------------------------

// Anything but exactly "stable" is a prerelease.
[[nodiscard]] bool isPrerelease(const PatcherDownloadOffer &offer);
// The reviewed release of the same version (exact text), the first when several match.
[[nodiscard]] std::optional<ReviewedPatcherRelease> reviewedRelease(const QString &version,
                                                                    const QList<ReviewedPatcherRelease> &reviewed);
// The catalog name of a macOS major, else the number itself ("10.15", "13").
[[nodiscard]] QString majorName(double major, const QList<Release> &releases);
// "Published <date> on Dortania’s GitHub · covers macOS <first>–<last> · reviewed by Tessary <date>."
[[nodiscard]] QString releaseFacts(const PatcherDownloadOffer &offer,
                                   const std::optional<ReviewedPatcherRelease> &release,
                                   const QList<Release> &releases);
inline constexpr const char *kPrereleaseWarning = "Dortania warns prereleases can cause instability, crashes and data "
                                                  "loss. Use one only on a Mac you can recover.";
// The knowledge package lists a package only once its size and digest were taken from the
// project's release listing; until then it lists none.
// "Downloaded and verified <when>."
[[nodiscard]] QString savedLine(const QDateTime &verifiedAt, const QDateTime &now = QDateTime::currentDateTime());
// "<received> of <expected>" while downloading.
[[nodiscard]] QString downloadBytesLine(const PatcherDownloader::State &state);
// The total a download bar is drawn against: the expected size, or 1 while it is unknown.
[[nodiscard]] double downloadBarTotal(const PatcherDownloader::State &state);
inline constexpr const char *kPackageChecking = "Checking size, SHA-256 and signature…";
// A package download or its verification runs.
[[nodiscard]] bool isDownloading(const PatcherDownloader::State &state);
// The release check button: "Checking…", "Check GitHub" before any snapshot, else "Check Again".
[[nodiscard]] QString releaseCheckTitle(bool checking, bool hasSnapshot);
// The status under the release check's header; none without a snapshot when a check failed.
// A snapshot is fresh for a day after it was taken and never when dated in the future. Before a
// check, the reviewed releases are named only where the page shows some (`reviewedShown`).
[[nodiscard]] std::optional<QString> releaseStatus(const std::optional<OfficialReleaseSnapshot> &snapshot,
                                                   bool hasError, const QDateTime &now, bool reviewedShown = true);

// One line for an upstream release.
struct UpstreamLine
{
    QString version;
    bool reviewed = false;
    GlyphMark mark = GlyphMark::Info;
    Tone tone = Tone::Info;
    QString text;
    // The release's page, only for a release not reviewed and only when it is an https page
    // under the patcher project's releases on the official web host.
    std::optional<QString> releaseNotes;

    bool operator==(const UpstreamLine &) const = default;
};
// The snapshot's stable release, then its prerelease, each when present. Pages come from the
// network and from a stored file, so each is checked against `policy` before it is offered.
[[nodiscard]] QList<UpstreamLine> upstreamLines(const OfficialReleaseSnapshot &snapshot,
                                                const QList<ReviewedPatcherRelease> &reviewed,
                                                const DownloadPolicy &policy);
// "Installed: OCLP <version> · Offline package separate"; none for a hand-entered Mac or
// without an installed version.
[[nodiscard]] std::optional<QString> installedPatcherLine(bool manual, const std::optional<PatcherStatus> &patcher);

} // namespace DownloadsWording

} // namespace corbelan
