#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace corbelan {

// Small text rules shared by the readers that take tool output apart line by line.

// Decodes tool output as UTF-8, each invalid sequence becoming U+FFFD.
[[nodiscard]] QString decodedToolOutput(const QByteArray &output);

// Splits at every line break (LF, CR, CR LF, VT, FF, NEL, LS, PS), drops empty lines and returns
// at most the first `maximumLines`; the rest of the text is not looked at.
[[nodiscard]] QStringList nonEmptyLines(const QString &text, qsizetype maximumLines);

// Removes white space other than line breaks from both ends.
[[nodiscard]] QString trimmedSpacesAndTabs(const QString &text);

// A decimal whole number: an optional sign, then ASCII digits only, no spaces. Nothing when the
// text is anything else or lies outside the signed 64-bit range.
[[nodiscard]] std::optional<qint64> decimalWholeNumber(const QString &text);

// The first `count` user-perceived characters of `text`.
[[nodiscard]] QString leadingCharacters(const QString &text, qsizetype count);

// True when `text` holds one of `words` (Latin-1) as they are written; lower-case the text first
// to match regardless of case.
[[nodiscard]] bool containsAny(const QString &text, std::initializer_list<const char *> words);

} // namespace corbelan
