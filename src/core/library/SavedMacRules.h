#pragma once

#include <QString>

namespace corbelan {

struct SavedMac;

// The rules a saved Mac and a maintenance check-in share.
namespace SavedMacRules {

// At most this many UTF-8 bytes in a saved Mac's label.
inline constexpr qsizetype kMaximumLabelBytes = 80;

// Three to fifty letters, digits and commas: "Mac", "MacBookPro11,1".
[[nodiscard]] bool isModelIdentifier(const QString &text);
// One or two digits, then up to two parts of one to three digits: "13", "10.15.7".
[[nodiscard]] bool isMacOSVersion(const QString &text);
// A trimmed, non-empty label of at most 80 UTF-8 bytes without control or format characters.
[[nodiscard]] bool isLabel(const QString &text);

// `text` made into a label: trimmed, without control or format characters, and cut at a
// character boundary with "…" when it is longer than the label's limit; "Mac" when nothing is
// left.
[[nodiscard]] QString fittedLabel(const QString &text);

// Whether the library may hold `mac`: a valid label, model identifier and macOS version, a
// finite target from 10 to 99, and a save time after the start of 1970 (UTC).
[[nodiscard]] bool validate(const SavedMac &mac);

} // namespace SavedMacRules
} // namespace corbelan
