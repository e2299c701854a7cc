/*
 * Gives one stored report whatever is checked, and logs the request. check() appends path and team
 * under one lock, so entry i of both lists belongs to the same call.
 */
#include "testing/FixtureSignatureChecking.h"

namespace corbelan {

FixtureSignatureChecking::FixtureSignatureChecking(PackageSignatureReport report)
    : m_report(std::move(report))
{
}

PackageSignatureReport FixtureSignatureChecking::signedBy(const QString &team)
{
    // Both checks pass; the team ABCDE gives the text "Developer ID Installer: Fixture Maker
    // (ABCDE)".
    return {PackageVerification::Check::Passed, PackageVerification::Check::Passed,
            QStringLiteral("Developer ID Installer: Fixture Maker (%1)").arg(team)};
}

PackageSignatureReport FixtureSignatureChecking::check(const QString &packagePath, const QString &team) const
{
    std::lock_guard lock(m_mutex);
    m_paths.append(packagePath);
    m_teams.append(team);
    return m_report;
}

QStringList FixtureSignatureChecking::checkedPaths() const
{
    std::lock_guard lock(m_mutex);
    return m_paths;
}

QStringList FixtureSignatureChecking::checkedTeams() const
{
    std::lock_guard lock(m_mutex);
    return m_teams;
}

} // namespace corbelan
