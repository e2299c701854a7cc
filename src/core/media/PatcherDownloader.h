#pragma once

#include "media/DownloadPolicy.h"
#include "media/DownloadTransport.h"
#include "media/PackageVerification.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloadRecord.h"
#include "media/PatcherDownloadRegistry.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class PackageSignatureChecking;

// Runs `job` later on a queue of the owner's choosing. Must be callable from any thread.
using DispatchQueue = std::function<void(std::function<void()> job)>;

// Turns one reviewed offer into a verified package at the place the person chose, or into a
// sentence saying why not: refuses unofficial offers and folders without room, fetches through
// the transport (redirects only to the offer's hosts, never more bytes than the offer's size),
// verifies the staged bytes, copies them beside the destination under a hidden name, verifies the
// copy again, marks it with its origin, renames it into place, records it in the registry and
// always deletes the staged download.
//
// Threads: start() and cancel() run on the owner's thread, and transport results are handled on
// `callbackQueue`, which must run its jobs on that same thread (the program passes the main
// thread), so state and generation are touched on one thread only. Verification and saving run
// on `verifyQueue`. Every change of state is reported once through onChange. Transport callbacks
// hold the downloader weakly; a result that arrives after it is gone, or after a newer start or
// a cancel, is dropped and its staged file deleted. Make it with create().
class PatcherDownloader final : public std::enable_shared_from_this<PatcherDownloader>
{
public:
    struct State
    {
        enum class Phase { Idle, Downloading, Verifying, Finished, Failed, Cancelled };

        Phase phase = Phase::Idle;
        qint64 received = 0;                             // Downloading
        qint64 expected = 0;                             // Downloading
        std::optional<PatcherDownloadRecord> record;     // Finished
        std::optional<PackageVerification> verification; // Finished
        QString message;                                 // Failed: the sentence to show

        [[nodiscard]] static State downloading(qint64 received, qint64 expected);
        [[nodiscard]] static State verifying();
        [[nodiscard]] static State finished(PatcherDownloadRecord record, PackageVerification verification);
        [[nodiscard]] static State failed(QString message);
        [[nodiscard]] static State cancelled();

        bool operator==(const State &) const = default;
    };

    using FreeSpace = std::function<std::optional<qint64>(const QString &folder)>;
    using Clock = std::function<QDateTime()>;

    struct Services
    {
        std::shared_ptr<DownloadTransport> transport;
        PatcherDownloadRegistry registry;
        std::shared_ptr<const PackageSignatureChecking> signatures;
        FreeSpace freeSpace = &PatcherDownloader::availableSpace;
        DispatchQueue verifyQueue;
        DispatchQueue callbackQueue;
        DownloadPolicy policy = DownloadPolicy::official();
        Clock now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    // Room left on the destination's volume beyond the package itself.
    static constexpr qint64 kFreeSpaceMargin = 536'870'912;

    [[nodiscard]] static std::shared_ptr<PatcherDownloader> create(Services services);

    [[nodiscard]] const State &state() const { return m_state; }
    void setOnChange(std::function<void(const State &)> onChange) { m_onChange = std::move(onChange); }

    // Ignored while downloading or verifying; refusals are reported at once.
    void start(const PatcherDownloadOffer &offer, const QString &destination);
    // Acts only while downloading.
    void cancel();

    // Free bytes of the volume holding `folder`; nothing when it cannot be read.
    [[nodiscard]] static std::optional<qint64> availableSpace(const QString &folder);
    // The sentence shown for a transfer that ended without a package.
    [[nodiscard]] static QString describe(const TransferError &error);
    // Copies the verified staged file beside `destination`, checks the copy's size and digest,
    // marks it and renames it over `destination`; throws Error, leaving any earlier file as it was.
    static void saveVerified(const QString &stagedPath, const QString &destination, const PatcherDownloadOffer &offer);
    // Records where the file came from in its "user.xdg.origin.url" (the offer's URL) and
    // "user.xdg.referrer.url" (its release page) attributes; a failure is ignored.
    static void markDownloaded(const QString &path, const PatcherDownloadOffer &offer);

private:
    explicit PatcherDownloader(Services services);

    void setState(State state);
    void received(TransferResult result, const PatcherDownloadOffer &offer, const QString &destination);
    [[nodiscard]] State verifyAndSave(const StagedDownload &staged, const PatcherDownloadOffer &offer,
                                      const QString &destination) const;

    Services m_services;
    State m_state;
    std::function<void(const State &)> m_onChange = [](const State &) {};
    std::shared_ptr<DownloadHandle> m_handle;
    QUuid m_generation = QUuid::createUuid();
};

} // namespace corbelan
