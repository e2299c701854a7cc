/*
 * Runs the Apple installer side of the model: it asks for Apple's list, downloads a chosen
 * version, has the result verified and adds the verified installer to the known ones. Both tool
 * wrappers are built on first use and report back through callbacks that publish into m_apple,
 * which holds the visible state. A fetch needs a list first, then passes the space check and a
 * confirmation before startAppleFetch gives it a generation id. The fetching flag stays up from
 * that start through the verification, so download and check count as one run. Stopping goes to
 * whichever of the two is under way.
 */
#include "models/PreflightModel.h"

#include "foundation/ByteCountText.h"
#include "media/AppleInstallerCatalogCachePolicy.h"
#include "media/AppleInstallerFetchPolicy.h"
#include "models/Executor.h"
#include "process/CommandCancellation.h"
#include "process/DiagnosticsLog.h"

namespace corbelan {
namespace {

using FetchEvent = AppleInstallerFetch::Event;

constexpr const char *kListCouldNotStart = "Apple’s installer list could not start. Try Check Again.";
// Said once and left in place: checking again cannot help on a system without Apple's tool.
constexpr const char *kAppleToolUnavailable =
    "Apple’s full installers are listed and downloaded by macOS’s softwareupdate tool, which isn’t available on "
    "this system.";
constexpr const char *kListStale = "Check Apple’s installer list again before downloading.";
constexpr const char *kFetchCouldNotStart = "Apple’s download could not start. Check its installer list again.";
constexpr const char *kFetchStopped =
    "Stopped the Apple download request. Apple’s system service may retain partial files or finish work already "
    "queued. Check Applications before retrying.";
constexpr const char *kStoppingFetch = "Stopping Apple’s download request…";
constexpr const char *kStoppingVerification = "Stopping installer verification…";
constexpr const char *kVerificationStopped = "Installer verification stopped. Check Applications before retrying.";
constexpr const char *kVerifyingTitle = "Verifying macOS installer…";
constexpr int kLoggedOutputLines = 40;

const QString kCategory = QStringLiteral("apple-download");

} // namespace

// Builds the catalog on the first call and keeps it for later ones. The result is null when there
// is no factory or the factory gave nothing, so the caller tests it; a later call then tries the
// factory again.
AppleInstallerCatalog *PreflightModel::appleCatalog()
{
    if (!m_appleCatalog && m_services.makeAppleCatalog)
        m_appleCatalog = m_services.makeAppleCatalog(AppleToolProcess::deliveryTo(this));
    return m_appleCatalog.get();
}

// Same lazy pattern as appleCatalog. Code that only wants to ask or stop an existing fetcher reads
// m_appleFetcher directly, so that asking never builds one.
AppleInstallerFetch *PreflightModel::appleFetcher()
{
    if (!m_appleFetcher && m_services.makeAppleFetch)
        m_appleFetcher = m_services.makeAppleFetch(AppleToolProcess::deliveryTo(this));
    return m_appleFetcher.get();
}

// --- The list ---------------------------------------------------------------------------------

void PreflightModel::ensureAppleInstallers()
{
    // The missing tool is handled before the policy is asked, so no refresh is decided on for a
    // system that cannot list anything.
    if (appleToolMissing())
        return;
    // The last argument is false here and true in checkAppleInstallers, which asks the policy
    // again. An automatic refresh therefore goes ahead only when the policy agrees to both
    // questions.
    if (AppleInstallerCatalogCachePolicy::shouldRefresh(m_services.now(), m_apple.appleInstallersCheckedAt,
                                                        m_appleCatalogAttempt, false))
        checkAppleInstallers();
}

// More than a query: when the tool is missing it also lowers the checking flag and publishes the
// reason as the list's error. A model without a probe counts as having the tool, so only a probe
// that answers false leads to true here.
bool PreflightModel::appleToolMissing()
{
    if (!m_services.appleToolAvailable || m_services.appleToolAvailable())
        return false;
    publish(m_apple, &AppleInstallerState::checkingAppleInstallers, false);
    publish(m_apple, &AppleInstallerState::appleInstallerError,
            std::optional<QString>(QString::fromUtf8(kAppleToolUnavailable)));
    return true;
}

// Starts one request for the list. Returns without a word when a check or a fetch is already
// running, or when the policy finds it too early to ask again.
void PreflightModel::checkAppleInstallers()
{
    if (m_apple.checkingAppleInstallers || m_apple.fetchingAppleInstaller)
        return;
    const QDateTime now = m_services.now();
    if (appleToolMissing()) {
        // A press of "Check Again" still answers where the list's line says when it was asked,
        // even though the page already says why no list comes.
        publish(m_apple, &AppleInstallerState::appleInstallersTriedAt, std::optional<QDateTime>(now));
        emit announcementRequested(QString::fromUtf8(kAppleToolUnavailable));
        return;
    }
    if (!AppleInstallerCatalogCachePolicy::shouldRefresh(now, m_apple.appleInstallersCheckedAt, m_appleCatalogAttempt,
                                                         true))
        return;
    // Noted before the start is tried, so an attempt that fails to start or ends in an error still
    // counts when the policy is next asked. The time of the last good list is kept apart, in
    // appleInstallersCheckedAt.
    m_appleCatalogAttempt = now;
    publish(m_apple, &AppleInstallerState::appleInstallersTriedAt, std::optional<QDateTime>(now));
    publish(m_apple, &AppleInstallerState::checkingAppleInstallers, true);
    // Only the old error is cleared. The previous list stays published while the new one is on its
    // way.
    publish(m_apple, &AppleInstallerState::appleInstallerError, std::optional<QString>());
    AppleInstallerCatalog *catalog = appleCatalog();
    // The catalog drops its handlers when it goes, and it goes with this controller.
    const bool started =
        catalog
        && catalog->start(
            [this](const QList<AppleFullInstaller> &items) {
                // Items may come in before the final result. They are shown at once, but the
                // checking flag stays up and no checked time is set, since the list is not yet
                // complete.
                publish(m_apple, &AppleInstallerState::appleInstallers,
                        std::optional<QList<AppleFullInstaller>>(items));
            },
            [this](const std::variant<QList<AppleFullInstaller>, ToolFailure> &result) {
                publish(m_apple, &AppleInstallerState::checkingAppleInstallers, false);
                if (const auto *failure = std::get_if<ToolFailure>(&result)) {
                    // A failure leaves the list as last published and does not touch
                    // appleInstallersCheckedAt, so the policy does not take this attempt for a
                    // good list.
                    publish(m_apple, &AppleInstallerState::appleInstallerError,
                            std::optional<QString>(failure->message));
                    return;
                }
                publish(m_apple, &AppleInstallerState::appleInstallers,
                        std::optional<QList<AppleFullInstaller>>(std::get<QList<AppleFullInstaller>>(result)));
                publish(m_apple, &AppleInstallerState::appleInstallersCheckedAt,
                        std::optional<QDateTime>(m_services.now()));
            });
    if (started)
        return;
    // With no catalog, or a refused start, the checking flag raised above has to be lowered here;
    // otherwise the guard at the top would turn away every later check.
    publish(m_apple, &AppleInstallerState::checkingAppleInstallers, false);
    publish(m_apple, &AppleInstallerState::appleInstallerError,
            std::optional<QString>(QString::fromUtf8(kListCouldNotStart)));
}

// --- The fetch --------------------------------------------------------------------------------

void PreflightModel::fetchAppleInstaller(const AppleFullInstaller &installer)
{
    // A series of gates, each of which can end the request: no fetch running, tool present,
    // version allowed by the current list, enough space, and a yes from the user. The traces of
    // the previous fetch are cleared after the first gate, so an old success or failure does not
    // stand beside a new refusal.
    if (m_apple.fetchingAppleInstaller)
        return;
    publish(m_apple, &AppleInstallerState::appleFetchedVersion, std::optional<QString>());
    publish(m_apple, &AppleInstallerState::appleFetchFailed, false);
    // The list's line already says why; the download says nothing of its own.
    if (appleToolMissing())
        return;
    // The test for a list comes first because the policy call and the copy taken further down both
    // dereference it.
    if (!m_apple.appleInstallers
        || !AppleInstallerFetchPolicy::allowedVersion(installer.version, *m_apple.appleInstallers)) {
        publish(m_apple, &AppleInstallerState::appleFetchMessage,
                std::optional<QString>(QString::fromUtf8(kListStale)));
        return;
    }
    const qint64 required = AppleInstallerFetchPolicy::requiredFreeBytes(installer.sizeBytes);
    // The dedicated space reading is preferred; the startup disk figure from the stored readings
    // is used only when that gives nothing.
    std::optional<qint64> available = m_services.appleDownloadSpace ? m_services.appleDownloadSpace() : std::nullopt;
    if (!available && m_readings.storage)
        available = m_readings.storage->startupAvailableBytes;
    // Unknown space does not block the download, and an exact fit passes: with 40 units required,
    // 40 available goes on and 39 is refused.
    if (available && *available < required) {
        publish(m_apple, &AppleInstallerState::appleFetchMessage,
                std::optional<QString>(QStringLiteral("Apple’s installer needs about %1 free while it downloads and "
                                                      "unpacks; this Mac has %2. Free up space, then try again.")
                                           .arg(fileStyleByteCount(required), fileStyleByteCount(*available))));
        return;
    }
    // With no way to ask, nothing is downloaded; a missing confirm service is treated as a no.
    if (!m_services.confirm)
        return;
    Confirmation question;
    question.message = QStringLiteral("Download macOS %1?").arg(installer.version);
    question.informativeText =
        QStringLiteral("Apple lists this %1 full installer. Host eligibility is confirmed by Apple during the "
                       "request. Tessary will download it to Applications using Apple’s softwareupdate tool. It will "
                       "not install macOS, erase a disk, or restart your Mac.")
            .arg(fileStyleByteCount(installer.sizeBytes));
    question.confirmTitle = QStringLiteral("Download from Apple");
    question.cancelTitle = QStringLiteral("Not Now");
    // The list as it stood when the fetch was allowed is the one the fetch is checked against.
    const QList<AppleFullInstaller> list = *m_apple.appleInstallers;
    // startAppleFetch repeats the check for a running fetch, because the state may have changed
    // while the question was open.
    if (m_services.confirm(question))
        startAppleFetch(installer, list);
}

// Resets the published fetch state, then starts the tool. The flag is raised before the start, so
// an event delivered early already finds a fetch in progress and is not dropped by the Status
// case.
void PreflightModel::startAppleFetch(const AppleFullInstaller &installer, const QList<AppleFullInstaller> &catalog)
{
    // The published flag and the tool's own running state are both asked, since a new start has to
    // wait for each of them to be over.
    if (m_apple.fetchingAppleInstaller || (m_appleFetcher && m_appleFetcher->isRunning()))
        return;
    // A default status supplies both the opening phase and the first message, so the two agree
    // before the tool has said anything.
    const AppleInstallerDownloadStatus status;
    publish(m_apple, &AppleInstallerState::fetchingAppleInstaller, true);
    publish(m_apple, &AppleInstallerState::appleFetchPercent, std::optional<qint64>());
    publish(m_apple, &AppleInstallerState::appleFetchedVersion, std::optional<QString>());
    publish(m_apple, &AppleInstallerState::appleFetchStatus, status);
    publish(m_apple, &AppleInstallerState::appleFetchFailed, false);
    publish(m_apple, &AppleInstallerState::appleFetchDiagnostic, QString());
    publish(m_apple, &AppleInstallerState::appleFetchMessage, std::optional<QString>(status.title()));
    // The new id separates this fetch from earlier ones: callbacks carry the id they were made
    // with, and one that differs from the member is ignored.
    m_appleFetchGeneration = QUuid::createUuid();
    // A token left from an earlier stop would already be cancelled, and verifyAppleFetch keeps a
    // token it finds, so this fetch would end as stopped.
    m_appleVerification.reset();
    // The callback needs its own copy. Reading the member on both sides of the comparison would
    // match every time.
    const QUuid generation = m_appleFetchGeneration;
    AppleInstallerFetch *fetcher = appleFetcher();
    const bool started =
        fetcher && fetcher->start(installer.version, catalog, [this, generation, installer](const FetchEvent &event) {
            if (generation == m_appleFetchGeneration)
                appleFetchEvent(event, installer);
        });
    if (started)
        return;
    // Undoes the raised flag, as no event will come to lower it.
    publish(m_apple, &AppleInstallerState::fetchingAppleInstaller, false);
    publish(m_apple, &AppleInstallerState::appleFetchMessage,
            std::optional<QString>(QString::fromUtf8(kFetchCouldNotStart)));
}

// Turns one tool event into published state. Failed and Cancelled end the run here, while
// Completed only moves it on to verification. The generation has already been compared by the
// callback that calls this.
void PreflightModel::appleFetchEvent(const AppleInstallerFetch::Event &event, const AppleFullInstaller &installer)
{
    switch (event.kind) {
    case FetchEvent::Kind::Status:
        // A report that arrives after the fetch was stopped describes nothing running.
        if (!m_apple.fetchingAppleInstaller)
            return;
        publish(m_apple, &AppleInstallerState::appleFetchStatus, event.status);
        // A missing percentage is published as missing and not as 0, so unknown progress can be
        // told from none.
        publish(m_apple, &AppleInstallerState::appleFetchPercent,
                event.status.percent ? std::optional<qint64>(*event.status.percent) : std::optional<qint64>());
        publish(m_apple, &AppleInstallerState::appleFetchMessage, std::optional<QString>(event.status.title()));
        return;
    case FetchEvent::Kind::Failed: {
        // Taken once, so the published diagnostic and the logged output are the same text.
        const QString diagnostic = m_appleFetcher ? m_appleFetcher->diagnostic() : QString();
        publish(m_apple, &AppleInstallerState::appleFetchFailed, true);
        publish(m_apple, &AppleInstallerState::appleFetchDiagnostic, diagnostic);
        DiagnosticsLog::shared().record(kCategory, QStringLiteral("Failed: ") + event.reason);
        DiagnosticsLog::shared().recordOutput(kCategory, diagnostic, kLoggedOutputLines);
        emit announcementRequested(event.reason);
        publish(m_apple, &AppleInstallerState::fetchingAppleInstaller, false);
        publish(m_apple, &AppleInstallerState::appleFetchPercent, std::optional<qint64>());
        publish(m_apple, &AppleInstallerState::appleFetchMessage, std::optional<QString>(event.reason));
        return;
    }
    // A stop is an outcome the user asked for: the failed flag stays down and nothing is logged or
    // announced.
    case FetchEvent::Kind::Cancelled:
        publish(m_apple, &AppleInstallerState::fetchingAppleInstaller, false);
        publish(m_apple, &AppleInstallerState::appleFetchPercent, std::optional<qint64>());
        publish(m_apple, &AppleInstallerState::appleFetchMessage,
                std::optional<QString>(QString::fromUtf8(kFetchStopped)));
        return;
    case FetchEvent::Kind::Completed:
        // The fetching flag is left up on purpose. finishAppleVerification lowers it, so neither a
        // second fetch nor a list check can start in between.
        verifyAppleFetch(installer);
        return;
    }
}

// Moves the run into its verifying phase and hands the check to the executor. The result comes
// back through finishAppleVerification.
void PreflightModel::verifyAppleFetch(const AppleFullInstaller &installer)
{
    // Works on a copy of the last reported status and changes only the phase, so the other details
    // the tool reported are kept.
    AppleInstallerDownloadStatus status = m_apple.appleFetchStatus;
    status.phase = AppleInstallerDownloadStatus::Phase::Verifying;
    publish(m_apple, &AppleInstallerState::appleFetchStatus, status);
    publish(m_apple, &AppleInstallerState::appleFetchPercent, std::optional<qint64>());
    publish(m_apple, &AppleInstallerState::appleFetchMessage,
            std::optional<QString>(QString::fromUtf8(kVerifyingTitle)));
    publish(m_apple, &AppleInstallerState::appleFetchDiagnostic,
            m_appleFetcher ? m_appleFetcher->diagnostic() : QString());
    // A stop asked for since the tool ended is kept.
    if (!m_appleVerification)
        m_appleVerification = std::make_shared<CommandCancellation>();
    // Held by both lambdas as a shared pointer, so the token outlives the reset of the member.
    const std::shared_ptr<CommandCancellation> cancellation = m_appleVerification;
    const QUuid generation = m_appleFetchGeneration;
    runInBackground<AppleInstallerCheck>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [verify = m_services.verifyAppleInstaller, installer, cancellation] {
            // A missing verifier becomes an ordinary failure result and takes the same way back as
            // a failed check, which also lowers the fetching flag.
            if (!verify)
                return AppleInstallerCheck{ToolFailure{QStringLiteral("Installer verification isn’t available.")}, {}};
            return verify(installer, [cancellation] { return cancellation->isCancelled(); });
        },
        [this, generation, installer, cancellation](AppleInstallerCheck check) {
            if (generation != m_appleFetchGeneration)
                return;
            // Cancellation is read when the result arrives and not when the check ends, so a stop
            // pressed between the two still counts.
            finishAppleVerification(check, installer, cancellation->isCancelled());
        });
}

