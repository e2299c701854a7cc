#include "media/CurlSession.h"

#include <curl/curl.h>

#include <mutex>

#ifndef TESSARY_WEBSITE
#define TESSARY_WEBSITE "https://tessary.example"
#endif

namespace corbelan {

TransferError TransferError::cancelled()
{
    return {Domain::Network, kCancelled, QStringLiteral("The transfer was cancelled.")};
}

void CurlSession::ensureInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QByteArray CurlSession::userAgent()
{
    return QByteArrayLiteral("Tessary (+" TESSARY_WEBSITE ")");
}

TransferError CurlSession::errorFor(int curlCode, const QString &detail)
{
    const auto code = static_cast<CURLcode>(curlCode);
    const QString message = detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
    const auto network = [&](int urlCode) { return TransferError{TransferError::Domain::Network, urlCode, message}; };
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return TransferError::cancelled();
    case CURLE_OPERATION_TIMEDOUT:
        return network(TransferError::kTimedOut);
    case CURLE_URL_MALFORMAT:
        return network(TransferError::kUnsupportedURL);
    // Every address handed to the library is an http or https one, so an unsupported protocol is
    // an answer that is not HTTP at all (a status line after a blank line, an HTTP/0.9 reply):
    // the connection failed, nothing was redirected.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
        return network(TransferError::kBadServerResponse);
    case CURLE_COULDNT_RESOLVE_HOST:
        return network(TransferError::kCannotFindHost);
    case CURLE_COULDNT_RESOLVE_PROXY:
        return network(TransferError::kDNSLookupFailed);
    case CURLE_COULDNT_CONNECT:
        return network(TransferError::kCannotConnectToHost);
    case CURLE_TOO_MANY_REDIRECTS:
        return network(TransferError::kTooManyRedirects);
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return network(TransferError::kNetworkConnectionLost);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return network(TransferError::kSecureConnectionFailed);
    default:
        return network(TransferError::kUnknown);
    }
}

} // namespace corbelan
