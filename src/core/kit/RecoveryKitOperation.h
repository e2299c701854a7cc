#pragma once

#include "kit/OfflineKit.h"
#include "kit/RecoveryKitFailure.h"
#include "kit/RecoveryKitOperationProgress.h"
#include "kit/RecoveryKitOutcome.h"
#include "kit/RecoveryToolsVolumeInspector.h"
#include "kit/RecoveryToolsVolumeSelection.h"
#include "system/TimeMachineStatus.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace corbelan {

class KitFileCopying;

// One job that puts a recovery kit on a folder or a USB tools volume and proves it: it checks
// the destination and its room, fixes the volume's identity, writes the kit, reads every file
// back against the kit's checksum list and answers the contents or a RecoveryKitFailure. The
// same volume must still be there before the copy, every half second during it, after it and
// after the verification. Built once per job. run() is synchronous and belongs on a background
// thread; cancel() and isCancelled() may be called from any thread.
class RecoveryKitOperation final
{
public:
    // The kit folder is written inside this folder.
    struct FolderDestination
    {
        QString folder;
    };
    // The kit folder is written at the top of the selected volume.
    struct USBDestination
    {
        RecoveryToolsVolumeSelection selection;
        std::optional<TimeMachineStatus> timeMachine;
    };
    using Destination = std::variant<FolderDestination, USBDestination>;
    using Result = std::variant<RecoveryKitOutcome, RecoveryKitFailure>;

    // The identity of the volume that holds a path, or nothing when it cannot be read.
    using VolumeIdentity = std::function<std::optional<QString>(const QString &path)>;
    // The free bytes of the volume that holds a path, or nothing.
    using FreeSpace = std::function<std::optional<qint64>(const QString &path)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Checks the written kit folder against its checksum list, reporting through `progress`
    // (which answers false to stop).
    using VerifyFolder = std::function<OfflineKitIntegrity(
        const QString &folder, const std::function<bool(const KitVerificationProgress &)> &progress)>;

    // At most one report per phase in this interval (plus each phase's first and a complete one).
    static constexpr std::chrono::milliseconds kReportInterval{100};
    // How often the destination is checked during the copy.
    static constexpr std::chrono::milliseconds kCheckInterval{500};

    // How the operation reads the system. Empty functions take the defaults: the file system's UUID
    // (LinuxVolumeIdentity), statvfs's free space for an ordinary user, the steady clock and
    // OfflineKitIntegrityVerifier.
    struct Probes
    {
        VolumeIdentity volumeIdentity;
        FreeSpace freeSpace;
        Clock clock;
        VerifyFolder verifyFolder;
    };

    RecoveryKitOperation(OfflineKit::Context context, Destination destination, RecoveryToolsVolumeInspector inspector,
                         std::shared_ptr<const KitFileCopying> copier, QDateTime now, Probes probes = {});
    ~RecoveryKitOperation();
    RecoveryKitOperation(const RecoveryKitOperation &) = delete;
    RecoveryKitOperation &operator=(const RecoveryKitOperation &) = delete;

    // Cannot be undone; a run started afterwards ends before writing anything.
    void cancel();
    [[nodiscard]] bool isCancelled() const;

    // Calls `progress` on the calling thread; never throws. Call once per object.
    [[nodiscard]] Result run(const std::function<void(const RecoveryKitOperationProgress &)> &progress);

    // The POSIX error number an error carries, or nothing.
    [[nodiscard]] static std::optional<int> posixCode(const std::exception &error);

    [[nodiscard]] static std::optional<QString> defaultVolumeIdentity(const QString &path);
    [[nodiscard]] static std::optional<qint64> defaultFreeSpace(const QString &path);

private:
    class Run;

    OfflineKit::Context m_context;
    Destination m_destination;
    RecoveryToolsVolumeInspector m_inspector;
    std::shared_ptr<const KitFileCopying> m_copier;
    QDateTime m_now;
    VolumeIdentity m_volumeIdentity;
    FreeSpace m_freeSpace;
    Clock m_clock;
    VerifyFolder m_verifyFolder;
    mutable std::mutex m_lock;
    bool m_cancelled = false;
};

} // namespace corbelan