// Ends the run in one of three ways. A stop outranks the result: even a check that succeeded is
// reported as stopped, and its installer is not added.
void PreflightModel::finishAppleVerification(const AppleInstallerCheck &check, const AppleFullInstaller &installer,
                                             bool cancelled)
{
    m_appleVerification.reset();
    publish(m_apple, &AppleInstallerState::fetchingAppleInstaller, false);
    if (cancelled) {
        publish(m_apple, &AppleInstallerState::appleFetchMessage,
                std::optional<QString>(QString::fromUtf8(kVerificationStopped)));
        return;
    }
    if (const auto *failure = std::get_if<ToolFailure>(&check.result)) {
        publish(m_apple, &AppleInstallerState::appleFetchFailed, true);
        publish(m_apple, &AppleInstallerState::appleFetchMessage, std::optional<QString>(failure->message));
        DiagnosticsLog::shared().record(kCategory,
                                        QStringLiteral("Installer verification failed: ") + failure->message);
        emit announcementRequested(failure->message);
        return;
    }
    const LocalInstaller &verified = std::get<LocalInstaller>(check.result);
    // The verified installer goes first and its path is skipped among the scanned ones. If the
    // scan found A, B and C and B was verified, the list becomes B, A, C.
    QList<LocalInstaller> installers{verified};
    for (const LocalInstaller &scanned : check.scanned) {
        if (scanned.path != verified.path)
            installers.append(scanned);
    }
    // The list is handed over before the fetched version is published, so a reaction to the
    // version comes after the list has been set.
    setInstallers(std::move(installers));
    publish(m_apple, &AppleInstallerState::appleFetchedVersion, std::optional<QString>(installer.version));
    publish(m_apple, &AppleInstallerState::appleFetchMessage,
            std::optional<QString>(
                QStringLiteral("macOS %1 verified in Applications. Next: choose a USB to create your installer.")
                    .arg(installer.version)));
    emit announcementRequested(QStringLiteral("macOS installer verified. Ready to create a USB."));
}

