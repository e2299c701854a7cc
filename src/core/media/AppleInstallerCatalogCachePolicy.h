#pragma once

#include <QDateTime>

#include <optional>

namespace corbelan {

// When Apple's installer list may be asked for again.
class AppleInstallerCatalogCachePolicy final
{
public:
    AppleInstallerCatalogCachePolicy() = delete;

    // Asked by the user: unless the last attempt is under 5 s old. Automatic: not within 30 s of
    // the last attempt, nor within 600 s of the last success.
    [[nodiscard]] static bool shouldRefresh(const QDateTime &now, const std::optional<QDateTime> &success,
                                            const std::optional<QDateTime> &attempt, bool manual);
};

} // namespace corbelan
