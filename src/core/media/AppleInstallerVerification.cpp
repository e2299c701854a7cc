/*
 * Checks installer apps at two depths. The quick test looks at version, size, path, the bundled
 * createinstallmedia and the signature; the full one has hdiutil verify and mount the app's
 * SharedSupport.dmg, then compares the metadata inside with the requested version and build.
 * verifyDownload drives the full check candidate by candidate, from the caller's quick test
 * through the mount to payloadMetadata, until one matches or a condition ends the walk. A match
 * goes into a process-wide table under a mutex, and cachedVersion answers from it while size and
 * image date are unchanged.
 */
#include "media/AppleInstallerVerification.h"

#include "foundation/PropertyList.h"
#include "foundation/TextValidation.h"
#include "media/AppleInstallerUSBCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

// One remembered match. verifyDownload stores the installer's sizeBytes as the size, so
// cachedVersion has to be given that same measure; the date is that of SharedSupport.dmg, in UTC.
struct VerifiedInstaller
{
    qint64 size = 0;
    QDateTime modificationDate;
    QString version;
};

// The key is the app path exactly as passed in, so two spellings of one path are two records. Hold
// the mutex for every access to the map.
struct VerifiedInstallers
{
    std::mutex mutex;
    QHash<QString, VerifiedInstaller> byPath;
};

// A function-local static is built once on first use, even with several threads calling. The
// reference comes back unlocked; the caller takes the mutex.
VerifiedInstallers &verifiedInstallers()
{
    static VerifiedInstallers records;
    return records;
}

const QString kCreateInstallMedia = QStringLiteral("/Contents/Resources/createinstallmedia");
const QString kSharedSupportImage = QStringLiteral("/Contents/SharedSupport/SharedSupport.dmg");
// Relative to the mount point and without a leading slash, unlike the two bundle paths above.
const QString kMetadataFile =
    QStringLiteral("com_apple_MobileAsset_MacSoftwareUpdate/com_apple_MobileAsset_MacSoftwareUpdate.xml");

// Asks for one byte more than the limit, which tells a file of exactly the limit (accepted) from a
// longer one (refused) without reading the rest. The error check keeps a read that broke off from
// passing as a short file.
std::optional<QByteArray> readSmallFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// What one attach gave: whether it worked, whether the detach worked, and the metadata read
// while the image was mounted.
struct MountReading
{
    bool attached = false;
    bool detached = false;
    std::optional<AppleInstallerVerification::PayloadMetadata> metadata;
};

// Expects mountPoint to exist as an empty folder and tries to remove it at the end. The metadata
// stays empty when the read is skipped by a cancel, the file is missing or too large, or its
// content is refused.
MountReading readMountedImage(const QString &image, const QString &mountPoint, const ToolRunning &runner,
                              const ToolRunning &cleanupRunner,
                              const AppleInstallerVerification::CancelQuery &isCancelled)
{
    MountReading reading;
    const CommandResult attach =
        runner.run(AppleInstallerVerification::kDiskImageTool,
                   {QStringLiteral("attach"), QStringLiteral("-readonly"), QStringLiteral("-nobrowse"),
                    QStringLiteral("-plist"), QStringLiteral("-mountpoint"), mountPoint, image},
                   AppleInstallerVerification::kAttachTimeout);
    reading.attached = attach.succeeded();
    if (reading.attached && !isCancelled()) {
        if (const auto bytes = readSmallFile(mountPoint + QLatin1Char('/') + kMetadataFile,
                                             AppleInstallerVerification::kLargestMetadataBytes))
            reading.metadata = AppleInstallerVerification::payloadMetadata(*bytes);
    }
    // Whatever attach answered, something may be mounted there.
    const CommandResult detach =
        cleanupRunner.run(AppleInstallerVerification::kDiskImageTool, {QStringLiteral("detach"), mountPoint},
                          AppleInstallerVerification::kDetachTimeout);
    // The rmdir that follows removes only an empty folder, so a mount that is still there keeps
    // its folder and content.
    reading.detached = detach.succeeded();
    ::rmdir(QFile::encodeName(mountPoint).constData());
    return reading;
}

} // namespace

