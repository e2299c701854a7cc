#pragma once

#include "foundation/Error.h"

#include <QString>

#include <optional>

namespace corbelan {

// A failed or stopped kit copy. `code` is a POSIX error number of this system (compare it with
// the errno names, never with numbers: ECANCELED differs between systems); `path` is where the
// failure happened, when known; `cancelled` is true only when the progress callback asked to stop.
class KitCopyError final : public Error
{
public:
    KitCopyError(int code, std::optional<QString> path, bool cancelled);

    // The value thrown after the person stopped the copy: ECANCELED, no path.
    [[nodiscard]] static KitCopyError cancelledByPerson();

    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }
    [[nodiscard]] bool cancelled() const { return m_cancelled; }

    bool operator==(const KitCopyError &other) const
    {
        return m_code == other.m_code && m_path == other.m_path && m_cancelled == other.m_cancelled;
    }

private:
    int m_code = 0;
    std::optional<QString> m_path;
    bool m_cancelled = false;
};

} // namespace corbelan
