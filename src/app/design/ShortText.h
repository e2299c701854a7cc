#pragma once

#include <QString>

namespace corbelan {

// A text shown in a line that cannot break it (an identifier has no spaces): at most `maximum`
// characters, the last of them an ellipsis when the text was cut. A cut never falls inside a
// character made of two UTF-16 units.
[[nodiscard]] QString shortText(const QString &text, qsizetype maximum);

// The longest identifier-like text shown whole in titles and banners.
inline constexpr qsizetype kShownIdentifierLength = 60;

} // namespace corbelan
