#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corbelan {

// The macOS versions that verifying a fetched Apple installer established, remembered for the
// rest of this run of the program. A record is keyed by the installer app's path and is trusted
// only while the app's shared-support disk image keeps the size and modification date it had
// when it was verified. Records live in memory only; all access goes through one process-wide
// lock, so any thread may call these.
class AppleInstallerVerification final
{
public:
    AppleInstallerVerification() = delete;

    // The version recorded for the app at `path`, when `size` is given and equals the recorded
    // size and the disk image's current modification date equals the recorded one. Never fails.
    [[nodiscard]] static std::optional<QString> cachedVersion(const QString &path, std::optional<qint64> size);

    // Remembers `version` for the app at `path`, replacing any earlier record for that path.
    // `size` and `modificationDate` describe the disk image as it was when it was verified
    // (read the date with sharedSupportModificationDate before verifying).
    static void recordVerifiedVersion(const QString &path, qint64 size, const QDateTime &modificationDate,
                                      const QString &version);

    // The modification date of "Contents/SharedSupport/SharedSupport.dmg" inside the app at
    // `appPath`; nothing when it cannot be read.
    [[nodiscard]] static std::optional<QDateTime> sharedSupportModificationDate(const QString &appPath);
};

} // namespace corbelan
