#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// One macOS release of the catalog, identified by its major version.
struct Release
{
    // 10.13, 10.14, 10.15, then 11, 12 …; compared numerically.
    double major = 0;
    // The marketing name without the word "macOS".
    QString name;

    bool operator==(const Release &) const = default;
};

// The first release whose major equals `major` numerically.
[[nodiscard]] std::optional<Release> findRelease(const QList<Release> &releases, double major);

} // namespace corbelan
