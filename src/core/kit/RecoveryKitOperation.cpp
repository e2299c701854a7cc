/*
 * Runs one kit job from destination check to verdict. run() builds a Run, whose execute() settles
 * the destination, lets OfflineKit::write() copy, has the folder verified and turns the result
 * into an outcome or a failure. The writer and the verifier call back into Run, which reports
 * progress and answers false to stop them. Run keeps the volume identity read before the copy, and
 * later checks compare against it. Cancelling only sets a flag behind a mutex, which the job polls
 * from its own thread.
 */
#include "kit/RecoveryKitOperation.h"

#include "foundation/AtomicFile.h"
#include "foundation/ByteCountText.h"
#include "foundation/Error.h"
#include "kit/KitCopyError.h"
#include "kit/KitFileCopying.h"
#include "kit/OfflineKitError.h"
#include "kit/OfflineKitIntegrityVerifier.h"
#include "kit/OfflineKitSpacePlanner.h"
#include "platform/LinuxVolumeIdentity.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/statvfs.h>
#include <system_error>

namespace corbelan {
namespace {

using Kind = RecoveryKitFailure::Kind;
using SteadyClock = std::chrono::steady_clock;

// Callers pass leftFolder only once the write has returned, because the folder's path is known
// from its contents. Failures during the copy mention a leftover folder in words alone.
RecoveryKitFailure failure(Kind kind, QString message, std::optional<QString> leftFolder = {},
                           std::optional<qint64> requiredBytes = {}, std::optional<qint64> availableBytes = {})
{
    return RecoveryKitFailure{kind, std::move(message), std::move(leftFolder), requiredBytes, availableBytes, {}};
}

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// Prefers the message of the program's own errors. The what() text of others is decoded with the
// system's 8-bit encoding.
QString description(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const Error *>(&error))
        return ours->message();
    return QString::fromLocal8Bit(error.what());
}

// A writing error by its errno name; the numbers differ between systems.
std::optional<RecoveryKitFailure> failureForCode(int code, const QString &name)
{
    switch (code) {
    case EPERM:
    case EACCES:
        return failure(Kind::Permission,
                       QStringLiteral("macOS didn’t let Tessary write to ") + quoted(name)
                           + QStringLiteral(". In System Settings › Privacy & Security › Files and Folders, allow "
                                            "Tessary to use Removable Volumes, then try again."));
    // A volume pulled out during a write can surface as a missing path, an I/O error or a missing
    // device, so all of these count as a lost destination.
    case ENOENT:
    case EIO:
    case ENXIO:
    case ENODEV:
    case ESTALE:
        return failure(Kind::Removed, QStringLiteral("Tessary lost contact with ") + quoted(name)
                                          + QStringLiteral(" while copying. Reconnect it and check it again. An "
                                                           "unfinished folder may remain."));
    case ENOSPC:
    case EDQUOT:
        return failure(Kind::NoSpace, quoted(name)
                                          + QStringLiteral(" ran out of space while copying. Nothing else on it was "
                                                           "changed. Free up space, or save the kit to a folder "
                                                           "instead."));
    case EROFS:
        return failure(Kind::ReadOnly, quoted(name) + QStringLiteral(" is read-only, so nothing was copied."));
    // Anything else has no wording of its own, and writingFailure() falls back to its general
    // message.
    default:
        return std::nullopt;
    }
}

} // namespace

// The state of one run: the destination it fixed, the reporter's throttle and the copy's checks.
class RecoveryKitOperation::Run final
{
public:
    // Keeps references only, so both arguments must outlive the Run. run() ensures this by using
    // it as a temporary within one expression.
    Run(RecoveryKitOperation &operation, const std::function<void(const RecoveryKitOperationProgress &)> &progress)
        : m_operation(operation)
        , m_progress(progress)
    {
    }

