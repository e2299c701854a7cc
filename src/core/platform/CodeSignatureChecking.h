#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace corbelan {

// A valid Developer ID signature of an application bundle.
struct DeveloperIDSignature
{
    // The signing team's identifier, read from the signature.
    QString team;
    // The bundle also satisfies the notarization requirement.
    bool notarized = false;

    bool operator==(const DeveloperIDSignature &) const = default;
};

// Static code-signature checks of an application bundle on disk.
class CodeSignatureChecking
{
public:
    virtual ~CodeSignatureChecking() = default;

    // The bundle's Developer ID signature when it checks out (all architectures, no network).
    // Nothing for a missing path, an unsigned or ad-hoc signed bundle, a signature that fails
    // validation, another kind of certificate or a missing team identifier. Any thread.
    [[nodiscard]] virtual std::optional<DeveloperIDSignature> developerIDSignature(const QString &bundlePath) const = 0;

    // True only when the code at `path` (an app or a single program) carries a valid signature
    // that satisfies the requirement "anchor apple": signed by Apple itself. False for anything
    // that cannot be checked. Any thread.
    [[nodiscard]] virtual bool satisfiesAppleAnchor(const QString &path) const = 0;

    // The subject summary of the certificate that signed the code at `path` (for example
    // "Developer ID Application: Example Ltd (AB12CD34EF)"), only when the signature is valid and
    // its chain ends in Apple's root authority ("anchor apple generic"). Nothing otherwise. Any thread.
    [[nodiscard]] virtual std::optional<QString> signingCertificateSubject(const QString &path) const = 0;
};

} // namespace corbelan