// Asks the current stage to stop and returns at once. The fetching flag stays up until the tool's
// last event or the verification result arrives, so no new fetch can slip in while the old one
// winds down.
void PreflightModel::cancelAppleInstallerFetch()
{
    if (!m_apple.fetchingAppleInstaller)
        return;
    if (m_appleFetcher && m_appleFetcher->isRunning()) {
        m_appleFetcher->cancel();
        publish(m_apple, &AppleInstallerState::appleFetchMessage,
                std::optional<QString>(QString::fromUtf8(kStoppingFetch)));
        return;
    }
    // The tool has ended but its verification may not have started yet: the stop waits for it.
    if (!m_appleVerification)
        m_appleVerification = std::make_shared<CommandCancellation>();
    // Goes through a shared token, which the verifier can poll while it runs and verifyAppleFetch
    // picks up if it starts later.
    m_appleVerification->cancel();
    publish(m_apple, &AppleInstallerState::appleFetchPercent, std::optional<qint64>());
    publish(m_apple, &AppleInstallerState::appleFetchMessage,
            std::optional<QString>(QString::fromUtf8(kStoppingVerification)));
}

// Shows the first known installer of this version and stops there, even if others share the
// version. Without a match nothing happens.
void PreflightModel::revealAppleInstaller(const QString &version)
{
    for (const LocalInstaller &installer : m_readings.installers) {
        if (installer.version == version) {
            if (m_services.showInFolder)
                m_services.showInFolder(installer.path);
            return;
        }
    }
}

} // namespace corbelan
