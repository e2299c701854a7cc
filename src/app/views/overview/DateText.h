#pragma once

#include <QString>

namespace corbelan::DateText {

// A "yyyy-MM-dd" date of the knowledge package as a medium-style date of that day (UTC) in the
// user's locale, such as "May 13, 2024"; text that is not such a date comes back unchanged.
[[nodiscard]] QString medium(const QString &text);

} // namespace corbelan::DateText
