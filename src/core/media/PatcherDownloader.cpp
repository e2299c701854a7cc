/*
 * Carries one package from an offer to a recorded file on disk. start() checks the offer and the
 * free space, then hands the transport callbacks that hop to the callback queue before they touch
 * the downloader. received() turns the result into a final state or sends the staged file to the
 * verify queue, where verifyAndSave() checks it, saves it through a temporary copy and adds the
 * record; the outcome then returns to the callback queue. m_generation ties callbacks to the
 * attempt that made them, and whoever drops a result must also delete its staged file.
 */
#include "media/PatcherDownloader.h"

#include "foundation/AtomicFile.h"
#include "foundation/ByteCountText.h"
#include "media/PackageSignatureChecking.h"
#include "media/PackageVerifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace corbelan {
namespace {

using Phase = PatcherDownloader::State::Phase;

void removeFile(const QString &path)
{
    ::unlink(QFile::encodeName(path).constData());
}

// Only a successful transfer carries a file; for an error this does nothing, so callers can pass
// either kind of result.
void removeStaged(const TransferResult &result)
{
    if (const auto *staged = std::get_if<StagedDownload>(&result))
        removeFile(staged->path);
}

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Copies `source` into the new file `target`, refusing to follow or reuse anything at `target`.
void copyFile(const QString &source, const QString &target)
{
    const int input = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        throw FileError(QStringLiteral("Could not read %1: %2").arg(source, reasonOf(errno)));
    // O_EXCL makes the open fail if the name already exists, so the bytes land only in a file
    // created here. When copying fails later the partial target stays behind, and the caller has
    // to remove it.
    const int output =
        ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (output < 0) {
        // Saved before close(), which may change errno and so hide the real reason.
        const int error = errno;
        ::close(input);
        throw FileError(QStringLiteral("Could not write %1: %2").arg(target, reasonOf(error)));
    }
    int failure = 0;
    for (;;) {
        // With null offsets the kernel advances both file positions itself, so repeated calls walk
        // through the file in pieces of at most 64 MiB until 0 marks its end.
        const ssize_t copied = ::copy_file_range(input, nullptr, output, nullptr, size_t{64} * 1024 * 1024, 0);
        if (copied == 0)
            break;
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        // These errors mean that this way of copying is not available here, not that the copy is
        // lost. Since both file positions stand where the last kernel copy ended, the plain loop
        // below continues from there without rewinding.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            failure = errno;
            break;
        }
        // A file system that cannot copy in the kernel: plain reads and writes from here on.
        std::vector<char> buffer(size_t{4} * 1024 * 1024);
        for (;;) {
            const ssize_t count = ::read(input, buffer.data(), buffer.size());
            if (count == 0)
                break;
            if (count < 0 && errno == EINTR)
                continue;
            // A write that takes fewer bytes than were read counts as a failure; the remainder is
            // not retried.
            if (count < 0 || ::write(output, buffer.data(), static_cast<size_t>(count)) != count) {
                failure = errno ? errno : EIO;
                break;
            }
        }
        break;
    }
    ::close(input);
    // Some file systems report a delayed write error only on close, so its result counts too, but
    // it does not replace an earlier failure.
    if (::close(output) != 0 && failure == 0)
        failure = errno;
    if (failure != 0)
        throw FileError(QStringLiteral("Could not write %1: %2").arg(target, reasonOf(failure)));
}

} // namespace

// Like the other factories, it fills only the fields of its phase and leaves the rest at their
// defaults, so nothing from an earlier attempt shows through and equal states compare equal.
PatcherDownloader::State PatcherDownloader::State::downloading(qint64 received, qint64 expected)
{
    State state;
    state.phase = Phase::Downloading;
    state.received = received;
    state.expected = expected;
    return state;
}

PatcherDownloader::State PatcherDownloader::State::verifying()
{
    State state;
    state.phase = Phase::Verifying;
    return state;
}

