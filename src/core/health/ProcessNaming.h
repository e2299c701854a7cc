#pragma once

#include <QString>

namespace corbelan::ProcessNaming {

// The display form of a process name: the last part of a path, without control or format
// characters, trimmed, at most 64 characters; "Unnamed process" when nothing is left.
[[nodiscard]] QString clean(const QString &name);

} // namespace corbelan::ProcessNaming
