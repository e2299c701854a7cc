/*
 * Handles the patcher package from download to opening, looks for releases nobody has reviewed,
 * and answers what a quit would interrupt. A download reports its states through applyDownload,
 * which publishes them and puts a finished package at the head of the saved list. Opening a saved
 * package confirms first, then verifies it in the background and compares the file's identity
 * around the check, so a changed file is refused. The release check also runs in the background
 * and keeps a page address only if the download policy accepts it. Results are published into
 * m_patcherDownload, apart from a package that could not be opened, which is reported through
 * m_kits.
 */
#include "models/PreflightModel.h"

#include "media/DownloadPolicy.h"
#include "media/PackageVerifier.h"
#include "models/Executor.h"
#include "models/MainThreadMailbox.h"
#include "process/DiagnosticsLog.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace corbelan {
namespace {

using Phase = PatcherDownloader::State::Phase;

// Which file a path named at one moment: a package replaced or rewritten after it was checked
// shows another identity, so only the checked file is handed on.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    // Both times are in nanoseconds. The status change time is kept as well because a program can
    // set a file's modification time back after rewriting it, which itself moves the change time.
    qint64 modified = 0;
    qint64 changed = 0;

    // Compares every field, so a difference in any one of them makes it another file.
    bool operator==(const FileIdentity &) const = default;
};

// Uses lstat, which does not follow a symbolic link, so a link is refused even when it points to a
// regular file. A missing path, a folder or a failed call gives no identity either.
std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns become 2'000'000'005. The
    // cast comes before the multiplication so that it is done in 64 bits.
    return FileIdentity{status.st_dev, status.st_ino, status.st_size,
                        static_cast<qint64>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                        static_cast<qint64>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec};
}

// A saved package checked again: the outcome and the file it was made on.
struct PackageCheck
{
    PackageVerification verification;
    std::optional<FileIdentity> identity; // none when the file changed while it was read
};

constexpr const char *kPackageChanged = "The package changed since it was verified.";
// Starts with a space because it is appended to a reason that is already a full sentence.
constexpr const char *kWontOpen = " Tessary won’t open it.";
constexpr const char *kNoPackageInstaller =
    "The package verified, but this system has no macOS Installer to open it. Tessary didn’t hand it to another "
    "program; it stays saved where you chose.";