bool AppleInstallerVerification::executableFileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The cheap tests come first, and the path pattern is matched before the file and signature tests
// run. The first installer in list order that passes is returned.
std::optional<LocalInstaller> AppleInstallerVerification::verified(const QString &version,
                                                                   const QList<LocalInstaller> &installers,
                                                                   const PathTest &trusted, const PathTest &fileExists)
{
    for (const LocalInstaller &installer : installers) {
        // An unknown size is refused, and the limit itself is too small: 1,000,000,000 bytes fail,
        // 1,000,000,001 pass.
        if (installer.version != version || !installer.sizeBytes || *installer.sizeBytes <= kSmallestInstallerBytes)
            continue;
        if (!matchesWhole(AppleInstallerUSBCommand::installerAppPattern(), installer.path)
            || !fileExists(installer.path + kCreateInstallMedia) || !trusted(installer.path))
            continue;
        return installer;
    }
    return std::nullopt;
}

AppleInstallerVerification::InstallerTest AppleInstallerVerification::defaultValidation(
    const CodeSignatureChecking &signatures)
{
    return [&signatures](const LocalInstaller &installer) {
        const PathTest trusted = [&signatures](const QString &path) {
            return AppleInstallerUSBCommand::appleSignatureValid(path, signatures);
        };
        // An installer without a version is refused whatever value_or supplies, because an absent
        // optional differs from every string.
        return verified(installer.version.value_or(QString()), {installer}, trusted).has_value();
    };
}

