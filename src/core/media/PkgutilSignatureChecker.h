#pragma once

#include "media/PackageSignatureChecking.h"

namespace corbelan {

class ToolRunning;

// Reads Apple's "pkgutil --check-signature" report. Where pkgutil is missing (every system but
// macOS) the run fails and the signature is unavailable, so no package verifies there.
class PkgutilSignatureChecker final : public PackageSignatureChecking
{
public:
    // `runner` must outlive the checker.
    explicit PkgutilSignatureChecker(const ToolRunning &runner);

    [[nodiscard]] PackageSignatureReport check(const QString &packagePath, const QString &team) const override;

    // The report's meaning for `team`: only the first certificate line counts, and a pass needs a
    // Developer ID Installer certificate ending in "(team)", exit status 0 and Apple's status line.
    [[nodiscard]] static PackageSignatureReport interpret(const QString &report, qint32 status, const QString &team);

private:
    const ToolRunning &m_runner;
};

} // namespace corbelan
