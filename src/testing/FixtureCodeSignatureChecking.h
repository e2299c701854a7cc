#pragma once

#include "platform/CodeSignatureChecking.h"

#include <QHash>
#include <QSet>

namespace corbelan {

// Answers from a table of signatures keyed by bundle path and a set of Apple-signed paths; any
// other path is unsigned.
class FixtureCodeSignatureChecking final : public CodeSignatureChecking
{
public:
    FixtureCodeSignatureChecking() = default;
    explicit FixtureCodeSignatureChecking(QHash<QString, DeveloperIDSignature> signatures);

    [[nodiscard]] std::optional<DeveloperIDSignature> developerIDSignature(const QString &bundlePath) const override;
    [[nodiscard]] bool satisfiesAppleAnchor(const QString &path) const override;
    [[nodiscard]] std::optional<QString> signingCertificateSubject(const QString &path) const override;

    QHash<QString, DeveloperIDSignature> signatures;
    // Paths signed by Apple itself.
    QSet<QString> appleSigned;
    // Signing certificate subjects of code whose chain ends in Apple's root, keyed by path.
    QHash<QString, QString> subjects;
};

} // namespace corbelan
