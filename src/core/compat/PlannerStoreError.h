#pragma once

#include "foundation/Error.h"

namespace corbelan {

// A context the store cannot name a file for, or saved answers outside the store's limits.
class PlannerStoreError final : public Error
{
public:
    enum class Kind { InvalidContext, InvalidState };

    explicit PlannerStoreError(Kind kind);

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] static QString description(Kind kind);

    bool operator==(const PlannerStoreError &other) const noexcept
    {
        return m_kind == other.m_kind;
    }

private:
    Kind m_kind;
};

} // namespace corbelan