PatcherDownloader::State PatcherDownloader::State::finished(PatcherDownloadRecord record,
                                                            PackageVerification verification)
{
    State state;
    state.phase = Phase::Finished;
    state.record = std::move(record);
    state.verification = std::move(verification);
    return state;
}

PatcherDownloader::State PatcherDownloader::State::failed(QString message)
{
    State state;
    state.phase = Phase::Failed;
    state.message = std::move(message);
    return state;
}

PatcherDownloader::State PatcherDownloader::State::cancelled()
{
    State state;
    state.phase = Phase::Cancelled;
    return state;
}

PatcherDownloader::PatcherDownloader(Services services)
    : m_services(std::move(services))
{
}

std::shared_ptr<PatcherDownloader> PatcherDownloader::create(Services services)
{
    return std::shared_ptr<PatcherDownloader>(new PatcherDownloader(std::move(services)));
}

// The state is stored before the callback runs, so a listener that asks state() sees the new
// value. The call is direct, on the thread of the caller, which is why work on the verify queue
// must not call this itself.
void PatcherDownloader::setState(State state)
{
    m_state = std::move(state);
    m_onChange(m_state);
}

void PatcherDownloader::start(const PatcherDownloadOffer &offer, const QString &destination)
{
    if (m_state.phase == Phase::Downloading || m_state.phase == Phase::Verifying)
        return;
    // Callbacks compare the identifier they captured with the current one, so a new value makes
    // those of earlier attempts stale.
    m_generation = QUuid::createUuid();
    if (!m_services.policy.isOfficialAsset(offer)) {
        setState(State::failed(
            QStringLiteral("This isn’t an official Dortania release download, so Tessary won’t fetch it.")));
        return;
    }
    const QString folder = QFileInfo(destination).absolutePath();
    // The sum is capped at the largest qint64 so that a huge size cannot overflow into a small
    // requirement. A package of 700,000,000 bytes needs 1,236,870,912 bytes free.
    const qint64 needed = offer.size > std::numeric_limits<qint64>::max() - kFreeSpaceMargin
                              ? std::numeric_limits<qint64>::max()
                              : offer.size + kFreeSpaceMargin;
    // An unknown amount of free space does not stop the download; only a known amount below the
    // need does.
    if (const auto free = m_services.freeSpace(folder); free && *free < needed) {
        setState(State::failed(QStringLiteral("There isn’t enough free space for the %1 package in that folder.")
                                   .arg(fileStyleByteCount(offer.size))));
        return;
    }
    setState(State::downloading(0, offer.size));

    // Needs a shared_ptr owner, which create() provides. The weak pointer lets the downloader be
    // destroyed during a transfer.
    const std::weak_ptr<PatcherDownloader> weak = weak_from_this();
    const QUuid generation = m_generation;
    const DispatchQueue callbackQueue = m_services.callbackQueue;
    const DownloadPolicy policy = m_services.policy;
    auto progress = [weak, generation, callbackQueue, size = offer.size](qint64 received,
                                                                         std::optional<qint64> expected) {
        // Only spares a useless job. The check that counts is made again inside the job, since the
        // downloader may be gone by the time it runs.
        if (weak.expired())
            return;
        // Without a total from the transport, the size in the offer serves as the expected one.
        callbackQueue([weak, generation, received, total = expected.value_or(size)] {
            const auto self = weak.lock();
            // The phase is tested as well as the generation, because a progress job can still be
            // waiting when the same attempt has moved on to verifying; letting it through would
            // set the state back to downloading.
            if (!self || self->m_generation != generation || self->m_state.phase != Phase::Downloading)
                return;
            self->setState(State::downloading(received, total));
        });
    };
    auto completion = [weak, generation, callbackQueue, offer, destination](TransferResult result) {
        // With the downloader gone nobody else would delete the staged file, so it is removed
        // right here on the calling thread.
        if (weak.expired()) {
            removeStaged(result);
            return;
        }
        callbackQueue([weak, generation, result = std::move(result), offer, destination] {
            const auto self = weak.lock();
            // After a cancel or a newer start the result is unwanted even if the transfer
            // succeeded, so its file goes too.
            if (!self || self->m_generation != generation) {
                removeStaged(result);
                return;
            }
            self->received(result, offer, destination);
        });
    };
    // The filter holds copies of the policy and the offer, so it does not depend on the downloader
    // staying alive. As the callback queue runs its jobs later, received() clears the handle only
    // after it has been assigned here, even if the transfer ends at once.
    m_handle = m_services.transport->start(
        offer.url, [policy, offer](const QString &url) { return policy.isAllowed(url, offer); }, offer.size,
        std::move(progress), std::move(completion));
}

