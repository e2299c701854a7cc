/*
 * Carries out one HTTP download per start on a thread of its own and hands the outcome to a
 * completion callback. start() builds a Transfer whose thread goes through run(), perform() and
 * fetch(): a staged file is created, the request and its permitted redirects are made, and libcurl
 * feeds the body through write() into the StagedFileWriter. A libcurl callback can only signal
 * failure, not explain it, so write() leaves the reason in m_stop and fetch() reads it after the
 * call. Progress and completion callbacks run on the worker thread.
 */
#include "media/CurlDownloadTransport.h"

#include "foundation/AtomicFile.h"
#include "media/CurlSession.h"
#include "media/DownloadStaging.h"
#include "media/StagedFileWriter.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <unistd.h>

namespace corbelan {
namespace {

// Progress is reported at this step, not per network read, so a fast transfer does not flood the
// receiver's queue.
constexpr qint64 kProgressStep = qint64{1024} * 1024;
constexpr long kReceiveBufferBytes = 512L * 1024;

struct EasyDeleter
{
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};

QString httpFailure(long status)
{
    return QStringLiteral("GitHub returned HTTP %1 for the package.").arg(status);
}

} // namespace

// Holds its own copies of the staging path, limits and callbacks, so it never reaches back into
// the transport. The thread's lambda shares ownership, which keeps the object alive until run()
// returns even if the transport is gone. It is good for one run: the byte counters and m_stop are
// not set back.
class CurlDownloadTransport::Transfer final : public DownloadHandle
{
public:
    Transfer(QString url, RedirectRule allowRedirect, std::optional<qint64> maximumBytes, Progress progress,
             Completion completion, QString staging, TransferLimits limits)
        : m_url(std::move(url))
        , m_allowRedirect(std::move(allowRedirect))
        , m_maximumBytes(maximumBytes)
        , m_progress(std::move(progress))
        , m_completion(std::move(completion))
        , m_staging(std::move(staging))
        , m_limits(limits)
    {
    }

    // Only raises a flag and returns at once. The worker notices it in onProgress(), in write() or
    // after curl_easy_perform().
    void cancel() override { m_cancelled = true; }

    void run()
    {
        TransferResult result = perform();
        if (m_cancelled)
            result = TransferError::cancelled();
        m_completion(std::move(result));
    }

private:
    enum class Stop { None, Overrun, WriteFailed };

    TransferResult perform()
    {
        CurlSession::ensureInitialised();
        DownloadStaging::StagedFile staged;
        try {
            // The folder comes first because the staged file is created inside it. A FileError
            // from either step becomes a File result, before any request is made.
            DownloadStaging::preparePrivateFolder(m_staging);
            staged = DownloadStaging::createStagedFile(m_staging);
        } catch (const FileError &error) {
            return TransferError{TransferError::Domain::File, 0, error.message()};
        }
        m_writer = std::make_unique<StagedFileWriter>(staged.descriptor);
        TransferResult result = fetch();
        if (std::holds_alternative<StagedDownload>(result)) {
            // A complete body is not yet a success: finish() must also deliver the digest. Without
            // one the result turns into a write failure and the staged file is unlinked below.
            if (const auto digest = m_writer->finish()) {
                // write() reports only in steps, so the tail is reported here. With 2.5 MiB
                // arriving in 512 KiB blocks, write() reports at 1 and 2 MiB and this call reports
                // the full size.
                if (m_progress && !m_cancelled)
                    m_progress(m_received, m_expected);
                return StagedDownload{staged.path, digest};
            }
            result = writeFailure();
        } else {
            (void)m_writer->finish();
        }
        ::unlink(staged.path.toLocal8Bit().constData());
        return result;
    }

    // Runs the request and each allowed redirect; a StagedDownload without a path means a 2xx
    // body was written completely.
    TransferResult fetch()
    {
        std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        if (!easy)
            return TransferError{TransferError::Domain::Network, TransferError::kUnknown,
                                 QStringLiteral("The network library could not start.")};
        m_easy = easy.get();
        // Fixed once, before the loop, so redirects share one time budget. If the first hop uses
        // 10 of 3600 seconds, the next gets about 3590.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_limits.totalSeconds);
        QByteArray url = m_url.toUtf8();
        for (int hop = 0;; ++hop) {
            const auto remaining =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Zero must not reach CURLOPT_TIMEOUT_MS, where libcurl takes it to mean no time
            // limit.
            if (remaining.count() <= 0)
                return CurlSession::errorFor(CURLE_OPERATION_TIMEDOUT, {});
            char errorText[CURL_ERROR_SIZE] = {};
            configure(url, remaining.count(), errorText);
            const CURLcode code = curl_easy_perform(m_easy);
            // The program's own reasons are checked before the libcurl code. A callback that stops
            // the transfer also makes curl_easy_perform() fail, and that general error would hide
            // the real cause.
            if (m_cancelled)
                return TransferError::cancelled();
            if (m_stop == Stop::Overrun)
                return TransferError{TransferError::Domain::Transfer, 0,
                                     QStringLiteral("The download grew larger than the package Dortania published, "
                                                    "so Tessary stopped it. Nothing was saved.")};
            if (m_stop == Stop::WriteFailed)
                return writeFailure();
            if (code != CURLE_OK)
                return CurlSession::errorFor(code, QString::fromUtf8(errorText));
            long status = 0;
            curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 300 && status < 400) {
                char *location = nullptr;
                // With FOLLOWLOCATION off, libcurl gives the absolute address it would have gone
                // to. The text belongs to the handle, so it is copied into url before the next
                // request.
                curl_easy_getinfo(m_easy, CURLINFO_REDIRECT_URL, &location);
                // hop counts the redirects already followed. With a limit of 10, hops 0 to 9 may
                // each redirect once more, and a redirect answered to hop 10 ends the transfer.
                if (location && hop >= m_limits.maximumRedirects)
                    return CurlSession::errorFor(CURLE_TOO_MANY_REDIRECTS, {});
                if (location && m_allowRedirect && m_allowRedirect(QString::fromUtf8(location))) {
                    url = QByteArray(location);
                    continue;
                }
            }
            // A refused redirect falls through to here as well, so a refused 302 is reported with
            // code 302.
            if (status < 200 || status > 299)
                return TransferError{TransferError::Domain::Transfer, static_cast<int>(status), httpFailure(status)};
            return StagedDownload{};
        }
    }

