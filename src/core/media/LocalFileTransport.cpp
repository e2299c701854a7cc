#include "media/LocalFileTransport.h"

#include "foundation/AtomicFile.h"
#include "media/DownloadStaging.h"
#include "media/StagedFileWriter.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {

class LocalFileTransport::Copy final : public DownloadHandle
{
public:
    std::atomic<bool> cancelled{false};

    void cancel() override { cancelled = true; }
};

namespace {

TransferError fileError(const QString &message)
{
    return {TransferError::Domain::File, 0, message};
}

TransferResult copyChunks(const QString &source, const QString &staging, qint64 chunkBytes,
                          const std::optional<qint64> &maximumBytes, const std::function<void()> &pause,
                          const DownloadTransport::Progress &progress, const std::atomic<bool> &cancelled)
{
    DownloadStaging::StagedFile staged;
    try {
        DownloadStaging::preparePrivateFolder(staging);
        staged = DownloadStaging::createStagedFile(staging);
    } catch (const FileError &error) {
        return fileError(error.message());
    }
    StagedFileWriter writer(staged.descriptor);
    const auto discard = [&](TransferError error) -> TransferResult {
        (void)writer.finish();
        ::unlink(staged.path.toLocal8Bit().constData());
        return error;
    };
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return discard(fileError(QStringLiteral("Could not read %1: %2").arg(source, input.errorString())));
    struct stat attributes
    {
    };
    const std::optional<qint64> expected = ::stat(source.toLocal8Bit().constData(), &attributes) == 0
                                               ? std::optional<qint64>(attributes.st_size)
                                               : std::nullopt;
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    while (!cancelled) {
        const qint64 count = input.read(chunk.data(), chunk.size());
        if (count < 0)
            return discard(fileError(QStringLiteral("Could not read %1: %2").arg(source, input.errorString())));
        if (count == 0)
            break;
        if (maximumBytes && total + count > *maximumBytes)
            return discard({TransferError::Domain::Transfer, 0,
                            QStringLiteral("The download grew larger than the package Dortania published, so "
                                           "Tessary stopped it. Nothing was saved.")});
        if (!writer.append(chunk.constData(), static_cast<size_t>(count)))
            return discard(fileError(
                QStringLiteral("The download couldn’t be written: %1. Nothing was saved.").arg(writer.error())));
        total += count;
        if (progress)
            progress(total, expected);
        if (pause)
            pause();
    }
    if (cancelled)
        return discard(TransferError::cancelled());
    const auto digest = writer.finish();
    if (!digest) {
        ::unlink(staged.path.toLocal8Bit().constData());
        return fileError(
            QStringLiteral("The download couldn’t be written: %1. Nothing was saved.").arg(writer.error()));
    }
    return StagedDownload{staged.path, digest};
}

} // namespace

LocalFileTransport::LocalFileTransport(QString source, QString stagingFolder, qint64 chunkBytes,
                                       std::function<void()> pause)
    : m_source(std::move(source))
    , m_staging(std::move(stagingFolder))
    , m_chunkBytes(std::max<qint64>(chunkBytes, 1))
    , m_pause(std::move(pause))
{
}

LocalFileTransport::~LocalFileTransport()
{
    std::lock_guard lock(m_mutex);
    for (auto &[copy, thread] : m_copies) {
        copy->cancel();
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

std::shared_ptr<DownloadHandle> LocalFileTransport::start(const QString &, RedirectRule,
                                                          std::optional<qint64> maximumBytes, Progress progress,
                                                          Completion completion)
{
    auto copy = std::make_shared<Copy>();
    std::lock_guard lock(m_mutex);
    m_copies.emplace_back(
        copy, std::thread([copy, source = m_source, staging = m_staging, chunk = m_chunkBytes, pause = m_pause,
                           maximumBytes, progress = std::move(progress), completion = std::move(completion)] {
            completion(copyChunks(source, staging, chunk, maximumBytes, pause, progress, copy->cancelled));
        }));
    return copy;
}

} // namespace corbelan