// The day after the newest reviewed release: later publications are ones nobody has reviewed.
std::optional<QDateTime> reviewedHorizon(const QList<ReviewedPatcherRelease> &reviewed)
{
    // Stays empty until a valid date is found, so an empty list or one without readable dates
    // gives no horizon, not a made-up one.
    std::optional<QDateTime> newest;
    for (const ReviewedPatcherRelease &release : reviewed) {
        // A date in another form parses as invalid and is skipped, so one bad entry does not spoil
        // the rest.
        const QDate day = QDate::fromString(release.publishedAt, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            continue;
        const QDateTime start(day, QTime(0, 0), Qt::UTC);
        if (!newest || start > *newest)
            newest = start;
    }
    if (!newest)
        return std::nullopt;
    // Adds one day in seconds. In UTC that is the next midnight: with releases of 2024-03-01 and
    // 2024-05-20, the horizon is 2024-05-21 00:00.
    return newest->addSecs(86'400);
}

} // namespace

// --- Saved packages and downloads -------------------------------------------------------------

std::optional<PatcherDownloadRecord> PreflightModel::savedPackageFor(
    const std::optional<PatcherDownloadOffer> &offer) const
{
    if (!offer)
        return std::nullopt;
    return PatcherDownloadRegistry::match(m_patcherDownload.savedPackages, *offer);
}

void PreflightModel::startDownload(const PatcherDownloadOffer &offer)
{
    // Needs both the save panel and the downloader factory before asking anything, so the user is
    // not made to choose a place for a download that cannot begin.
    if (isDownloading() || !m_services.chooseSaveFile || !m_services.makeDownloader)
        return;
    SaveFileRequest request;
    request.title = QStringLiteral("Save OpenCore Legacy Patcher");
    request.prompt = QStringLiteral("Download");
    request.message = QStringLiteral("Tessary downloads Dortania’s official %1 package from GitHub and checks it "
                                     "before saving it here.")
                          .arg(offer.version);
    request.proposedName = offer.suggestedFileName();
    request.suffix = QStringLiteral("pkg");
    // The folder is suggested only if it exists; otherwise the request keeps its default start
    // folder.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        request.startFolder = downloads;
    const std::optional<QString> chosen = m_services.chooseSaveFile(request);
    // The panel lets the event loop run: a download may have started meanwhile.
    if (!chosen || chosen->isEmpty() || isDownloading())
        return;
    begin(offer, *chosen);
}

void PreflightModel::begin(const PatcherDownloadOffer &offer, const QString &destination)
{
    // The downloader gets the shared mailbox and not this object, so posting a job never goes
    // through a controller that may be gone.
    const std::shared_ptr<MainThreadMailbox> mailbox = m_mailbox;
    std::shared_ptr<PatcherDownloader> downloader =
        m_services.makeDownloader(m_registry, [mailbox](std::function<void()> job) { mailbox->post(std::move(job)); });
    // Serves only to tell downloads apart. Capturing the shared pointer in the downloader's own
    // callback would make the downloader keep itself alive.
    const PatcherDownloader *current = downloader.get();
    downloader->setOnChange([this, current, version = offer.version](const PatcherDownloader::State &state) {
        // A report of a download this controller no longer follows changes nothing.
        if (m_downloader.get() == current)
            applyDownload(state, version);
    });
    // Has to come before start: the callback compares against this member, and a first report sent
    // during start would otherwise be ignored.
    m_downloader = std::move(downloader);
    publish(m_patcherDownload, &PatcherDownloadState::downloadVersion, std::optional<QString>(offer.version));
    m_downloader->start(offer, destination);
}

// Publishes every state as it comes, then adds what its phase calls for. Failures are logged as
// well as announced, a cancellation is only announced.
void PreflightModel::applyDownload(const PatcherDownloader::State &state, const QString &version)
{
    publish(m_patcherDownload, &PatcherDownloadState::download, state);
    switch (state.phase) {
    case Phase::Cancelled:
        emit announcementRequested(QStringLiteral("Download cancelled."));
        break;
    case Phase::Failed:
        DiagnosticsLog::shared().record(QStringLiteral("oclp-download"),
                                        QStringLiteral("OCLP %1 failed: %2").arg(version, state.message));
        emit announcementRequested(state.message);
        break;
    case Phase::Finished:
        // The package just verified is the newest saved one; a read of the registry already
        // under way would not list it.
        if (state.record) {
            ++m_savedPackageReads;
            QList<PatcherDownloadRecord> saved = m_patcherDownload.savedPackages;
            // An entry with the same path is dropped first, so downloading again over a saved file
            // leaves one entry, now at the front, instead of two.
            saved.removeIf([&](const PatcherDownloadRecord &record) { return record.path == state.record->path; });
            saved.prepend(*state.record);
            publish(m_patcherDownload, &PatcherDownloadState::savedPackages, std::move(saved));
        }
        emit announcementRequested(QStringLiteral("OpenCore Legacy Patcher %1 downloaded and verified.").arg(version));
        break;
    // Phases that are not an end need nothing beyond the publish above. They are listed by name so
    // that the compiler can point out a phase added later.
    case Phase::Idle:
    case Phase::Downloading:
    case Phase::Verifying:
        break;
    }
}

void PreflightModel::cancelDownload()
{
    // Only passes the request on. The visible state changes when the downloader reports back
    // through applyDownload.
    if (m_downloader)
        m_downloader->cancel();
}

void PreflightModel::reveal(const PatcherDownloadRecord &record)
{
    if (m_services.showInFolder)
        m_services.showInFolder(record.path);
}

// --- Opening a saved package ------------------------------------------------------------------

void PreflightModel::openInstaller(const PatcherDownloadRecord &record, const PatcherDownloadOffer &offer)
{
    // The signature service is dereferenced in the background job, so it has to be there before
    // the question is asked.
    if (!m_services.confirm || !m_services.packageSignatures)
        return;
    // Asked before the check, so the file opened is the one just checked, not one checked
    // before a question that may have waited for minutes.
    Confirmation question;
    question.message = QStringLiteral("Open the OpenCore Legacy Patcher installer?");
    question.informativeText =
        QStringLiteral("macOS Installer will ask for your administrator password, then install OpenCore-Patcher.app "
                       "and a privileged helper tool. Tessary doesn’t install anything itself, and installing the "
                       "app doesn’t change your startup disk until you use it.");
    if (offer.channel == QLatin1String("prerelease"))
        question.informativeText +=
            QStringLiteral("\n\nThis is a prerelease. Dortania warns it can cause instability, crashes and data loss.");
    question.confirmTitle = QStringLiteral("Open Installer");
    question.cancelTitle = QStringLiteral("Cancel");
    if (!m_services.confirm(question))
        return;

    runInBackground<PackageCheck>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [path = record.path, offer, signatures = m_services.packageSignatures, now = m_services.now()] {
            // The job works on copies taken after the user agreed, including the time given to the
            // verifier, so it does not reach into the model while it runs.
            PackageCheck check;
            const std::optional<FileIdentity> before = identityOf(path);
            check.verification = PackageVerifier::verify(path, offer, *signatures, now);
            // The identity is kept only if it is the same before and after the read. The test of
            // before is needed because two failed lookups would also compare equal. If the file is
            // swapped during the check, the inode differs and the identity stays empty.
            if (before && identityOf(path) == before)
                check.identity = before;
            return check;
        },
        [this, path = record.path, version = offer.version](PackageCheck check) {
            // A third look, taken just before the file is handed on, covers the time between the
            // end of the job and this handler. An empty identity counts as changed.
            const bool unchanged = check.identity && identityOf(path) == check.identity;
            if (!check.verification.isVerified() || !unchanged) {
                // A failed verification gives its own reason, with the general text as a fallback.
                // A package that verified but did not keep its identity is reported as changed.
                const QString reason =
                    check.verification.isVerified()
                        ? QString::fromUtf8(kPackageChanged)
                        : check.verification.failureReason().value_or(QString::fromUtf8(kPackageChanged));
                // The refusal is shown as a failed download of this version, so it appears where
                // download errors do.
                publish(m_patcherDownload, &PatcherDownloadState::downloadVersion, std::optional<QString>(version));
                publish(m_patcherDownload, &PatcherDownloadState::download,
                        PatcherDownloader::State::failed(reason + QString::fromUtf8(kWontOpen)));
                return;
            }
            if (m_services.openPackage && m_services.openPackage(path))
                return;
            // Reached when there is no opener or it returned false. The package passed its check,
            // so this is not published as a failed download.
            publish(m_kits, &KitJobState::kitError, std::optional<QString>(QString::fromUtf8(kNoPackageInstaller)));
            emit announcementRequested(QString::fromUtf8(kNoPackageInstaller));
        });
}

