/*
 * Turns what the models publish about installers, patcher packages and release checks into
 * sentences, button titles, identifier suffixes and small yes-or-no answers. Nothing is kept
 * between calls, and the current time comes in as `now` wherever a date is phrased or its age
 * judged. An absent optional argument selects a different sentence or drops a part of one; an
 * absent optional result means there is no line to show. The two suffix functions share `unique`,
 * and `upstreamLines` leans on `reviewedRelease` to decide how a release is presented.
 */
#include "views/downloads/DownloadsWording.h"

#include "compat/engine/Release.h"
#include "media/DownloadPolicy.h"
#include "views/common/DateText.h"
#include "views/common/Formats.h"

#include <QHash>
#include <QUrl>

#include <algorithm>

namespace corbelan::DownloadsWording {

namespace {

// Each key as it is, or with `extra` added when another entry has the same key.
QStringList unique(const QStringList &keys, const QStringList &extras)
{
    // Counting takes a pass of its own because the first of several equal keys needs the extra as
    // well, and a single pass would meet it before knowing of the others.
    QHash<QString, int> counts;
    for (const QString &key : keys)
        ++counts[key];
    QStringList suffixes;
    for (qsizetype index = 0; index < keys.size(); ++index) {
        const QString &key = keys.at(index);
        // The keys 14.6, 14.6 and 13.1 with the extras A, B and C give 14.6-A, 14.6-B and 13.1.
        // `extras` must be at least as long as `keys`, and equal keys are told apart only by
        // extras that differ.
        suffixes << (counts.value(key) > 1 ? key + QLatin1Char('-') + extras.at(index) : key);
    }
    return suffixes;
}

} // namespace

QString appleCheckedLine(const std::optional<QDateTime> &checkedAt, const QDateTime &now,
                         const std::optional<QDateTime> &triedAt)
{
    // A try is mentioned only while no good answer exists. Once `checkedAt` is set, `triedAt` is
    // ignored, so a later failed try leaves the time of the last good list in place.
    if (!checkedAt && triedAt)
        return QStringLiteral("Checked ") + Formats::dateTime(*triedAt, now) + QStringLiteral(" · no list");
    if (!checkedAt)
        return QStringLiteral("Not checked");
    return QStringLiteral("From Software Update, checked ") + Formats::dateTime(*checkedAt, now) + QLatin1Char('.');
}

QString appleCheckTitle(bool checking, bool hasList)
{
    if (checking)
        return QStringLiteral("Checking…");
    return hasList ? QStringLiteral("Check Again") : QStringLiteral("Check Apple’s List");
}

QString appleInstallerLine(const AppleFullInstaller &installer)
{
    return installer.title + QLatin1Char(' ') + installer.version + QStringLiteral(" · build ") + installer.build
           + QStringLiteral(" · ") + Formats::bytes(installer.sizeBytes);
}

bool inApplications(const AppleFullInstaller &installer, const QList<LocalInstaller> &installers)
{
    // The version is tested for presence before it is read. The comparison is of text, so "14.6"
    // and "14.6.0" differ, and the build plays no part.
    return std::any_of(installers.begin(), installers.end(), [&installer](const LocalInstaller &local) {
        return local.version && *local.version == installer.version;
    });
}

QStringList appleIdentifierSuffixes(const QList<AppleFullInstaller> &installers)
{
    QStringList versions;
    QStringList builds;
    for (const AppleFullInstaller &installer : installers) {
        versions << installer.version;
        builds << installer.build;
    }
    return unique(versions, builds);
}

QStringList localIdentifierSuffixes(const QList<LocalInstaller> &installers)
{
    QStringList keys;
    QStringList names;
    for (const LocalInstaller &installer : installers) {
        // Both lists grow in step, so one index means the same app in each. Two apps of version
        // 14.6 end up as "14.6-" followed by their own names.
        keys << installer.version.value_or(installer.name);
        names << installer.name;
    }
    return unique(keys, names);
}

QString localInstallerLine(const LocalInstaller &installer)
{
    return installer.version ? installer.name + QLatin1Char(' ') + *installer.version : installer.name;
}

QString hostNote(bool manual, bool hasAssessment, const std::optional<QString> &modelId, bool requiresOpenCore)
{
    // A hand-entered Mac is handled first, so `requiresOpenCore` has no effect on its note. The
    // model is named only when there is an assessment to back it; otherwise general words stand
    // in.
    if (manual) {
        const QString mac = hasAssessment && modelId ? *modelId : QStringLiteral("the Mac you entered");
        return QStringLiteral("Apple’s list is for this Mac, not ") + mac
               + QStringLiteral(". Overview shows which macOS suits that Mac.");
    }
    if (hasAssessment && requiresOpenCore)
        return QStringLiteral("Apple’s list depends on this preparation Mac. If an unsupported Intel Mac cannot obtain "
                              "an installer here, use OpenCore Legacy Patcher’s Create macOS Installer → Download "
                              "macOS installer.");
    return QStringLiteral("Apple’s list is for this Mac.");
}

QString elapsedLine(const AppleInstallerDownloadStatus &status)
{
    // A negative time counts as zero. Hours are not split off: 3725 seconds read as "62m 5s".
    const int elapsed = std::max(status.elapsed, 0);
    return QString::number(elapsed / 60) + QStringLiteral("m ") + QString::number(elapsed % 60)
           + QStringLiteral("s elapsed · ")
           + (status.percent ? QStringLiteral("Progress reported by Apple for this stage.")
                             : QStringLiteral("Apple has not provided a measurable percentage."));
}

bool showsPercent(const AppleInstallerDownloadStatus &status)
{
    // A percentage given in another phase still changes the sentence of `elapsedLine`, but it
    // brings no bar.
    return status.percent && status.phase == AppleInstallerDownloadStatus::Phase::Downloading;
}

QString fetchTitle(const AppleInstallerDownloadStatus &status, const std::optional<QString> &message)
{
    return message ? *message : status.title();
}

bool isPrerelease(const PatcherDownloadOffer &offer)
{
    // The comparison is case-sensitive, so an empty channel or "Stable" also counts as a
    // prerelease.
    return offer.channel != QStringLiteral("stable");
}

std::optional<ReviewedPatcherRelease> reviewedRelease(const QString &version,
                                                      const QList<ReviewedPatcherRelease> &reviewed)
{
    for (const ReviewedPatcherRelease &release : reviewed) {
        if (release.version == version)
            return release;
    }
    return std::nullopt;
}

QString majorName(double major, const QList<Release> &releases)
{
    for (const Release &release : releases) {
        // Majors are compared as exact doubles, without a tolerance. The first match wins when the
        // list repeats a major.
        if (release.major == major)
            return release.name;
    }
    // The %g format drops trailing zeros, so 13.0 is written "13" and 10.15 stays "10.15".
    return QString::asprintf("%g", major);
}

QString releaseFacts(const PatcherDownloadOffer &offer, const std::optional<ReviewedPatcherRelease> &release,
                     const QList<Release> &releases)
{
    QStringList facts{QStringLiteral("Published ") + DateText::medium(offer.publishedAt)
                      + QStringLiteral(" on Dortania’s GitHub")};
    // An empty scope must not get past this test: minmax_element would return end iterators, which
    // may not be dereferenced below.
    if (release && release->majorScope && !release->majorScope->isEmpty()) {
        // The scope need not be sorted: 14, 12, 13 yields 12 as the smallest and 14 as the
        // largest. Majors missing in between are not pointed out.
        const auto [smallest, largest] = std::minmax_element(release->majorScope->begin(), release->majorScope->end());
        QString coverage = QStringLiteral("covers macOS ") + majorName(*smallest, releases);
        // A scope with a single major has equal ends and is written as one name without a dash.
        if (*largest != *smallest)
            coverage += QStringLiteral("–") + majorName(*largest, releases);
        facts << coverage;
    }
    if (release && release->reviewedAt)
        facts << QStringLiteral("reviewed by Tessary ") + DateText::medium(*release->reviewedAt);
    return facts.join(QStringLiteral(" · ")) + QLatin1Char('.');
}

QString savedLine(const QDateTime &verifiedAt, const QDateTime &now)
{
    return QStringLiteral("Downloaded and verified ") + Formats::dateTime(verifiedAt, now) + QLatin1Char('.');
}

QString downloadBytesLine(const PatcherDownloader::State &state)
{
    return Formats::bytes(state.received) + QStringLiteral(" of ") + Formats::bytes(state.expected);
}

double downloadBarTotal(const PatcherDownloader::State &state)
{
    // Every expected size below 1 becomes 1.0, so a caller dividing by the total never divides by
    // zero.
    return state.expected < 1 ? 1.0 : double(state.expected);
}

bool isDownloading(const PatcherDownloader::State &state)
{
    // Verification counts too, so the answer stays true between the last received byte and the
    // verdict on the package.
    return state.phase == PatcherDownloader::State::Phase::Downloading
           || state.phase == PatcherDownloader::State::Phase::Verifying;
}

QString releaseCheckTitle(bool checking, bool hasSnapshot)
{
    if (checking)
        return QStringLiteral("Checking…");
    return hasSnapshot ? QStringLiteral("Check Again") : QStringLiteral("Check GitHub");
}

std::optional<QString> releaseStatus(const std::optional<OfficialReleaseSnapshot> &snapshot, bool hasError,
                                     const QDateTime &now, bool reviewedShown)
{
    // An error matters only without a snapshot. With one, its age alone picks the sentence, even
    // if a later check failed.
    if (!snapshot) {
        if (hasError)
            return std::nullopt;
        return reviewedShown ? QStringLiteral("Not checked · Reviewed releases shown") : QStringLiteral("Not checked");
    }
    const QString when = Formats::dateTime(snapshot->checkedAt, now);
    if (snapshot->isFresh(now))
        return QStringLiteral("Newest releases, checked ") + when + QLatin1Char('.');
    return QStringLiteral("Last checked ") + when
           + QStringLiteral(". This may be out of date; check again for the newest.");
}

QList<UpstreamLine> upstreamLines(const OfficialReleaseSnapshot &snapshot,
                                  const QList<ReviewedPatcherRelease> &reviewed, const DownloadPolicy &policy)
{
    QList<UpstreamLine> lines;
    // The braced list holds copies of both optionals and fixes the order of the lines. An absent
    // one is skipped without leaving a gap.
    for (const std::optional<UpstreamPatcherRelease> &candidate : {snapshot.stable, snapshot.prerelease}) {
        if (!candidate)
            continue;
        const UpstreamPatcherRelease &release = *candidate;
        UpstreamLine line;
        line.version = release.version;
        // This one flag settles the mark, the tone, the closing words and whether a page may be
        // linked, so they cannot contradict each other.
        line.reviewed = reviewedRelease(release.version, reviewed).has_value();
        line.mark = line.reviewed ? GlyphMark::Check : GlyphMark::Info;
        line.tone = line.reviewed ? Tone::Positive : Tone::Info;
        // The label follows the release's own flag, not which of the two snapshot fields it came
        // from.
        line.text = (release.prerelease ? QStringLiteral("Prerelease") : QStringLiteral("Stable"))
                    + QStringLiteral(": ") + release.version;
        if (release.publishedAt)
            line.text += QStringLiteral(", published ") + Formats::releaseDate(*release.publishedAt);
        line.text += line.reviewed
                         ? QStringLiteral(" · reviewed by Tessary")
                         : QStringLiteral(" · not reviewed by Tessary yet, so it isn’t offered for download here");
        // Strict parsing rejects malformed text that Qt's tolerant mode would try to repair, and
        // the policy then judges the address. If either test fails, the line is still listed but
        // carries no link.
        if (!line.reviewed && QUrl(release.page, QUrl::StrictMode).isValid() && policy.isReleasePage(release.page))
            line.releaseNotes = release.page;
        lines << line;
    }
    return lines;
}

std::optional<QString> installedPatcherLine(bool manual, const std::optional<PatcherStatus> &patcher)
{
    if (manual || !patcher)
        return std::nullopt;
    // `installedVersion` takes precedence, and `appVersion` is read only when it is absent. With
    // neither, there is no line.
    const std::optional<QString> version = patcher->installedVersion ? patcher->installedVersion : patcher->appVersion;
    if (!version)
        return std::nullopt;
    return QStringLiteral("Installed: OCLP ") + *version + QStringLiteral(" · Offline package separate");
}

} // namespace corbelan::DownloadsWording
