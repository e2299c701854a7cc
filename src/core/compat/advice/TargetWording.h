#pragma once

#include <QString>

namespace corbelan {

// "macOS Sequoia" for a chosen target release; without one, the engine's own words for that
// ("No target") alone, which a "macOS" in front would turn into a release of that name.
[[nodiscard]] QString targetTitle(const QString &targetName, bool chosen);

} // namespace corbelan