void PatcherDownloader::cancel()
{
    if (m_state.phase != Phase::Downloading)
        return;
    // Renewed before the transport is told, so whatever the cancelled transfer still delivers is
    // already stale, and the cancelled state is reported once, from here.
    m_generation = QUuid::createUuid();
    if (m_handle)
        m_handle->cancel();
    m_handle.reset();
    setState(State::cancelled());
}

void PatcherDownloader::received(TransferResult result, const PatcherDownloadOffer &offer, const QString &destination)
{
    m_handle.reset();
    if (m_state.phase != Phase::Downloading) {
        removeStaged(result);
        return;
    }
    if (const auto *error = std::get_if<TransferError>(&result)) {
        // A cancellation reported by the transport becomes the cancelled state rather than a
        // failure with a message.
        setState(error->isCancellation() ? State::cancelled() : State::failed(describe(*error)));
        return;
    }
    setState(State::verifying());
    const StagedDownload staged = std::get<StagedDownload>(result);
    // The job holds the downloader until its outcome is delivered.
    auto self = shared_from_this();
    // No generation check is needed when the outcome comes back: during verification start() and
    // cancel() both return early, so no other attempt can have begun. The staged file is deleted
    // whether or not the package was saved, and before the outcome is reported.
    m_services.verifyQueue([self, staged, offer, destination] {
        State outcome = self->verifyAndSave(staged, offer, destination);
        removeFile(staged.path);
        self->m_services.callbackQueue([self, outcome = std::move(outcome)] { self->setState(outcome); });
    });
}

// Runs on the verify queue and therefore reads only m_services, not m_state or m_generation.
// Failures come back as a State, so that the caller can go on to delete the staged file.
PatcherDownloader::State PatcherDownloader::verifyAndSave(const StagedDownload &staged,
                                                          const PatcherDownloadOffer &offer,
                                                          const QString &destination) const
{
    const PackageVerification verification =
        PackageVerifier::verify(staged.path, offer, *m_services.signatures, m_services.now(), staged.sha256);
    if (!verification.isVerified()) {
        return State::failed(verification.failureReason().value_or(QStringLiteral("The package failed verification."))
                             + QStringLiteral(" It was deleted and not saved."));
    }
    try {
        // Saving comes before recording, so a failed save leaves no registry entry for a package
        // that was not put in place.
        saveVerified(staged.path, destination, offer);
        // Digests are written in lower case, whatever case the offer published them in.
        const PatcherDownloadRecord record{offer.version, offer.channel, destination,         offer.sha256.toLower(),
                                           offer.size,    offer.url,     verification.signer, verification.checkedAt};
        m_services.registry.add(record);
        return State::finished(record, verification);
    } catch (const Error &error) {
        return State::failed(QStringLiteral("The verified package couldn’t be saved: ") + error.message());
    }
}

