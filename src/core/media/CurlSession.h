#pragma once

#include "media/DownloadTransport.h"

#include <QByteArray>

namespace corbelan {

// What every patcher request made through libcurl shares.
class CurlSession final
{
public:
    CurlSession() = delete;

    // Initialises libcurl once per process; safe from any thread.
    static void ensureInitialised();

    // "Tessary (+<the maker's web site>)", sent with every request.
    [[nodiscard]] static QByteArray userAgent();

    // A libcurl result code as the URL-loading error the downloader words.
    [[nodiscard]] static TransferError errorFor(int curlCode, const QString &detail);
};

} // namespace corbelan
