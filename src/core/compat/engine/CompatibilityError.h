#pragma once

#include "foundation/Error.h"

namespace corbelan {

// What went wrong while loading the knowledge package or asking the engine. The message is the
// sentence the screens show.
class CompatibilityError final : public Error
{
public:
    enum class Kind {
        // A resource of the package is missing or unreadable.
        Unavailable,
        // The manifest, the digest or the knowledge version does not check out.
        InvalidKnowledge,
        // The script cannot be evaluated, a call throws, or a value cannot be passed or read back.
        EvaluationFailed,
    };

    explicit CompatibilityError(Kind kind);

    [[nodiscard]] static CompatibilityError unavailable() { return CompatibilityError(Kind::Unavailable); }
    [[nodiscard]] static CompatibilityError invalidKnowledge() { return CompatibilityError(Kind::InvalidKnowledge); }
    [[nodiscard]] static CompatibilityError evaluationFailed() { return CompatibilityError(Kind::EvaluationFailed); }

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }

    bool operator==(const CompatibilityError &other) const noexcept { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

} // namespace corbelan
