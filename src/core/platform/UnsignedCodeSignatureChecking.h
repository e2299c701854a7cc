#pragma once

#include "platform/CodeSignatureChecking.h"

namespace corbelan {

// For systems without the platform's code signatures (Linux): no bundle carries a Developer ID
// signature, so every build is a development build, nothing counts as Apple's own code and no
// program names who signed it.
class UnsignedCodeSignatureChecking final : public CodeSignatureChecking
{
public:
    [[nodiscard]] std::optional<DeveloperIDSignature> developerIDSignature(const QString &bundlePath) const override;
    [[nodiscard]] bool satisfiesAppleAnchor(const QString &path) const override;
    [[nodiscard]] std::optional<QString> signingCertificateSubject(const QString &path) const override;
};

} // namespace corbelan
