#pragma once

#include "health/SlowVitals.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace corbelan {

class PowerAssertions;

// The processes that keep this computer or its display awake, read from the power-management
// assertions. Stateless.
namespace SleepAssertions {

// nullopt when the assertions cannot be read: an unreadable list must not claim that nothing
// keeps the computer awake.
[[nodiscard]] std::optional<QList<SleepBlocker>> current(const PowerAssertions &assertions);
// Selection, cleaning, de-duplication and sorting (system blockers first, then by name).
[[nodiscard]] QList<SleepBlocker> parse(const QHash<qint32, QList<QVariantMap>> &byProcess);
// The trimmed reason, at most 80 characters; empty when it names a web address or a file path.
[[nodiscard]] QString reason(const std::optional<QString> &text);

} // namespace SleepAssertions
} // namespace corbelan
