#pragma once

#include "media/AppleFullInstaller.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// The stateless rules around fetching Apple's full installer: the space a download needs, which
// versions may be asked for, the tool's arguments, the percent in its output and the wording of
// its failures.
class AppleInstallerFetchPolicy final
{
public:
    AppleInstallerFetchPolicy() = delete;

    // Twice the installer plus 2,000,000,000 bytes for Apple's temporary assembly files.
    [[nodiscard]] static qint64 requiredFreeBytes(qint64 installerSize);

    // The space an unprivileged user may fill on the volume holding `path` (f_bavail × f_frsize);
    // nothing when the volume cannot be read.
    [[nodiscard]] static std::optional<qint64> availableForDownload(const QString &path);

    // True only for a well-formed version ("15.1", "10.15.7") that some listed installer of a
    // positive size carries exactly.
    [[nodiscard]] static bool allowedVersion(const QString &version, const QList<AppleFullInstaller> &available);

    // The fetch arguments, or nothing when the version is not allowed.
    [[nodiscard]] static std::optional<QStringList> arguments(const QString &version,
                                                              const QList<AppleFullInstaller> &available);

    // The last percentage (0…100, truncated) in the last 2,000 characters of `text`.
    [[nodiscard]] static std::optional<int> percent(const QString &text);

    // The advice shown beside Apple's list.
    [[nodiscard]] static QString alternative();

    // One plain sentence for the tool's failing output.
    [[nodiscard]] static QString humanFailure(const QString &output);
};

} // namespace corbelan
