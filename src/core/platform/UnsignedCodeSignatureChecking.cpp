#include "platform/UnsignedCodeSignatureChecking.h"

namespace corbelan {

std::optional<DeveloperIDSignature> UnsignedCodeSignatureChecking::developerIDSignature(
    const QString & /*bundlePath*/) const
{
    return std::nullopt;
}

} // namespace corbelan