    // Each stage returns early with its own failure. Only failures after the write carry the kit's
    // folder, since only then is it known to be there.
    Result execute()
    {
        report({RecoveryKitPhase::Preparing, 0, 0, 0, 0, std::nullopt});
        if (std::optional<RecoveryKitFailure> refusal = fixDestination())
            return *refusal;

        std::optional<OfflineKitContents> contents;
        // Starts the interval at the beginning of the copy, so copied() makes its first
        // destination check half a second in, not on its first call.
        m_lastCheck = now();
        m_vanished = false;
        try {
            // The three callbacks are how the writer learns that the volume has changed, that it
            // should stop after a progress report, or that the job was cancelled between reports.
            contents = OfflineKit::write(
                m_operation.m_context, m_root, m_operation.m_now, *m_operation.m_copier,
                [this] { return sameVolume(); }, [this](const KitWriteProgress &progress) { return copied(progress); },
                [this] { return m_operation.isCancelled(); });
        } catch (const std::exception &error) {
            return writingFailure(error);
        }

        const QString folder = contents->folder;
        // The write succeeded, but perhaps not on a volume that is still there. A root that exists
        // means another volume or one the inspection no longer accepts; a missing root means it
        // was disconnected. Nothing is deleted in either case, as the path may now lead to other
        // data.
        if (!sameVolume()) {
            if (rootExists())
                return failure(Kind::ChangedDrive,
                               QStringLiteral("The selected USB changed during the copy, so Tessary stopped and "
                                              "removed nothing. Check the USB again before using the kit."),
                               folder);
            return failure(Kind::Removed,
                           QStringLiteral("The USB was disconnected right after copying, so the kit couldn’t be "
                                          "verified. Reconnect it and check it again."),
                           folder);
        }
        const OfflineKitIntegrity integrity = m_operation.m_verifyFolder(
            folder, [this](const KitVerificationProgress &progress) { return checked(progress); });
        // Comes before the verdict, so that a good result read while the volume was being swapped
        // is not passed on as a verified kit.
        if (!sameVolume())
            return failure(Kind::ChangedDrive,
                           QStringLiteral("The destination changed during verification. The kit was not confirmed; "
                                          "check the USB again."),
                           folder);
        return verdict(*contents, integrity);
    }

private:
    [[nodiscard]] SteadyClock::time_point now() const
    {
        return m_operation.m_clock ? m_operation.m_clock() : SteadyClock::now();
    }

    // Null for a folder destination, which is how the other methods tell the two kinds apart.
    [[nodiscard]] const USBDestination *usb() const { return std::get_if<USBDestination>(&m_operation.m_destination); }

    [[nodiscard]] bool rootExists() const { return QFileInfo::exists(m_root); }

    // Read afresh on each call. The value to compare with is the one kept in m_identity.
    [[nodiscard]] std::optional<QString> identity() const
    {
        return m_operation.m_volumeIdentity ? m_operation.m_volumeIdentity(m_root) : defaultVolumeIdentity(m_root);
    }

    [[nodiscard]] std::optional<qint64> freeSpace() const
    {
        return m_operation.m_freeSpace ? m_operation.m_freeSpace(m_root) : defaultFreeSpace(m_root);
    }

    // Drops reports that come too soon after the last one sent. With the 100 ms interval, Copying
    // reports at 0, 40 and 100 ms send the first and third. A change of phase or a finished byte
    // count goes out at once.
    void report(const RecoveryKitOperationProgress &progress)
    {
        const SteadyClock::time_point time = now();
        // Requires a total of at least 1, otherwise the 0 of 0 sent while preparing would count as
        // finished.
        const bool complete = progress.totalBytes >= 1 && progress.doneBytes >= progress.totalBytes;
        if (m_lastPhase && *m_lastPhase == progress.phase && !complete && time - m_lastReport < kReportInterval)
            return;
        // Updated only for reports that pass, so a steady stream of dropped ones cannot push the
        // next one back.
        m_lastPhase = progress.phase;
        m_lastReport = time;
        if (m_progress)
            m_progress(progress);
    }

    // Steps before anything is written; answers the refusal, if any.
    std::optional<RecoveryKitFailure> fixDestination()
    {
        // chooseRoot() has to come first: it sets m_root and m_name, which the space check, the
        // identity and the messages use.
        if (std::optional<RecoveryKitFailure> refusal = chooseRoot())
            return refusal;
        if (std::optional<RecoveryKitFailure> refusal = checkSpace())
            return refusal;
        m_identity = identity();
        // A USB volume without an identity is refused, because a swapped drive at the same mount
        // path could not be told apart. A folder may go on without one.
        if (usb() && !m_identity)
            return failure(Kind::ChangedDrive, QStringLiteral("The USB volume identity couldn't be confirmed. "
                                                              "Reconnect it and check again before copying."));
        if (m_operation.isCancelled())
            return failure(Kind::Cancelled, QStringLiteral("Cancelled before anything was copied."));
        // Runs the USB inspection a second time, as the volume may have changed since chooseRoot()
        // looked at it.
        if (!sameVolume())
            return failure(Kind::ChangedDrive,
                           QStringLiteral("The destination changed before copying. Nothing was copied."));
        return std::nullopt;
    }

