#pragma once

#include "media/PackageVerification.h"

#include <QString>

#include <optional>

namespace corbelan {

// What an installer-signature check of one package found.
struct PackageSignatureReport
{
    PackageVerification::Check signature = PackageVerification::Check::Unavailable;
    PackageVerification::Check notarization = PackageVerification::Check::Unavailable;
    std::optional<QString> signer;

    bool operator==(const PackageSignatureReport &) const = default;
};

// Checks that a package file carries a Developer ID Installer signature of `team`. May block;
// never call it on the main thread.
class PackageSignatureChecking
{
public:
    virtual ~PackageSignatureChecking() = default;

    [[nodiscard]] virtual PackageSignatureReport check(const QString &packagePath, const QString &team) const = 0;
};

} // namespace corbelan
