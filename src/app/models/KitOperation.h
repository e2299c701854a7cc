#pragma once

#include "kit/OfflineKitIntegrity.h"
#include "kit/RecoveryKitFailure.h"
#include "kit/RecoveryKitOperationProgress.h"
#include "kit/RecoveryKitOutcome.h"
#include "kit/RecoveryUSBReport.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <variant>

namespace corbelan {

// A kit copy or folder save that finished and verified.
struct KitCopySuccess
{
    QString folder;
    QStringList files;
    bool includesPatcher = false;
    bool includesTessary = false;
    // Files the check after the copy verified.
    int checkedFiles = 0;

    [[nodiscard]] static KitCopySuccess from(const RecoveryKitOutcome &outcome);

    bool operator==(const KitCopySuccess &) const = default;
};

// One recovery-kit job of the preparation controller: a copy onto a USB tools volume, a save
// into a folder, or a verification. Progress and the result are applied only to the job with
// the same id.
struct KitOperation
{
    enum class Kind { CopyToUSB, SaveToFolder, Verify };

    // A verification that found every listed file intact.
    struct Verified
    {
        OfflineKitIntegrity integrity;
        bool operator==(const Verified &) const = default;
    };
    // A verification that ended any other way, a stop request included.
    struct VerifyFailed
    {
        OfflineKitIntegrity integrity;
        bool operator==(const VerifyFailed &) const = default;
    };
    using Result = std::variant<KitCopySuccess, RecoveryKitFailure, Verified, VerifyFailed>;

    // The volume a job's drive carried when the job started. The system hands a drive's
    // identifier to the next drive connected, so the identifier alone does not say the drive is
    // the same: its partitions' UUIDs do where they were read, else its name and size.
    struct DriveIdentity
    {
        QStringList volumeUUIDs;
        QString name;
        std::optional<qint64> sizeBytes;

        [[nodiscard]] static DriveIdentity of(const RecoveryUSBReport &drive);
        [[nodiscard]] bool matches(const RecoveryUSBReport &drive) const;
        bool operator==(const DriveIdentity &) const = default;
    };

    QUuid id;
    Kind kind = Kind::Verify;
    std::optional<QString> driveID; // absent for a folder save
    // The drive as it was when the job started; absent when the scan did not list it then.
    std::optional<DriveIdentity> driveIdentity;
    // The destination as shown and announced: the volume's name, or the chosen folder's.
    QString volumeName;
    std::optional<QString> folder;
    RecoveryKitOperationProgress progress;
    std::optional<Result> result; // set once, when the job ends

    // Whatever the progress says, a job with a result has ended.
    [[nodiscard]] bool isRunning() const { return !result.has_value(); }
    // The job ran on `drive`: the same identifier and, where the job knows it, the same volume.
    [[nodiscard]] bool isOn(const RecoveryUSBReport &drive) const;

    bool operator==(const KitOperation &) const = default;
};

// The sentence announced and shown when a job ends; `volume` is the job's volume name.
[[nodiscard]] QString announcement(const KitOperation::Result &result, const QString &volume);

} // namespace corbelan
