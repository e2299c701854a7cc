#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace corbelan {

// Reads an XML or binary property list into Qt values: dictionaries become QVariantMap, arrays
// QVariantList, strings QString, integers qint64 (quint64 for unsigned values above its range), reals double,
// Booleans bool, dates QDateTime in UTC and data QByteArray. Anything that is not a property
// list gives nullopt, and so does one nested more than 64 arrays or dictionaries deep or one that
// would build more nodes or text than its size allows (PropertyListLimits): XML is read by a parser
// that stops at the limits, binary lists are measured before anything is built. Safe on a thread
// with a small stack, whatever the input.
[[nodiscard]] std::optional<QVariant> parsePropertyList(const QByteArray &bytes);
// The property list when it is a dictionary, as the tools' -plist answers are; nullopt otherwise.
[[nodiscard]] std::optional<QVariantMap> parsePropertyListDictionary(const QByteArray &bytes);
// A parsed array of dictionaries; nullopt when `value` is not an array or any element is not a
// dictionary.
[[nodiscard]] std::optional<QList<QVariantMap>> dictionaryList(const QVariant &value);
// The same for a dictionary's value at `key`.
[[nodiscard]] std::optional<QList<QVariantMap>> propertyDictionaryList(const QVariantMap &dictionary,
                                                                       const QString &key);
// A dictionary's value at `key` when it is an array of texts only; nullopt otherwise.
[[nodiscard]] std::optional<QStringList> propertyTextList(const QVariantMap &dictionary, const QString &key);
// A dictionary's value counts only when it has the expected kind: text for `propertyText`; for
// `propertyInteger` an integer, or a real that converts exactly, within the range of qint64.
[[nodiscard]] std::optional<QString> propertyText(const QVariantMap &dictionary, const QString &key);
[[nodiscard]] std::optional<qint64> propertyInteger(const QVariantMap &dictionary, const QString &key);

} // namespace corbelan
