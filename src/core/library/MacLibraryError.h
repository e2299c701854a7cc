#pragma once

#include "foundation/Error.h"

namespace corbelan {

// A failure of the saved-Mac library, the maintenance journal or the field-guide writer; what()
// is the sentence shown to the person.
class MacLibraryError final : public Error
{
public:
    enum class Kind { InvalidEntry, Full, Corrupt, Unavailable };

    explicit MacLibraryError(Kind kind);

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] static QString description(Kind kind);

private:
    Kind m_kind;
};

} // namespace corbelan
