#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// One patcher release that the knowledge package has reviewed. `version` links it to a package
// offer and to the patcher project's own release list (exact text equality).
struct ReviewedPatcherRelease
{
    QString version;
    QString channel;
    QString publishedAt;
    // The majors of the macOS releases the review covers.
    std::optional<QList<double>> majorScope;
    std::optional<QString> reviewedAt;

    bool operator==(const ReviewedPatcherRelease &) const = default;
};

} // namespace corbelan