    // The folder to write into and its name for messages; a USB volume must pass the inspection.
    std::optional<RecoveryKitFailure> chooseRoot()
    {
        const USBDestination *destination = usb();
        // A folder gets no inspection, only the space and presence checks that follow.
        if (!destination) {
            m_root = std::get<FolderDestination>(m_operation.m_destination).folder;
            m_name = QFileInfo(m_root).fileName();
            return std::nullopt;
        }
        m_root = destination->selection.mountPath;
        m_name = destination->selection.volumeName;
        const RecoveryToolsEligibility eligibility =
            m_operation.m_inspector.inspect(destination->selection, destination->timeMachine);
        if (eligibility.kind == RecoveryToolsEligibility::Kind::Unavailable)
            return failure(Kind::Unavailable, eligibility.text);
        if (eligibility.kind == RecoveryToolsEligibility::Kind::LowSpace) {
            // Worked out only to go with the refusal, which is returned whether or not the figure
            // can be had.
            std::optional<qint64> required;
            try {
                required = OfflineKitSpacePlanner::required(m_operation.m_context).requiredFreeBytes;
            } catch (const std::exception &) {
                // The refusal stands on its own; the figure is only shown when known.
            }
            // The available figure is the one stored with the selection, not a new reading.
            return failure(Kind::NoSpace, eligibility.text, std::nullopt, required,
                           destination->selection.availableBytes);
        }
        return std::nullopt;
    }

    // The kit's requirement against the smaller of the file system's free space and, for a USB
    // volume, the figure shown when it was listed.
    std::optional<RecoveryKitFailure> checkSpace() const
    {
        qint64 required = 0;
        try {
            required = OfflineKitSpacePlanner::required(m_operation.m_context).requiredFreeBytes;
        } catch (const std::exception &error) {
            // A kit whose size cannot be planned is put down to its source files, not to the
            // destination.
            return failure(Kind::SourceChanged, description(error));
        }
        const std::optional<qint64> free = freeSpace();
        // No reading, or zero, is reported as unavailable and not as a full disk, since the figure
        // cannot be relied on.
        if (!free || *free <= 0)
            return failure(Kind::Unavailable, QStringLiteral("Tessary couldn’t confirm the free space on ")
                                                  + quoted(m_name) + QStringLiteral(". Reconnect it and try again."));
        // A folder, or a selection without a figure, falls back to the fresh reading, which makes
        // the minimum below simply that reading.
        const qint64 reported = usb() && usb()->selection.availableBytes ? *usb()->selection.availableBytes : *free;
        const qint64 available = std::min(*free, reported);
        // With 10 GB free now, 8 GB when listed and 9 GB required, available is 8 GB and the kit
        // is refused. A listed figure of 0 refuses whatever the kit needs.
        if (reported > 0 && available >= required)
            return std::nullopt;
        return failure(Kind::NoSpace,
                       quoted(m_name) + QStringLiteral(" needs ") + fileStyleByteCount(required)
                           + QStringLiteral(" free for this kit, and ") + fileStyleByteCount(available)
                           + QStringLiteral(" is available. Free up space, or save the kit to a folder instead."),
                       std::nullopt, required, available);
    }

    // The destination is still there, on the volume fixed before writing, and (for a USB
    // volume) still accepted by the inspection.
    bool sameVolume() const
    {
        // The cheap test comes first, and the identity is not read for a path that is gone.
        if (!rootExists())
            return false;
        // An identity that can no longer be read counts as a change, because an empty optional
        // differs from the stored value. Without a stored identity this test is skipped, and a
        // folder then passes on its existence alone.
        if (m_identity && identity() != m_identity)
            return false;
        const USBDestination *destination = usb();
        return !destination
               || m_operation.m_inspector.inspect(destination->selection, destination->timeMachine).isReady();
    }

    // Called by the writer as bytes are copied; false asks it to stop. The reason is not passed
    // along, so writingFailure() works it out later from the flags and the state of the
    // destination.
    bool copied(const KitWriteProgress &progress)
    {
        // The writer reports only once its folder exists.
        m_folderMade = true;
        if (m_operation.isCancelled())
            return false;
        const SteadyClock::time_point time = now();
        // Looking at the file system on every progress call would slow the copy. This check also
        // leaves out the USB inspection that sameVolume() makes.
        if (time - m_lastCheck >= kCheckInterval) {
            m_lastCheck = time;
            if (!rootExists()) {
                // Remembered because the drive may be back by the time writingFailure() looks, and
                // the copy was interrupted all the same.
                m_vanished = true;
                return false;
            }
            if (m_identity && identity() != m_identity)
                return false;
        }
        // The item in progress is not counted as done: an itemIndex of 3 reports 2, and 0 stays 0.
        report({RecoveryKitPhase::Copying, progress.copiedBytes, progress.totalBytes,
                std::max(progress.itemIndex - 1, 0), progress.itemCount, progress.item});
        return true;
    }

