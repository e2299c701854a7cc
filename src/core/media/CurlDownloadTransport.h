#pragma once

#include "media/DownloadTransport.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corbelan {

// How long a transfer may go on.
struct TransferLimits
{
    long connectSeconds = 60;
    long idleSeconds = 60;    // no data for this long ends the transfer as timed out
    long totalSeconds = 3600; // the whole transfer, redirects included
    int maximumRedirects = 10;
};

// Downloads with libcurl on a thread per start: no cache, no cookies, no stored credentials, a
// plain GET with the program's User-Agent. Redirects are not followed by libcurl but by this
// class, each one only after the caller's rule allowed it; a refused redirect ends the transfer
// with its own 3xx status. Only a 2xx body is written, streamed into "<UUID>.partial" in the
// private staging folder and hashed as it streams. The destructor cancels what runs and waits.
class CurlDownloadTransport final : public DownloadTransport
{
public:
    explicit CurlDownloadTransport(QString stagingFolder, TransferLimits limits = {});
    ~CurlDownloadTransport() override;
    CurlDownloadTransport(const CurlDownloadTransport &) = delete;
    CurlDownloadTransport &operator=(const CurlDownloadTransport &) = delete;

    [[nodiscard]] std::shared_ptr<DownloadHandle> start(const QString &url, RedirectRule allowRedirect,
                                                        std::optional<qint64> maximumBytes, Progress progress,
                                                        Completion completion) override;

    class Transfer;

private:
    QString m_staging;
    TransferLimits m_limits;
    std::mutex m_mutex;
    std::vector<std::pair<std::shared_ptr<Transfer>, std::thread>> m_transfers;
};

} // namespace corbelan
