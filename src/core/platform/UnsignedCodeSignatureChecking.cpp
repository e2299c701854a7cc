#include "platform/UnsignedCodeSignatureChecking.h"

namespace corbelan {

std::optional<DeveloperIDSignature> UnsignedCodeSignatureChecking::developerIDSignature(
    const QString & /*bundlePath*/) const
{
    return std::nullopt;
}

bool UnsignedCodeSignatureChecking::satisfiesAppleAnchor(const QString & /*path*/) const
{
    return false;
}

std::optional<QString> UnsignedCodeSignatureChecking::signingCertificateSubject(const QString & /*path*/) const
{
    return std::nullopt;
}

} // namespace corbelan