    // Only a cancellation stops the verification from here. The volume is checked once it has
    // ended, in execute().
    bool checked(const KitVerificationProgress &progress)
    {
        report({RecoveryKitPhase::Verifying, progress.checkedBytes, progress.totalBytes, progress.checkedFiles,
                progress.totalFiles, std::nullopt});
        return !m_operation.isCancelled();
    }

    // The order of the tests matters. A lost destination can cause almost any error, so it is
    // ruled out first; then come cancellation, the kit's own errors and error numbers, with a
    // general message last.
    RecoveryKitFailure writingFailure(const std::exception &error) const
    {
        if (m_vanished || !rootExists())
            return failure(Kind::Removed, quoted(m_name)
                                              + QStringLiteral(" was disconnected while Tessary was copying. Reconnect "
                                                               "it and check it again. An unfinished folder may "
                                                               "remain; Tessary will show it as incomplete."));
        // A copy error that arrives after the user cancelled is reported as the cancellation, even
        // if the error itself says otherwise.
        if (const auto *copyError = dynamic_cast<const KitCopyError *>(&error);
            copyError && (copyError->cancelled() || m_operation.isCancelled())) {
            // Stopped while the package was confirmed, before the folder was made.
            if (!m_folderMade)
                return failure(Kind::Cancelled, QStringLiteral("Cancelled before anything was copied."));
            // The message speaks of a removed folder only while the original volume is still in
            // place; otherwise it warns that one may remain.
            if (sameVolume())
                return failure(Kind::Cancelled, QStringLiteral("Copy cancelled. The unfinished folder was removed."));
            return failure(Kind::Cancelled,
                           QStringLiteral("Copy cancelled. An unfinished folder may remain on the USB."));
        }
        if (const auto *kitError = dynamic_cast<const OfflineKitError *>(&error)) {
            const QString message = kitError->toolFailure().message;
            // The kind depends on this phrase in the message. Rewording it where the error is
            // raised would turn SourceChanged into Failed.
            return failure(message.contains(QStringLiteral("changed since Tessary verified")) ? Kind::SourceChanged
                                                                                              : Kind::Failed,
                           message);
        }
        if (const std::optional<int> code = posixCode(error)) {
            if (std::optional<RecoveryKitFailure> mapped = failureForCode(*code, m_name))
                return *mapped;
        }
        return failure(Kind::Failed, QStringLiteral("The kit couldn’t be copied: ") + description(error));
    }

    // Only a Verified outcome becomes a success. A stopped check is told apart from a failed one,
    // because the copy may still be good.
    Result verdict(const OfflineKitContents &contents, const OfflineKitIntegrity &integrity)
    {
        using Outcome = OfflineKitIntegrity::Outcome;
        if (integrity.outcome == Outcome::Cancelled)
            return failure(Kind::Cancelled,
                           QStringLiteral("Checking was stopped. The kit was copied but hasn’t been verified; verify "
                                          "it before relying on it."),
                           contents.folder);
        if (integrity.outcome == Outcome::Verified) {
            // The 1 of 1 marks the report as complete, so the throttle cannot hold it back.
            report({RecoveryKitPhase::Completed, 1, 1, integrity.fileCount, integrity.fileCount, std::nullopt});
            return RecoveryKitOutcome{contents, integrity};
        }
        // With the destination gone, files that could not be read say nothing about the copy, so
        // this is not called a failed verification.
        if (!rootExists())
            return failure(Kind::Removed,
                           QStringLiteral("The USB was disconnected while Tessary was checking the kit. Reconnect "
                                          "it and check it again."),
                           contents.folder);
        RecoveryKitFailure failed = failure(
            Kind::VerificationFailed,
            QStringLiteral("Tessary copied the kit, but ")
                + (integrity.outcome == Outcome::Mismatch ? QStringLiteral("some files didn’t match their checksums")
                                                          : QStringLiteral("it couldn’t read every file back"))
                + QStringLiteral(". Don’t rely on this copy. The folder is kept so you can inspect or delete it."),
            contents.folder);
        // The one failure here that sets the integrity result, which tells the caller how the
        // check ended.
        failed.integrity = integrity;
        return failed;
    }

