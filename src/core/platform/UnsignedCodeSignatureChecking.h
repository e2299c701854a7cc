#pragma once

#include "platform/CodeSignatureChecking.h"

namespace corbelan {

// For systems without the platform's code signatures (Linux): no bundle carries a Developer ID
// signature, so every build is a development build and
// nothing counts as Apple's own code.
class UnsignedCodeSignatureChecking final : public CodeSignatureChecking
{
public:
    [[nodiscard]] std::optional<DeveloperIDSignature> developerIDSignature(const QString &bundlePath) const override;
    [[nodiscard]] bool satisfiesAppleAnchor(const QString &path) const override;
};

} // namespace corbelan
