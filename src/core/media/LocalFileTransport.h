#pragma once

#include "media/DownloadTransport.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corbelan {

// Copies a file already on disk into the staging folder in chunks, as if it were downloaded, so
// the downloader can run without a network. The URL and the redirect rule are ignored. After
// every chunk it calls `pause` (the program passes a sleep of its chosen delay; tests pass a
// function that returns at once or waits for the test). The destructor cancels and waits.
class LocalFileTransport final : public DownloadTransport
{
public:
    LocalFileTransport(QString source, QString stagingFolder, qint64 chunkBytes, std::function<void()> pause = {});
    ~LocalFileTransport() override;
    LocalFileTransport(const LocalFileTransport &) = delete;
    LocalFileTransport &operator=(const LocalFileTransport &) = delete;

    [[nodiscard]] std::shared_ptr<DownloadHandle> start(const QString &url, RedirectRule allowRedirect,
                                                        std::optional<qint64> maximumBytes, Progress progress,
                                                        Completion completion) override;

    class Copy;

private:
    QString m_source;
    QString m_staging;
    qint64 m_chunkBytes;
    std::function<void()> m_pause;
    std::mutex m_mutex;
    std::vector<std::pair<std::shared_ptr<Copy>, std::thread>> m_copies;
};

} // namespace corbelan
