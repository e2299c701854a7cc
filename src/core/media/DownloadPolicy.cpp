/*
 * Decides which URLs the patcher side may request or show. Each rule first splits the text with
 * rawUrlParts(), which yields nothing if the text is malformed or libcurl reads a different scheme
 * or host, and then compares the parts with the policy's scheme and hosts and the project's fixed
 * paths. A text that cannot be split is refused by every rule.
 */
#include "media/DownloadPolicy.h"

#include "media/PatcherDownloadOffer.h"

#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace corbelan {
namespace {

// The first two are prefixes, and their closing slash keeps a sibling such as "releases-old" from
// matching. The API path is compared whole and so has no closing slash.
const QString kReleasesPath = QStringLiteral("/dortania/OpenCore-Legacy-Patcher/releases/");
const QString kDownloadPath = QStringLiteral("/dortania/OpenCore-Legacy-Patcher/releases/download/");
const QString kApiPath = QStringLiteral("/repos/dortania/OpenCore-Legacy-Patcher/releases");

bool hasUnsafeCharacter(const QString &text)
{
    for (const QChar character : text) {
        if (character.unicode() <= 0x20 || character.unicode() == 0x7f || character == QLatin1Char('\\'))
            return true;
    }
    return false;
}

// The host of an authority: after the user information, without a port.
QString hostOf(const QString &authority)
{
    QString host = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    // Bracketed IPv6 hosts are handled first because their own colons would be taken for a port.
    // "[::1]:8080" gives "[::1]", brackets included, as libcurl also reports it.
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        return close < 0 ? QString() : host.left(close + 1);
    }
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        static const QRegularExpression port(QStringLiteral("^[0-9]*$"));
        // An empty port as in "host:" is accepted, while anything but digits yields an empty host.
        if (!port.match(host.mid(colon + 1)).hasMatch())
            return QString();
        host.truncate(colon);
    }
    return host;
}

struct CurlUrlDeleter
{
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};

// libcurl allocates the returned text, so it is copied into a QString and released with
// curl_free(). A part the URL lacks gives nullopt.
std::optional<QString> curlPart(CURLU *url, CURLUPart part)
{
    char *value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK)
        return std::nullopt;
    QString text = QString::fromUtf8(value);
    curl_free(value);
    return text;
}

// libcurl must read the same scheme and host as the rule, or the rule would judge one place
// while the request goes to another.
bool curlAgrees(const QString &text, const RawUrlParts &parts)
{
    std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
    // The flag lets libcurl parse schemes it cannot transfer, so that refusing them is left to the
    // policy's own scheme comparison.
    if (!url
        || curl_url_set(url.get(), CURLUPART_URL, text.toUtf8().constData(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    const auto scheme = curlPart(url.get(), CURLUPART_SCHEME);
    const auto host = curlPart(url.get(), CURLUPART_HOST);
    return scheme && host && scheme->compare(parts.scheme, Qt::CaseInsensitive) == 0
           && host->compare(parts.host, Qt::CaseInsensitive) == 0;
}

// A path segment of "." or ".." (also percent-encoded) would be resolved away before the
// request, sending it outside the folder the rule checked.
bool hasDotSegment(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded == QLatin1String(".") || decoded == QLatin1String(".."))
            return true;
    }
    return false;
}

} // namespace

std::optional<RawUrlParts> rawUrlParts(const QString &text)
{
    if (text.isEmpty() || hasUnsafeCharacter(text))
        return std::nullopt;
    static const QRegularExpression shape(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://([^/?#]*)([^?#]*)"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    RawUrlParts parts{match.captured(1), hostOf(match.captured(2)), match.captured(3)};
    // An empty host skips the comparison and is returned as it is, so callers have to check for
    // it.
    if (!parts.host.isEmpty() && !curlAgrees(text, parts))
        return std::nullopt;
    return parts;
}

DownloadPolicy DownloadPolicy::official()
{
    // Filled by position: scheme, web host, API host.
    return {QStringLiteral("https"), QStringLiteral("github.com"), QStringLiteral("api.github.com")};
}

bool DownloadPolicy::isOfficialAsset(const PatcherDownloadOffer &offer) const
{
    const auto parts = rawUrlParts(offer.url);
    if (!parts || parts->scheme != scheme || parts->host.isEmpty() || parts->host != webHost)
        return false;
    // The prefix alone is not enough, since ".." segments after it could lead out of the download
    // folder.
    if (!parts->path.startsWith(kDownloadPath) || hasDotSegment(parts->path))
        return false;
    const QString lastComponent = parts->path.mid(parts->path.lastIndexOf(QLatin1Char('/')) + 1);
    // Only the last segment is decoded and compared, so "My%20App.pkg" matches the file name "My
    // App.pkg".
    return QUrl::fromPercentEncoding(lastComponent.toUtf8()) == offer.fileName;
}

bool DownloadPolicy::isAllowed(const std::optional<QString> &url, const PatcherDownloadOffer &offer) const
{
    if (!url)
        return false;
    const auto parts = rawUrlParts(*url);
    if (!parts || parts->scheme != scheme || parts->host.isEmpty())
        return false;
    // Only the URL's host is lowered, so entries in allowedHosts must be lower case to match. The
    // scheme is still compared exactly.
    return offer.allowedHosts.contains(parts->host.toLower());
}

bool DownloadPolicy::isOfficialAPI(const QString &url) const
{
    const auto parts = rawUrlParts(url);
    return parts && parts->scheme == scheme && !parts->host.isEmpty() && parts->host == apiHost
           && parts->path == kApiPath;
}

bool DownloadPolicy::isReleasePage(const QString &url) const
{
    const auto parts = rawUrlParts(url);
    return parts && url.startsWith(scheme + QStringLiteral("://") + webHost + kReleasesPath) && parts->host == webHost
           && !hasDotSegment(parts->path);
}

} // namespace corbelan
