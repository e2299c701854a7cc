/*
 * Provides the plain file-system reads and the package check that a USB scan falls back on.
 * Failures become answers: a path that cannot be examined counts as absent or has no size, and a
 * package check that reaches no verdict is Unknown.
 */
#include "kit/KitScanDefaults.h"

#include "kit/RecoveryKitInspector.h"
#include "media/DownloadPolicy.h"
#include "media/PackageVerifier.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PkgutilSignatureChecker.h"
#include "process/ProcessToolRunner.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace corbelan::KitScanDefaults {

bool exists(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

std::optional<QStringList> names(const QString &folder)
{
    return RecoveryKitInspector::directoryEntries(folder);
}

std::optional<qint64> fileSize(const QString &path)
{
    struct stat info
    {
    };
    // lstat looks at the item itself, so a link to a package has no size here although exists()
    // accepts it.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<qint64>(info.st_size);
}

USBEvidence verifyPackage(const QString &path, const PatcherDownloadOffer &offer)
{
    // The offer is judged before the package is examined, since the comparison values come from
    // it.
    if (!DownloadPolicy::official().isOfficialAsset(offer))
        return USBEvidence::Unknown;
    const ProcessToolRunner runner;
    const PkgutilSignatureChecker signatures(runner);
    const PackageVerification verification =
        PackageVerifier::verify(path, offer, signatures, QDateTime::currentDateTimeUtc());
    if (verification.isVerified())
        return USBEvidence::Found;
    using Check = PackageVerification::Check;
    // One failed check outweighs one that could not be made: a wrong SHA-256 gives Missing even
    // when the signature was never checked.
    if (verification.size == Check::Failed || verification.sha256 == Check::Failed
        || verification.signature == Check::Failed)
        return USBEvidence::Missing;
    return USBEvidence::Unknown;
}

std::optional<OfflineKitIntegrity> verifyKit(const QString &)
{
    return std::nullopt;
}

} // namespace corbelan::KitScanDefaults
