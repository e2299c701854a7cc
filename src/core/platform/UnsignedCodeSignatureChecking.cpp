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

} // namespace corbelan
