#pragma once

#include "foundation/Error.h"

#include <QHashFunctions>

namespace corbelan {

// A phone plan that could not be made: the engine gave no document, or the document is empty,
// too large, or aimed at a destination that is not a file. Nothing saved is touched.
class PlanExportError final : public Error
{
public:
    enum class Kind { InvalidDocument };

    explicit PlanExportError(Kind kind);

    [[nodiscard]] static PlanExportError invalidDocument() { return PlanExportError(Kind::InvalidDocument); }

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }

    bool operator==(const PlanExportError &other) const noexcept { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

inline size_t qHash(const PlanExportError &error, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(error.kind()), seed);
}

} // namespace corbelan