    RecoveryKitOperation &m_operation;
    const std::function<void(const RecoveryKitOperationProgress &)> &m_progress;
    QString m_root;
    QString m_name;
    // Set once by fixDestination() and not changed afterwards. Empty when a folder's identity
    // could not be read.
    std::optional<QString> m_identity;
    // Empty until the first report, which therefore passes the throttle; m_lastReport has no
    // meaning before that.
    std::optional<RecoveryKitPhase> m_lastPhase;
    SteadyClock::time_point m_lastReport;
    SteadyClock::time_point m_lastCheck;
    bool m_vanished = false;
    // Separates a cancellation that left nothing behind from one that may have left a partial
    // folder.
    bool m_folderMade = false;
};

// Pairs each failure kind with a fixed text name. The table is built on the first call and lasts
// until the program ends, so the reference can be kept.
const EnumTable<RecoveryKitFailure::Kind> &recoveryKitFailureKindTable()
{
    static const EnumTable<Kind> table{
        {Kind::Cancelled, "cancelled"},
        {Kind::Removed, "removed"},
        {Kind::NoSpace, "noSpace"},
        {Kind::Permission, "permission"},
        {Kind::ReadOnly, "readOnly"},
        {Kind::ChangedDrive, "changedDrive"},
        {Kind::VerificationFailed, "verificationFailed"},
        {Kind::SourceChanged, "sourceChanged"},
        {Kind::Unavailable, "unavailable"},
        {Kind::Failed, "failed"},
    };
    return table;
}

// The verifier's default is filled in here, while the other probes may stay empty and are replaced
// each time Run uses them.
RecoveryKitOperation::RecoveryKitOperation(OfflineKit::Context context, Destination destination,
                                           RecoveryToolsVolumeInspector inspector,
                                           std::shared_ptr<const KitFileCopying> copier, QDateTime now, Probes probes)
    : m_context(std::move(context))
    , m_destination(std::move(destination))
    , m_inspector(std::move(inspector))
    , m_copier(std::move(copier))
    , m_now(std::move(now))
    , m_volumeIdentity(std::move(probes.volumeIdentity))
    , m_freeSpace(std::move(probes.freeSpace))
    , m_clock(std::move(probes.clock))
    , m_verifyFolder(probes.verifyFolder ? std::move(probes.verifyFolder)
                                         : VerifyFolder(&OfflineKitIntegrityVerifier::verifyWithProgress))
{
}

RecoveryKitOperation::~RecoveryKitOperation() = default;

// Returns at once without waiting for the job, which stops at its next poll of the flag.
void RecoveryKitOperation::cancel()
{
    const std::lock_guard guard(m_lock);
    m_cancelled = true;
}

bool RecoveryKitOperation::isCancelled() const
{
    const std::lock_guard guard(m_lock);
    return m_cancelled;
}

RecoveryKitOperation::Result RecoveryKitOperation::run(
    const std::function<void(const RecoveryKitOperationProgress &)> &progress)
{
    try {
        // A new Run for the call, so no throttle or destination state outlives it.
        return Run(*this, progress).execute();
    } catch (const std::exception &error) {
        // Nothing below throws by design; an allocation failure still ends as a failure.
        return failure(Kind::Failed, QStringLiteral("The kit couldn’t be copied: ") + description(error));
    }
}

// Tries the most specific types first. A file error with code 0 carries no number and falls
// through to the next test.
std::optional<int> RecoveryKitOperation::posixCode(const std::exception &error)
{
    if (const auto *copyError = dynamic_cast<const KitCopyError *>(&error))
        return copyError->code();
    if (const auto *fileError = dynamic_cast<const FileError *>(&error); fileError && fileError->code() != 0)
        return fileError->code();
    if (const auto *systemError = dynamic_cast<const std::system_error *>(&error)) {
        const std::error_category &category = systemError->code().category();
        // Only these two categories hold errno values. A 1 from the iostream category would
        // otherwise be taken for EPERM and shown as a permission problem.
        if (category == std::generic_category() || category == std::system_category())
            return systemError->code().value();
    }
    return std::nullopt;
}

std::optional<QString> RecoveryKitOperation::defaultVolumeIdentity(const QString &path)
{
    return LinuxVolumeIdentity().identity(path);
}

std::optional<qint64> RecoveryKitOperation::defaultFreeSpace(const QString &path)
{
    struct statvfs info
    {
    };
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Both factors are widened before multiplying, so the product is worked out in 64 bits. With
    // 1,000 free blocks of 4,096 bytes the answer is 4,096,000.
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

} // namespace corbelan
