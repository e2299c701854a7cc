#pragma once

#include "foundation/Error.h"
#include "kit/KitFolderReference.h"
#include "kit/OfflineKitIntegrity.h"
#include "kit/RecoveryKitFolderReport.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class VolumeIdentityReading;

// Why a kit folder was not remembered or not trusted again; `code()` is one of the three file-read
// codes callers tell apart.
class SavedRecoveryKitError : public Error
{
public:
    enum Code : int {
        InvalidFileName = 258, // not a kit folder, an empty plan key, or not an absolute path
        CorruptFile = 259,     // the checksum list cannot be hashed or changed since it was remembered
        NoSuchFile = 260,      // the folder is gone, not a plain folder, or on another volume
    };

    SavedRecoveryKitError(Code code, const QString &message)
        : Error(message)
        , m_code(code)
    {
    }

    [[nodiscard]] Code code() const noexcept { return m_code; }

private:
    Code m_code;
};

// Remembers, per plan key, the folder a recovery kit was saved to, in one small JSON file
// ("RecoveryKitLocations.json"), and finds that kit again only while its checksum list is the one
// that was remembered. Holds no state: every call reads the file afresh. No lock: call remember()
// from one thread; restore() only reads the file and may run on any thread.
class SavedRecoveryKitStore final
{
public:
    // A locations file of this size or larger is not read.
    static constexpr qint64 kMaximumFileBytes = qint64(2) * 1024 * 1024;

    // How a kit is checked. `Reuse` may answer a result the caller already holds for the folder as
    // it seems now; `Fresh` reads every listed file again, as before a kit is opened for use, since
    // a file can change without any sign in its size or times (through a shared mapping).
    enum class Check { Reuse, Fresh };
    // The checksum verification of a kit folder.
    using Verify = std::function<OfflineKitIntegrity(const QString &folder, Check check)>;

    // `volumes` must not be null; `mountTable` is a file in the form of /proc/self/mountinfo. An
    // empty `verify` hashes with OfflineKitIntegrityVerifier.
    SavedRecoveryKitStore(QString file, std::shared_ptr<const VolumeIdentityReading> volumes,
                          QString mountTable = QStringLiteral("/proc/self/mountinfo"), Verify verify = {});

    [[nodiscard]] const QString &file() const { return m_file; }

    // Records `folder` as the kit of `key`, replacing an earlier record of that key and keeping
    // the others. A locations file that exists but cannot be read is moved aside first, never
    // overwritten. Throws SavedRecoveryKitError, or FileError when the file cannot be written.
    void remember(const QString &folder, const QString &key) const;

    // The kit remembered for `key`, found again and verified; nothing when none is remembered (or
    // the locations file cannot be read). Throws SavedRecoveryKitError when the folder cannot be
    // found, its checksum list changed, or it is no longer a kit on the same volume. Reads every
    // listed file of the kit, so call it off the main thread.
    [[nodiscard]] std::optional<RecoveryKitFolderReport> restore(const QString &key, Check check = Check::Reuse) const;

    // The report of the kit folder at `folder` with its checksums verified; when `volume` is
    // given the folder must be on that volume.
    [[nodiscard]] RecoveryKitFolderReport validate(const QString &folder, const std::optional<QString> &volume,
                                                   Check check = Check::Reuse) const;

private:
    KitFolderLocator m_locator;
    QString m_file;
    Verify m_verify;
};

} // namespace corbelan
