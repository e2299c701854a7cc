#pragma once

#include <QHash>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace corbelan {

// The power-management assertions each process holds, in the shape macOS gives them: per process
// identifier, a list of dictionaries with "AssertType", "AssertName" and "Process Name".
class PowerAssertions
{
public:
    static constexpr const char *kTypeKey = "AssertType";
    static constexpr const char *kNameKey = "AssertName";
    static constexpr const char *kProcessNameKey = "Process Name";

    virtual ~PowerAssertions() = default;

    // nullopt when the assertions cannot be read, as opposed to an empty map when none is held.
    [[nodiscard]] virtual std::optional<QHash<qint32, QList<QVariantMap>>> assertionsByProcess() const = 0;
};

} // namespace corbelan
