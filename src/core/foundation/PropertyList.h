#pragma once

#include <QByteArray>
#include <QVariant>

#include <optional>

namespace corbelan {

// Reads an XML or binary property list into Qt values: dictionaries become QVariantMap, arrays
// QVariantList, strings QString, integers qint64 (quint64 for unsigned values above its range), reals double,
// Booleans bool, dates QDateTime in UTC and data QByteArray. Anything that is not a property
// list gives nullopt.
[[nodiscard]] std::optional<QVariant> parsePropertyList(const QByteArray &bytes);
// A parsed array of dictionaries; nullopt when `value` is not an array or any element is not a
// dictionary.
[[nodiscard]] std::optional<QList<QVariantMap>> dictionaryList(const QVariant &value);

} // namespace corbelan
