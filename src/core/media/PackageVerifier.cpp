#include "media/PackageVerifier.h"

#include "foundation/AtomicFile.h"
#include "foundation/Sha256.h"
#include "media/PackageSignatureChecking.h"
#include "media/PatcherDownloadOffer.h"

#include <sys/stat.h>

namespace corbelan {

using Check = PackageVerification::Check;

std::optional<QString> PackageVerifier::sha256(const QString &path)
{
    try {
        return sha256HexOfFile(path);
    } catch (const FileError &) {
        return std::nullopt;
    }
}

PackageVerification PackageVerifier::verify(const QString &packagePath, const PatcherDownloadOffer &offer,
                                            const PackageSignatureChecking &signatures, const QDateTime &now,
                                            const std::optional<QString> &streamedDigest)
{
    PackageVerification result;
    result.checkedAt = now;
    struct stat attributes
    {
    };
    if (::stat(packagePath.toLocal8Bit().constData(), &attributes) != 0 || !S_ISREG(attributes.st_mode))
        return result;
    if (static_cast<qint64>(attributes.st_size) != offer.size) {
        result.size = Check::Failed;
        result.sha256 = Check::Failed;
        return result;
    }
    result.size = Check::Passed;
    const std::optional<QString> digest = streamedDigest ? streamedDigest : sha256(packagePath);
    if (!digest)
        return result;
    result.actualSHA256 = digest->toLower();
    if (*result.actualSHA256 != offer.sha256.toLower()) {
        result.sha256 = Check::Failed;
        return result;
    }
    result.sha256 = Check::Passed;
    const PackageSignatureReport report = signatures.check(packagePath, offer.signerTeam);
    result.signature = report.signature;
    result.notarization = report.notarization;
    result.signer = report.signer;
    return result;
}

} // namespace corbelan