std::variant<LocalInstaller, ToolFailure> AppleInstallerVerification::verifyDownload(
    const AppleFullInstaller &requested, const QList<LocalInstaller> &installers, const ToolRunning &runner,
    const ToolRunning &cleanupRunner, const CancelQuery &isCancelled, const InstallerTest &validate,
    const QString &temporaryFolder)
{
    const ToolFailure stopped{kStoppedSentence};
    // Keeps the reason of the latest candidate that got past validate. Candidates skipped for
    // their major version or by validate leave it alone, so this first sentence survives only when
    // none got that far.
    QString lastFailure = kNotFoundSentence;
    const std::optional<double> requestedMajor = majorVersionOf(requested.version);
    for (const LocalInstaller &installer : installers) {
        // Only a coarse filter: the scanned version is not compared in full with the requested one
        // here; the metadata in the image decides.
        if (installer.major() != requestedMajor)
            continue;
        if (isCancelled())
            return stopped;
        if (!validate(installer))
            continue;

        const QString image = installer.path + kSharedSupportImage;
        const CommandResult check = runner.run(kDiskImageTool, {QStringLiteral("verify"), image}, kVerifyTimeout);
        // Asked before the result is looked at, so a check cut short by a cancel is reported as
        // stopped and not as a bad image.
        if (isCancelled())
            return stopped;
        if (!check.succeeded()) {
            lastFailure = kImageFailedSentence;
            continue;
        }

        const QString mountPoint =
            QDir(temporaryFolder)
                .filePath(kMountFolderPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        // mkdir fails if anything already has that name, so the image is mounted in a folder made
        // just now, open to the owner only. A failure ends the walk instead of moving on to the
        // next candidate.
        if (::mkdir(QFile::encodeName(mountPoint).constData(), 0700) != 0)
            return ToolFailure{kFolderFailedSentence};
        const MountReading reading = readMountedImage(image, mountPoint, runner, cleanupRunner, isCancelled);
        if (isCancelled())
            return stopped;
        // Tested before the detach result: when nothing was mounted, a failing detach is expected
        // and must not end the walk.
        if (!reading.attached) {
            lastFailure = kAttachFailedSentence;
            continue;
        }
        // Another installer is not tried while an image may still be mounted.
        if (!reading.detached)
            return ToolFailure{QStringLiteral("Installer verification couldn't close its read-only image at ")
                               + mountPoint
                               + QStringLiteral(". No success was confirmed. Quit Tessary and eject that verification "
                                                "image before retrying.")};
        // Both values have to match; the right version with another build counts as a mismatch.
        if (reading.metadata && reading.metadata->version == requested.version
            && reading.metadata->build == requested.build) {
            // Remembering is optional: without a size or a readable image date nothing is
            // recorded, and the match is still returned.
            if (installer.sizeBytes) {
                if (const auto modified = sharedSupportModificationDate(installer.path))
                    recordVerifiedVersion(installer.path, *installer.sizeBytes, *modified, reading.metadata->version);
            }
            // The version returned is the one read from the image, not the scanned one.
            return LocalInstaller{installer.path, installer.name, reading.metadata->version, installer.sizeBytes};
        }
        lastFailure = QStringLiteral("The installer payload does not match requested macOS ") + requested.version
                      + QStringLiteral(" (") + requested.build
                      + QStringLiteral("). No download success was confirmed. Check the installer in Applications.");
    }
    return ToolFailure{lastFailure};
}

// All or nothing: three assets with the same version and build give that pair, one deviating or
// malformed asset gives nothing, and so does an empty list.
std::optional<AppleInstallerVerification::PayloadMetadata> AppleInstallerVerification::payloadMetadata(
    const QByteArray &bytes)
{
    const std::optional<QVariantMap> root = parsePropertyListDictionary(bytes);
    if (!root)
        return std::nullopt;
    const QVariant assets = root->value(QStringLiteral("Assets"));
    // The exact type is tested because QVariant's conversions would quietly turn another type into
    // an empty list, or below, a number into a string.
    if (assets.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    std::optional<PayloadMetadata> first;
    for (const QVariant &asset : assets.toList()) {
        if (asset.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariantMap entry = asset.toMap();
        const QVariant version = entry.value(QStringLiteral("OSVersion"));
        const QVariant build = entry.value(QStringLiteral("Build"));
        if (version.typeId() != QMetaType::QString || build.typeId() != QMetaType::QString)
            return std::nullopt;
        const PayloadMetadata metadata{version.toString(), build.toString()};
        if (!first)
            first = metadata;
        else if (metadata != *first)
            return std::nullopt;
    }
    return first;
}

std::optional<QDateTime> AppleInstallerVerification::sharedSupportModificationDate(const QString &appPath)
{
    const QFileInfo image(appPath + QStringLiteral("/Contents/SharedSupport/SharedSupport.dmg"));
    if (!image.exists())
        return std::nullopt;
    const QDateTime modified = image.lastModified().toUTC();
    if (!modified.isValid())
        return std::nullopt;
    return modified;
}

// Every mismatch is a plain miss. An outdated record stays in the table until
// recordVerifiedVersion replaces it.
std::optional<QString> AppleInstallerVerification::cachedVersion(const QString &path, std::optional<qint64> size)
{
    if (!size)
        return std::nullopt;
    // The file system is read before taking the lock so that no caller waits on another's disk.
    const auto modified = sharedSupportModificationDate(path);
    if (!modified)
        return std::nullopt;
    auto &records = verifiedInstallers();
    const std::lock_guard lock(records.mutex);
    const auto found = records.byPath.constFind(path);
    if (found == records.byPath.constEnd() || found->size != *size || found->modificationDate != *modified)
        return std::nullopt;
    return found->version;
}

void AppleInstallerVerification::recordVerifiedVersion(const QString &path, qint64 size,
                                                       const QDateTime &modificationDate, const QString &version)
{
    auto &records = verifiedInstallers();
    const std::lock_guard lock(records.mutex);
    records.byPath.insert(path, {size, modificationDate.toUTC(), version});
}

} // namespace corbelan
