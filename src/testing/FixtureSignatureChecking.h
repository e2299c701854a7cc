#pragma once

#include "media/PackageSignatureChecking.h"

#include <QStringList>

#include <mutex>

namespace corbelan {

// Answers every package with one fixed report and remembers which files and teams it was asked
// about. Safe to call from any thread.
class FixtureSignatureChecking final : public PackageSignatureChecking
{
public:
    explicit FixtureSignatureChecking(PackageSignatureReport report);

    // A passing Developer ID Installer signature of `team`, notarized.
    [[nodiscard]] static PackageSignatureReport signedBy(const QString &team);

    [[nodiscard]] PackageSignatureReport check(const QString &packagePath, const QString &team) const override;

    [[nodiscard]] QStringList checkedPaths() const;
    [[nodiscard]] QStringList checkedTeams() const;

private:
    PackageSignatureReport m_report;
    mutable std::mutex m_mutex;
    mutable QStringList m_paths;
    mutable QStringList m_teams;
};

} // namespace corbelan
