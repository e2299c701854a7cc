#pragma once

#include "media/AppleFullInstaller.h"
#include "media/LocalInstaller.h"
#include "process/ToolRunning.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace corbelan {

class CodeSignatureChecking;

// Decides whether a fetched Apple installer is really there and is what was asked for: an
// Apple-signed app in /Applications whose disk image passes hdiutil's check and whose MobileAsset
// metadata, read from the image mounted read-only in a private folder, names the requested
// version and build.
//
// The versions established this way are remembered for the rest of this run of the program. A record is keyed by the
// installer app's path and is trusted only while the app's shared-support disk image keeps the size and modification
// date it had when it was verified. Records live in memory only; all access goes through one process-wide lock, so any
// thread may call these.
class AppleInstallerVerification final
{
public:
    using PathTest = std::function<bool(const QString &)>;
    using InstallerTest = std::function<bool(const LocalInstaller &)>;
    using CancelQuery = std::function<bool()>;

    struct PayloadMetadata
    {
        QString version;
        QString build;

        bool operator==(const PayloadMetadata &) const = default;
    };

    static inline const QString kDiskImageTool = QStringLiteral("/usr/bin/hdiutil");
    static inline const QString kMountFolderPrefix = QStringLiteral("tessary-verify-");
    static constexpr qint64 kSmallestInstallerBytes = 1'000'000'000;
    static constexpr double kVerifyTimeout = 300;
    static constexpr double kAttachTimeout = 60;
    static constexpr double kDetachTimeout = 30;
    // Apple's metadata file is a few kilobytes; a larger one is not read.
    static constexpr qint64 kLargestMetadataBytes = qint64(16) * 1024 * 1024;

    static inline const QString kNotFoundSentence = QStringLiteral(
        "Apple’s tool finished, but a complete Apple-signed installer was not found in Applications. Rescan or "
        "use the official installer options; no download success was confirmed.");
    static inline const QString kStoppedSentence =
        QStringLiteral("Installer verification was stopped. No download success was confirmed.");
    static inline const QString kImageFailedSentence =
        QStringLiteral("The installer disk image did not pass verification. No download success was confirmed. "
                       "Check Applications before retrying.");
    static inline const QString kFolderFailedSentence =
        QStringLiteral("Tessary couldn't prepare a read-only installer verification folder. Try again.");
    static inline const QString kAttachFailedSentence =
        QStringLiteral("The Apple installer payload couldn't be opened for verification. No installer was confirmed.");

    AppleInstallerVerification() = delete;

    // The first installer of `version`, over 1,000,000,000 bytes, at /Applications/Install
    // macOS <name>.app, holding createinstallmedia (`fileExists`) and trusted by `trusted`.
    [[nodiscard]] static std::optional<LocalInstaller> verified(const QString &version,
                                                                const QList<LocalInstaller> &installers,
                                                                const PathTest &trusted,
                                                                const PathTest &fileExists = executableFileExists);

    // The quick test applied to one installer on its own version, with Apple's signature as the
    // trust test: what verifyDownload runs on every installer it examines. `signatures` must
    // outlive the returned test.
    [[nodiscard]] static InstallerTest defaultValidation(const CodeSignatureChecking &signatures);

    // Walks `installers` (as scanned after the download) for the one that matches `requested`:
    // same major version, passes `validate`, `hdiutil verify` of its SharedSupport.dmg, then a
    // read-only attach in a new owner-only folder under `temporaryFolder`, whose MobileAsset
    // metadata must name the requested version and build. The image is always detached with
    // `cleanupRunner` and the folder removed. A success is remembered for cachedVersion.
    // Synchronous (up to 390 s of tool time per installer); run it off the main thread.
    [[nodiscard]] static std::variant<LocalInstaller, ToolFailure> verifyDownload(
        const AppleFullInstaller &requested, const QList<LocalInstaller> &installers, const ToolRunning &runner,
        const ToolRunning &cleanupRunner, const CancelQuery &isCancelled, const InstallerTest &validate,
        const QString &temporaryFolder);

    // Version and build of the first asset of a MobileAsset property list (XML or binary), when
    // every asset names the same ones.
    [[nodiscard]] static std::optional<PayloadMetadata> payloadMetadata(const QByteArray &bytes);

    [[nodiscard]] static bool executableFileExists(const QString &path);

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