void PatcherDownloader::saveVerified(const QString &stagedPath, const QString &destination,
                                     const PatcherDownloadOffer &offer)
{
    struct stat existing
    {
    };
    // lstat() looks at the name itself, so a symbolic link is refused here even if it leads to a
    // regular file. A destination that does not exist yet passes.
    if (::lstat(QFile::encodeName(destination).constData(), &existing) == 0 && !S_ISREG(existing.st_mode))
        throw FileError(
            QStringLiteral("The chosen destination is not a regular package file. Choose another filename."));
    // The copy is made in the destination's own folder because rename() replaces a file in one
    // step only within a single file system. The random part keeps it apart from leftovers of
    // other attempts.
    const QString temporary =
        QDir(QFileInfo(destination).absolutePath())
            .filePath(QStringLiteral(".Tessary-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                      + QStringLiteral(".partial"));
    try {
        copyFile(stagedPath, temporary);
        struct stat copied
        {
        };
        if (::stat(QFile::encodeName(temporary).constData(), &copied) != 0)
            throw FileError(QStringLiteral("Could not read %1: %2").arg(temporary, reasonOf(errno)));
        // The earlier verification covered the staged file, not this copy, so size and digest are
        // checked again on the bytes about to be renamed. The cheap size test comes first and
        // spares hashing a copy of the wrong length.
        if (static_cast<qint64>(copied.st_size) != offer.size
            || PackageVerifier::sha256(temporary) != offer.sha256.toLower())
            throw FileError(QStringLiteral("The package changed while being saved. The previous file was preserved."));
        // Marked before the rename, so the file already carries its origin when it appears under
        // its final name.
        markDownloaded(temporary, offer);
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0)
            throw FileError(reasonOf(errno));
    } catch (...) {
        // Every failure after the temporary name was chosen ends here. The destination changes
        // only by a successful rename, so removing the copy is all the cleanup needed.
        removeFile(temporary);
        throw;
    }
}

void PatcherDownloader::markDownloaded(const QString &path, const PatcherDownloadOffer &offer)
{
    // Attribute values carry their own length, so they are stored without a terminating zero.
    // Flags of 0 create an attribute or replace an existing one.
    const QByteArray file = QFile::encodeName(path);
    const QByteArray origin = offer.url.toUtf8();
    const QByteArray referrer = offer.releasePage.toUtf8();
    (void)::setxattr(file.constData(), "user.xdg.origin.url", origin.constData(), static_cast<size_t>(origin.size()),
                     0);
    (void)::setxattr(file.constData(), "user.xdg.referrer.url", referrer.constData(),
                     static_cast<size_t>(referrer.size()), 0);
}

std::optional<qint64> PatcherDownloader::availableSpace(const QString &folder)
{
    struct statvfs volume
    {
    };
    if (::statvfs(QFile::encodeName(folder).constData(), &volume) != 0)
        return std::nullopt;
    // f_bavail counts the blocks open to ordinary users, leaving out those reserved for root, in
    // units of f_frsize: 1,000,000 blocks of 4096 bytes give 4,096,000,000 bytes.
    return static_cast<qint64>(volume.f_bavail) * static_cast<qint64>(volume.f_frsize);
}

QString PatcherDownloader::describe(const TransferError &error)
{
    // The codes below are compared only for network errors, so an equal number from another domain
    // is not misread; such errors show their own message.
    if (error.domain != TransferError::Domain::Network)
        return error.message;
    switch (error.code) {
    case TransferError::kNetworkConnectionLost:
        return QStringLiteral("The download stopped because this Mac is offline. Nothing was saved. Try again when "
                              "you’re connected.");
    case TransferError::kTooManyRedirects:
    case TransferError::kUnsupportedURL:
        return QStringLiteral("The download was redirected somewhere other than GitHub, so Tessary stopped it.");
    case TransferError::kDNSLookupFailed:
    case TransferError::kCannotConnectToHost:
    case TransferError::kCannotFindHost:
        return QStringLiteral("Tessary couldn’t reach GitHub. Nothing was saved.");
    case TransferError::kTimedOut:
        return QStringLiteral("GitHub stopped responding. Nothing was saved. Try again.");
    default:
        return QStringLiteral("The download failed: ") + error.message;
    }
}

} // namespace corbelan
