#pragma once

#include "platform/CodeSignatureChecking.h"

#include <QHash>

namespace corbelan {

// Answers from a table of signatures keyed by bundle path; any other path is unsigned.
class FixtureCodeSignatureChecking final : public CodeSignatureChecking
{
public:
    FixtureCodeSignatureChecking() = default;
    explicit FixtureCodeSignatureChecking(QHash<QString, DeveloperIDSignature> signatures);

    [[nodiscard]] std::optional<DeveloperIDSignature> developerIDSignature(const QString &bundlePath) const override;

    QHash<QString, DeveloperIDSignature> signatures;
};

} // namespace corbelan
