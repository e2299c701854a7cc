#pragma once

#include "platform/CodeSignatureChecking.h"

namespace corbelan {

// For systems without the platform's code signatures (Linux): no bundle carries a Developer ID
// signature, so every build is a development build.
class UnsignedCodeSignatureChecking final : public CodeSignatureChecking
{
public:
    [[nodiscard]] std::optional<DeveloperIDSignature> developerIDSignature(const QString &bundlePath) const override;
};

} // namespace corbelan
