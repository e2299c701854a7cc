#include "media/PatcherReleaseCheck.h"

#include "media/CurlSession.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace corbelan {
namespace {

QString notOfficial()
{
    return QStringLiteral("The release check address isn’t Dortania’s official GitHub API.");
}

QString noReleaseList()
{
    return QStringLiteral("GitHub didn’t return Dortania’s release list. Try again later.");
}

QString timedOut()
{
    return QStringLiteral("The release check timed out: GitHub didn’t send Dortania’s release list in time. Try "
                          "again later.");
}

struct EasyDeleter
{
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};

struct HeaderListDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

struct Answer
{
    QByteArray body;
    bool tooLarge = false;
};

size_t collect(char *data, size_t, size_t count, void *context)
{
    auto *answer = static_cast<Answer *>(context);
    if (answer->body.size() + static_cast<qint64>(count) > PatcherReleaseCheck::kMaximumAnswerBytes) {
        answer->tooLarge = true;
        return 0;
    }
    answer->body.append(data, static_cast<qsizetype>(count));
    return count;
}

// Apple's default ISO 8601 form: internet date and time without fractional seconds.
std::optional<QDateTime> internetDate(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(Z|[+-][0-9]{2}:?[0-9]{2})\\z"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

} // namespace

PatcherReleaseCheck::PatcherReleaseCheck(DownloadPolicy policy, std::chrono::milliseconds deadline)
    : m_policy(std::move(policy))
    , m_deadline(deadline)
{
}

PatcherReleaseCheck::Result PatcherReleaseCheck::fetch(const PatcherDownloadOffer &offer) const
{
    if (!m_policy.isAllowed(offer.releasesApi, offer))
        return ToolFailure{notOfficial()};
    return fetch(offer.releasesApi);
}

PatcherReleaseCheck::Result PatcherReleaseCheck::fetch(const QString &api) const
{
    if (!isOfficialAPI(api))
        return ToolFailure{notOfficial()};
    CurlSession::ensureInitialised();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        return ToolFailure{noReleaseList()};
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(
        curl_slist_append(nullptr, "Accept: application/vnd.github+json"));
    const QByteArray url = api.toUtf8();
    const QByteArray userAgent = CurlSession::userAgent();
    Answer answer;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL *handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // The list is read from the address that was checked, never from where a redirect points.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent.constData());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kTimeoutSeconds);
    // The low-speed limit alone lets a server that trickles a byte now and then hold the check open
    // for ever, and no new check starts meanwhile.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<std::chrono::milliseconds::rep>(m_deadline.count(), 1)));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    const CURLcode code = curl_easy_perform(handle);
    if (answer.tooLarge)
        return ToolFailure{noReleaseList()};
    if (code == CURLE_OPERATION_TIMEDOUT)
        return ToolFailure{timedOut()};
    if (code != CURLE_OK)
        return ToolFailure{PatcherDownloader::describe(CurlSession::errorFor(code, QString::fromUtf8(errorText)))};
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 || answer.body.isEmpty())
        return ToolFailure{noReleaseList()};
    if (auto releases = parse(answer.body))
        return *std::move(releases);
    return ToolFailure{noReleaseList()};
}

std::optional<QList<UpstreamPatcherRelease>> PatcherReleaseCheck::parse(const QByteArray &answer) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray rows = document.array();
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            return std::nullopt;
    }
    // \A and \z: "$" would also let a line break end the tag.
    static const QRegularExpression tagPattern(QStringLiteral("\\A[0-9A-Za-z.\\-]{1,32}\\z"));
    QList<UpstreamPatcherRelease> releases;
    for (qsizetype index = 0; index < std::min<qsizetype>(rows.size(), kMaximumRows); ++index) {
        const QJsonObject row = rows.at(index).toObject();
        if (row.value(QStringLiteral("draft")) == QJsonValue(true))
            continue;
        const QJsonValue tag = row.value(QStringLiteral("tag_name"));
        if (!tag.isString() || !tagPattern.match(tag.toString()).hasMatch())
            continue;
        const QJsonValue page = row.value(QStringLiteral("html_url"));
        if (!page.isString() || !m_policy.isReleasePage(page.toString()))
            continue;
        const QJsonValue prerelease = row.value(QStringLiteral("prerelease"));
        const QJsonValue published = row.value(QStringLiteral("published_at"));
        releases.append({tag.toString(), prerelease.isBool() ? prerelease.toBool() : true,
                         published.isString() ? internetDate(published.toString()) : std::nullopt, page.toString()});
    }
    return releases;
}

QList<UpstreamPatcherRelease> PatcherReleaseCheck::unreviewed(const QList<UpstreamPatcherRelease> &releases,
                                                              const QStringList &reviewed,
                                                              const std::optional<QDateTime> &reviewedNewest)
{
    QList<UpstreamPatcherRelease> result;
    for (const UpstreamPatcherRelease &release : releases) {
        if (reviewed.contains(release.version))
            continue;
        if (reviewedNewest && !(release.publishedAt && *release.publishedAt > *reviewedNewest))
            continue;
        result.append(release);
    }
    return result;
}

} // namespace corbelan