// --- The newer-release check ------------------------------------------------------------------

void PreflightModel::checkForNewerRelease(const PatcherDownloadOffer &offer,
                                          const QList<ReviewedPatcherRelease> &reviewed)
{
    // One check at a time; a second request while one runs is dropped, not queued.
    if (m_patcherDownload.checkingReleases || !m_services.patcherReleases)
        return;
    publish(m_patcherDownload, &PatcherDownloadState::checkingReleases, true);
    // The last answer and its page are cleared together, so an old link cannot stand beside a new
    // result or error.
    publish(m_patcherDownload, &PatcherDownloadState::releaseCheck, std::optional<QString>());
    publish(m_patcherDownload, &PatcherDownloadState::newerReleasePage, std::optional<QUrl>());
    runInBackground<PatcherReleaseCheck::Result>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [fetch = m_services.patcherReleases, offer] { return fetch(offer); },
        [this, offered = offer.version, reviewed](PatcherReleaseCheck::Result result) {
            // Lowered before the result is looked at, so each of the ways out below leaves the
            // next check possible.
            publish(m_patcherDownload, &PatcherDownloadState::checkingReleases, false);
            if (const auto *failure = std::get_if<ToolFailure>(&result)) {
                publish(m_patcherDownload, &PatcherDownloadState::releaseCheck,
                        std::optional<QString>(failure->message));
                return;
            }
            // Used twice: to tell which published releases are already reviewed, and to name them
            // when nothing newer is found.
            QStringList versions;
            for (const ReviewedPatcherRelease &release : reviewed)
                versions.append(release.version);
            const QList<UpstreamPatcherRelease> newer = PatcherReleaseCheck::unreviewed(
                std::get<QList<UpstreamPatcherRelease>>(result), versions, reviewedHorizon(reviewed));
            if (newer.isEmpty()) {
                publish(
                    m_patcherDownload, &PatcherDownloadState::releaseCheck,
                    std::optional<QString>(QStringLiteral("No newer release than the ones Tessary has reviewed (%1).")
                                               .arg(versions.join(QStringLiteral(", ")))));
                return;
            }
            // Only the first entry is reported, so the order in which unreviewed returns them
            // decides which release the user hears about.
            const UpstreamPatcherRelease &release = newer.constFirst();
            publish(m_patcherDownload, &PatcherDownloadState::releaseCheck,
                    std::optional<QString>(QStringLiteral("Dortania has published %1%2. Tessary hasn’t reviewed it "
                                                          "yet, so it still offers %3. You can read the release "
                                                          "notes on GitHub.")
                                               .arg(release.version,
                                                    release.prerelease ? QStringLiteral(" (prerelease)") : QString(),
                                                    offered)));
            // The page comes from the network: only the project's release pages on the
            // official host are kept.
            std::optional<QUrl> page;
            // The policy judges the text, then strict parsing rejects a malformed address instead
            // of repairing it. If either says no, the message is still shown but without a page.
            if (DownloadPolicy::official().isReleasePage(release.page)) {
                const QUrl url(release.page, QUrl::StrictMode);
                if (url.isValid())
                    page = url;
            }
            publish(m_patcherDownload, &PatcherDownloadState::newerReleasePage, page);
        });
}

