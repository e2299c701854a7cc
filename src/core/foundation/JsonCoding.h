#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// A document that does not have the form a record requires. The message names the key path,
// for example "plan.targets[2].build".
class JsonDecodeError : public Error
{
public:
    JsonDecodeError(const QString &path, const QString &problem);

    [[nodiscard]] const QString &path() const noexcept { return m_path; }

private:
    QString m_path;
};

// A record that JSON cannot carry, such as a measurement that is not a finite number. The message
// names the key.
class JsonEncodeError : public Error
{
public:
    JsonEncodeError(const QString &key, const QString &problem);
};

// Reads one JSON object for a record's decoder. Required fields throw JsonDecodeError when
// missing, null or of the wrong type; optional fields give nullopt when missing or null and
// throw when present with the wrong type. Keys the record does not ask for are ignored.
class JsonReader final
{
public:
    explicit JsonReader(QJsonObject object, QString path = {});

    [[nodiscard]] const QJsonObject &object() const { return m_object; }
    [[nodiscard]] QString pathOf(const QString &key) const;
    [[nodiscard]] bool has(const QString &key) const;

    [[nodiscard]] QString string(const QString &key) const;
    [[nodiscard]] std::optional<QString> optionalString(const QString &key) const;
    [[nodiscard]] bool boolean(const QString &key) const;
    [[nodiscard]] std::optional<bool> optionalBoolean(const QString &key) const;
    [[nodiscard]] double number(const QString &key) const;
    [[nodiscard]] std::optional<double> optionalNumber(const QString &key) const;
    // Whole numbers only: 3.5 or a number beyond the 64-bit range fails.
    [[nodiscard]] qint64 integer(const QString &key) const;
    [[nodiscard]] std::optional<qint64> optionalInteger(const QString &key) const;
    // ISO 8601 internet date-time text in any offset, returned in UTC to the whole second.
    [[nodiscard]] QDateTime date(const QString &key) const;
    [[nodiscard]] std::optional<QDateTime> optionalDate(const QString &key) const;
    // The same, keeping milliseconds: for records whose JSON form writes them (vitals samples).
    [[nodiscard]] QDateTime preciseDate(const QString &key) const;
    [[nodiscard]] QStringList stringList(const QString &key) const;
    [[nodiscard]] std::optional<QStringList> optionalStringList(const QString &key) const;
    [[nodiscard]] QJsonArray array(const QString &key) const;
    [[nodiscard]] JsonReader nested(const QString &key) const;
    [[nodiscard]] std::optional<JsonReader> optionalNested(const QString &key) const;

    template <typename E> [[nodiscard]] E enumeration(const QString &key, const EnumTable<E> &table) const
    {
        const QString raw = string(key);
        if (const auto value = table.fromRaw(raw))
            return *value;
        throw JsonDecodeError(pathOf(key), QStringLiteral("unknown value \"%1\"").arg(raw));
    }

    template <typename E>
    [[nodiscard]] std::optional<E> optionalEnumeration(const QString &key, const EnumTable<E> &table) const
    {
        if (!has(key))
            return std::nullopt;
        return enumeration(key, table);
    }

    // Decodes every element of a required array of objects with `decode(const JsonReader &)`.
    template <typename Decode>
    [[nodiscard]] auto list(const QString &key, Decode decode) const
        -> QList<decltype(decode(std::declval<const JsonReader &>()))>
    {
        return listOf(array(key), pathOf(key), decode);
    }

    template <typename Decode>
    [[nodiscard]] auto optionalList(const QString &key, Decode decode) const
        -> std::optional<QList<decltype(decode(std::declval<const JsonReader &>()))>>
    {
        if (!has(key))
            return std::nullopt;
        return list(key, decode);
    }

    template <typename Decode>
    [[nodiscard]] static auto listOf(const QJsonArray &array, const QString &path, Decode decode)
        -> QList<decltype(decode(std::declval<const JsonReader &>()))>
    {
        QList<decltype(decode(std::declval<const JsonReader &>()))> result;
        result.reserve(array.size());
        for (qsizetype index = 0; index < array.size(); ++index) {
            const QString elementPath = QStringLiteral("%1[%2]").arg(path).arg(index);
            if (!array.at(index).isObject())
                throw JsonDecodeError(elementPath, QStringLiteral("expected an object"));
            result.append(decode(JsonReader(array.at(index).toObject(), elementPath)));
        }
        return result;
    }

private:
    [[nodiscard]] QJsonValue required(const QString &key, QJsonValue::Type type, const char *typeName) const;
    [[nodiscard]] std::optional<QJsonValue> optional(const QString &key, QJsonValue::Type type,
                                                     const char *typeName) const;

    QJsonObject m_object;
    QString m_path;
};

// Builds one JSON object for a record's encoder: optional fields are left out when absent and
// lists are always written.
class JsonWriter final
{
public:
    JsonWriter &set(const QString &key, const QJsonValue &value);
    JsonWriter &set(const QString &key, const QString &value);
    JsonWriter &set(const QString &key, const char *value) = delete;
    JsonWriter &set(const QString &key, bool value);
    JsonWriter &set(const QString &key, double value);
    JsonWriter &set(const QString &key, int value);
    JsonWriter &set(const QString &key, qint64 value);
    JsonWriter &set(const QString &key, const QDateTime &value);
    JsonWriter &set(const QString &key, const QStringList &value);
    JsonWriter &set(const QString &key, const QJsonObject &value);
    JsonWriter &set(const QString &key, const QJsonArray &value);

    // For numbers that come from measurements: NaN and infinities throw JsonEncodeError instead of
    // being written as null.
    JsonWriter &setFinite(const QString &key, double value);
    JsonWriter &setOptionalFinite(const QString &key, const std::optional<double> &value);

    template <typename T> JsonWriter &setOptional(const QString &key, const std::optional<T> &value)
    {
        if (value)
            set(key, *value);
        return *this;
    }

    template <typename E> JsonWriter &setEnum(const QString &key, E value, const EnumTable<E> &table)
    {
        return set(key, table.toRaw(value));
    }

    template <typename E>
    JsonWriter &setOptionalEnum(const QString &key, const std::optional<E> &value, const EnumTable<E> &table)
    {
        if (value)
            set(key, table.toRaw(*value));
        return *this;
    }

    // Writes `items` as an array of `encode(item)` values; an empty list is written as [].
    template <typename T, typename Encode> JsonWriter &setList(const QString &key, const QList<T> &items, Encode encode)
    {
        QJsonArray array;
        for (const T &item : items)
            array.append(encode(item));
        return set(key, array);
    }

    [[nodiscard]] QJsonObject object() const { return m_object; }

private:
    QJsonObject m_object;
};

// Parses `bytes` as one JSON object; anything else throws JsonDecodeError naming `what`.
[[nodiscard]] QJsonObject parseJsonObject(const QByteArray &bytes, const QString &what);
[[nodiscard]] QByteArray toCompactJson(const QJsonObject &object);

} // namespace corbelan
