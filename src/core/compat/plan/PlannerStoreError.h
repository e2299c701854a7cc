#pragma once

#include "foundation/Error.h"

#include <QHashFunctions>

namespace corbelan {

// A context the store cannot name a file for, or saved answers outside the store's limits.
class PlannerStoreError final : public Error
{
public:
    enum class Kind { InvalidContext, InvalidState };

    explicit PlannerStoreError(Kind kind);

    [[nodiscard]] static PlannerStoreError invalidContext() { return PlannerStoreError(Kind::InvalidContext); }
    [[nodiscard]] static PlannerStoreError invalidState() { return PlannerStoreError(Kind::InvalidState); }

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] static QString description(Kind kind);

    bool operator==(const PlannerStoreError &other) const noexcept { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

inline size_t qHash(const PlannerStoreError &error, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(error.kind()), seed);
}

} // namespace corbelan
