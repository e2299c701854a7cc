#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// Reads the Mac state out of a planner revision and words what changed between the revision
// saved answers were given for and the current one.
namespace ContextChange {

struct System
{
    std::optional<QString> osVersion;
    std::optional<QString> osBuild;
    QStringList graphics;

    bool operator==(const System &) const = default;
};

// The system part of a revision: a JSON array [osVersion, osBuild, graphics, ...] or a JSON
// object with a "system" object. Nothing for any other text.
[[nodiscard]] std::optional<System> system(const QString &revision);

// The sentence telling the user why restored answers need a look.
[[nodiscard]] QString notice(const QString &saved, const QString &current);

} // namespace ContextChange
} // namespace corbelan
