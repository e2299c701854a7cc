#include "FixtureCodeSignatureChecking.h"

namespace corbelan {

FixtureCodeSignatureChecking::FixtureCodeSignatureChecking(QHash<QString, DeveloperIDSignature> signatures_)
    : signatures(std::move(signatures_))
{
}

std::optional<DeveloperIDSignature> FixtureCodeSignatureChecking::developerIDSignature(const QString &bundlePath) const
{
    const auto found = signatures.constFind(bundlePath);
    if (found == signatures.constEnd())
        return std::nullopt;
    return *found;
}

bool FixtureCodeSignatureChecking::satisfiesAppleAnchor(const QString &path) const
{
    return appleSigned.contains(path);
}

std::optional<QString> FixtureCodeSignatureChecking::signingCertificateSubject(const QString &path) const
{
    const auto found = subjects.constFind(path);
    if (found == subjects.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace corbelan
