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

std::unique_ptr<CodeSignatureChecking> makeSystemCodeSignatureChecking()
{
    // A macOS build gets the Security framework's static code checks here.
    return std::make_unique<UnsignedCodeSignatureChecking>();
}

} // namespace corbelan
