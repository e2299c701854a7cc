#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace corbelan {

// The accepted-text check for text taken from tools and other outside sources: trimmed, non-empty,
// at most maxCharacters user-perceived characters, no control (Cc) or format (Cf) characters,
// and matching `pattern` as a whole.
[[nodiscard]] std::optional<QString> acceptedText(const std::optional<QString> &text, const QRegularExpression &pattern,
                                                  int maxCharacters = 200);

// Builds a pattern that must match the whole subject. Qt's `$` also matches before a final
// newline, so callers never rely on `^...$` alone.
[[nodiscard]] QRegularExpression wholeTextPattern(const QString &pattern);

// True when `text` matches `pattern` as a whole (the pattern need not be anchored).
[[nodiscard]] bool matchesWhole(const QRegularExpression &pattern, const QString &text);

// Number of extended grapheme clusters.
[[nodiscard]] qsizetype userPerceivedLength(const QString &text);

// True when some code point is in general category Cc or Cf.
[[nodiscard]] bool containsControlOrFormat(const QString &text);

// Trims white space and line breaks at both ends.
[[nodiscard]] QString trimmed(const QString &text);
// Trims the characters for which `isBlank` holds at both ends.
[[nodiscard]] QString trimmed(const QString &text, bool (*isBlank)(QChar));

} // namespace corbelan