void PreflightModel::openNewerReleasePage()
{
    if (!m_patcherDownload.newerReleasePage)
        return;
    const QString address = m_patcherDownload.newerReleasePage->toString();
    // Checked again in the form that is sent out, since the text made from the parsed address need
    // not equal the text that was checked before.
    if (DownloadPolicy::official().isReleasePage(address))
        emit webPageRequested(address);
}

// --- Quitting ---------------------------------------------------------------------------------

PreflightModel::QuitSensitiveWork PreflightModel::quitSensitiveWork() const
{
    // Gives one answer even if several kinds of work are running, and the order decides which.
    // While a kit is being added to the USB, that stage is reported even if a kit operation is
    // running too.
    if (m_usb.installerUSBGuide
        && (m_usb.installerUSBGuide->stage == InstallerUSBGuide::Stage::Verifying
            || m_usb.installerUSBGuide->stage == InstallerUSBGuide::Stage::AddingKit))
        return QuitSensitiveWork::InstallerUSBFinishing;
    // A kit operation that only verifies does not count, so it does not hold up a quit.
    if (m_kits.kitOperation && m_kits.kitOperation->isRunning()
        && m_kits.kitOperation->kind != KitOperation::Kind::Verify)
        return QuitSensitiveWork::RecoveryKit;
    if (isDownloading())
        return QuitSensitiveWork::PatcherDownload;
    return QuitSensitiveWork::None;
}

void PreflightModel::stopWorkBeforeQuit()
{
    // Cancels the kit operation and the patcher download. The second call does nothing if no
    // downloader was ever made, so it needs no check of what is running.
    cancelKitOperation();
    cancelDownload();
}

} // namespace corbelan
