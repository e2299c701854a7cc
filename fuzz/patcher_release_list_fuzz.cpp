/*
 * Parses the input as a release listing, checks each release that comes out, then writes the
 * releases as a new listing and parses that as well. Last, it treats the first release as the
 * reviewed one and checks which others are reported as unreviewed. Input that yields no list ends
 * the check early, while an empty list still goes through the second parse.
 */
#include "Finding.h"
#include "RoundTrip.h"

#include "media/DownloadPolicy.h"
#include "media/PatcherReleaseCheck.h"
#include "system/UpstreamPatcherRelease.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace corbelan;
using namespace corbelan::fuzz;

namespace {

// Accepts 1 to 32 characters from explicit ASCII ranges, so letters and digits of other scripts do
// not count. "2.4.1" passes, "2/4" does not.
bool isTag(const QString &tag)
{
    if (tag.isEmpty() || tag.size() > 32)
        return false;
    return std::all_of(tag.cbegin(), tag.cend(), [](QChar character) {
        const char16_t code = character.unicode();
        return (code >= u'0' && code <= u'9') || (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z')
               || code == u'.' || code == u'-';
    });
}

// The releases as the service would list them, for reading back.
QByteArray serviceAnswer(const QList<UpstreamPatcherRelease> &releases)
{
    QJsonArray rows;
    for (const UpstreamPatcherRelease &release : releases) {
        QJsonObject row{{QStringLiteral("tag_name"), release.version},
                        {QStringLiteral("html_url"), release.page},
                        {QStringLiteral("prerelease"), release.prerelease},
                        {QStringLiteral("draft"), false}};
        // A release without a date gets no key at all, so its absence is carried into the second
        // parse. For a UTC time, Qt::ISODate writes whole seconds and a closing Z.
        if (release.publishedAt)
            row.insert(QStringLiteral("published_at"), release.publishedAt->toString(Qt::ISODate));
        rows.append(row);
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

void check(const QByteArray &answer)
{
    // Both helpers are built once and serve every input of the run.
    static const PatcherReleaseCheck releaseCheck;
    static const DownloadPolicy policy = DownloadPolicy::official();
    // No value means the answer was not read as a listing, which differs from a listing with no
    // releases.
    const std::optional<QList<UpstreamPatcherRelease>> releases = releaseCheck.parse(answer);
    if (!releases)
        return;
    if (releases->size() > PatcherReleaseCheck::kMaximumRows)
        fault("more releases than the rows read", answer);
    for (const UpstreamPatcherRelease &release : *releases) {
        if (!isTag(release.version))
            fault("a tag outside letters, digits, dots and hyphens", answer);
        if (!policy.isReleasePage(release.page))
            fault("a page outside the project's releases", answer);
        if (release.publishedAt && (!release.publishedAt->isValid() || release.publishedAt->timeSpec() != Qt::UTC))
            fault("a publication date that is not a UTC time", answer);
        expectRoundTrip(release, "UpstreamPatcherRelease",
                        [](const QJsonObject &o) { return upstreamPatcherReleaseFromJson(JsonReader(o)); });
    }
    // A date the service writes has a four-digit year; one moved past 9999 by its offset has no
    // such form to be listed in again.
    const bool listable = std::all_of(releases->cbegin(), releases->cend(), [](const UpstreamPatcherRelease &release) {
        // 9999-12-31T23:30:00-01:00 is 00:30 on 1 January 10000 in UTC, so a list holding it is
        // not compared. A release without a date does not stand in the way.
        return !release.publishedAt || release.publishedAt->date().year() <= 9999;
    });
    const QByteArray again = serviceAnswer(*releases);
    // Both sides are optionals, so a second parse that yields no list counts as a difference too.
    // The rebuilt listing is what gets reported, as it is the input that shows the difference.
    if (listable && releaseCheck.parse(again) != releases)
        fault("the releases read back from their own listing differ", again);

    // Taking the first element below needs a list that is not empty.
    if (releases->isEmpty())
        return;
    const UpstreamPatcherRelease &newest = releases->constFirst();
    // The first release supplies both the only reviewed version and the date to compare with,
    // which may be absent.
    const QList<UpstreamPatcherRelease> unreviewed =
        PatcherReleaseCheck::unreviewed(*releases, {newest.version}, newest.publishedAt);
    for (const UpstreamPatcherRelease &release : unreviewed) {
        if (release.version == newest.version || !releases->contains(release))
            fault("an unreviewed release that is reviewed or was not listed", answer);
        // With a date to compare with, an unreviewed release needs a strictly later one: an equal
        // date or none is a fault. Without it, only the checks on version and membership apply.
        if (newest.publishedAt && !(release.publishedAt && *release.publishedAt > *newest.publishedAt))
            fault("an unreviewed release older than the newest reviewed one", answer);
    }
}

} // namespace

// The code-hosting service's answer to the patcher project's release listing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    check(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    return 0;
}