    void configure(const QByteArray &url, qint64 remainingMilliseconds, char *errorText)
    {
        // The reset clears the options of the previous hop but keeps the handle's open
        // connections, so everything below has to be set again for each hop.
        curl_easy_reset(m_easy);
        m_bodyStarted = false;
        curl_easy_setopt(m_easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
        // libcurl copies string options, so the temporary byte array may end with this statement.
        // The error buffer below is not copied and has to outlive the request.
        curl_easy_setopt(m_easy, CURLOPT_USERAGENT, CurlSession::userAgent().constData());
        // Keeps libcurl from using signals for timeouts, which is required when transfers run on
        // several threads.
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        // Loopback addresses are reached directly even when a proxy is set in the environment.
        curl_easy_setopt(m_easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT, m_limits.connectSeconds);
        // Together with the next option this ends a transfer that stays below one byte per second
        // for idleSeconds.
        curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, m_limits.idleSeconds);
        curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, static_cast<long>(remainingMilliseconds));
        curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
        curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
        // libcurl calls the progress function only when this is off; without it a cancel would go
        // unnoticed while no data arrives.
        curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    }

    // libcurl always passes 1 as the element size, so count alone is the number of bytes.
    static size_t onWrite(char *data, size_t, size_t count, void *context)
    {
        return static_cast<Transfer *>(context)->write(data, count);
    }

    // A non-zero return makes libcurl abort the request.
    static int onProgress(void *context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Transfer *>(context)->m_cancelled ? 1 : 0;
    }

    size_t write(const char *data, size_t count)
    {
        if (m_cancelled)
            return 0;
        long status = 0;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        // The body of a redirect or an error page is never a package.
        if (status < 200 || status > 299)
            return count;
        // Runs on the first block of a 2xx body, when the headers are known. An announced length
        // above the maximum stops the transfer before a byte is written; an unknown or zero length
        // leaves m_expected empty.
        if (!m_bodyStarted) {
            m_bodyStarted = true;
            curl_off_t announced = -1;
            curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            m_expected = announced > 0 ? std::optional<qint64>(announced) : std::nullopt;
            if (m_maximumBytes && m_expected && *m_expected > *m_maximumBytes)
                return stop(Stop::Overrun);
        }
        // Checked before the append, so the file never exceeds the maximum. With a maximum of 100
        // and 90 received, a block of 20 is refused whole.
        if (m_maximumBytes && m_received + static_cast<qint64>(count) > *m_maximumBytes)
            return stop(Stop::Overrun);
        if (!m_writer->append(data, count))
            return stop(Stop::WriteFailed);
        m_received += static_cast<qint64>(count);
        if (m_progress && m_received - m_reported >= kProgressStep) {
            m_reported = m_received;
            m_progress(m_received, m_expected);
        }
        return count;
    }

    // Returning 0 for a non-empty block tells libcurl that the write failed, which ends the
    // request.
    size_t stop(Stop reason)
    {
        m_stop = reason;
        return 0;
    }

    TransferError writeFailure() const
    {
        return {TransferError::Domain::File, 0,
                QStringLiteral("The download couldn’t be written: %1. Nothing was saved.").arg(m_writer->error())};
    }

    const QString m_url;
    const RedirectRule m_allowRedirect;
    const std::optional<qint64> m_maximumBytes;
    const Progress m_progress;
    const Completion m_completion;
    const QString m_staging;
    const TransferLimits m_limits;
    // Atomic because cancel() may be called from another thread while the worker reads it.
    std::atomic<bool> m_cancelled{false};

    CURL *m_easy = nullptr;
    std::unique_ptr<StagedFileWriter> m_writer;
    bool m_bodyStarted = false;
    Stop m_stop = Stop::None;
    qint64 m_received = 0;
    qint64 m_reported = 0;
    std::optional<qint64> m_expected;
};

CurlDownloadTransport::CurlDownloadTransport(QString stagingFolder, TransferLimits limits)
    : m_staging(std::move(stagingFolder))
    , m_limits(limits)
{
}

CurlDownloadTransport::~CurlDownloadTransport()
{
    std::lock_guard lock(m_mutex);
    for (auto &[transfer, thread] : m_transfers) {
        transfer->cancel();
        // The transport can be destroyed from a callback, on the worker itself. A thread cannot
        // join itself, so it is detached and finishes on its own.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

std::shared_ptr<DownloadHandle> CurlDownloadTransport::start(const QString &url, RedirectRule allowRedirect,
                                                             std::optional<qint64> maximumBytes, Progress progress,
                                                             Completion completion)
{
    auto transfer = std::make_shared<Transfer>(url, std::move(allowRedirect), maximumBytes, std::move(progress),
                                               std::move(completion), m_staging, m_limits);
    // The lock covers both the thread's creation and its entry in the list that the destructor
    // walks.
    std::lock_guard lock(m_mutex);
    m_transfers.emplace_back(transfer, std::thread([transfer] { transfer->run(); }));
    return transfer;
}

} // namespace corbelan
