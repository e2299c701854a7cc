#include "foundation/JsonCoding.h"

#include "foundation/IsoDate.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace corbelan {

JsonDecodeError::JsonDecodeError(const QString &path, const QString &problem)
    : Error(path.isEmpty() ? QStringLiteral("The data could not be read: %1.").arg(problem)
                           : QStringLiteral("The data could not be read: %1 at \"%2\".").arg(problem, path))
    , m_path(path)
{
}

JsonEncodeError::JsonEncodeError(const QString &key, const QString &problem)
    : Error(QStringLiteral("The data could not be written: %1 at \"%2\".").arg(problem, key))
{
}

JsonReader::JsonReader(QJsonObject object, QString path)
    : m_object(std::move(object))
    , m_path(std::move(path))
{
}

QString JsonReader::pathOf(const QString &key) const
{
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}

bool JsonReader::has(const QString &key) const
{
    const auto it = m_object.constFind(key);
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

QJsonValue JsonReader::required(const QString &key, QJsonValue::Type type, const char *typeName) const
{
    if (!has(key))
        throw JsonDecodeError(pathOf(key), QStringLiteral("missing value"));
    const QJsonValue value = m_object.value(key);
    if (value.type() != type)
        throw JsonDecodeError(pathOf(key), QStringLiteral("expected %1").arg(QString::fromLatin1(typeName)));
    return value;
}

std::optional<QJsonValue> JsonReader::optional(const QString &key, QJsonValue::Type type, const char *typeName) const
{
    if (!has(key))
        return std::nullopt;
    return required(key, type, typeName);
}

QString JsonReader::string(const QString &key) const
{
    return required(key, QJsonValue::String, "a string").toString();
}

std::optional<QString> JsonReader::optionalString(const QString &key) const
{
    if (const auto value = optional(key, QJsonValue::String, "a string"))
        return value->toString();
    return std::nullopt;
}

bool JsonReader::boolean(const QString &key) const
{
    return required(key, QJsonValue::Bool, "a Boolean").toBool();
}

std::optional<bool> JsonReader::optionalBoolean(const QString &key) const
{
    if (const auto value = optional(key, QJsonValue::Bool, "a Boolean"))
        return value->toBool();
    return std::nullopt;
}

double JsonReader::number(const QString &key) const
{
    return required(key, QJsonValue::Double, "a number").toDouble();
}

std::optional<double> JsonReader::optionalNumber(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return number(key);
}

qint64 JsonReader::integer(const QString &key) const
{
    const QJsonValue value = required(key, QJsonValue::Double, "an integer");
    // toInteger() answers only for whole values that fit; the sentinel check covers the rest.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(sentinel);
    if (whole == sentinel && value.toDouble() != static_cast<double>(sentinel))
        throw JsonDecodeError(pathOf(key), QStringLiteral("expected an integer"));
    return whole;
}

std::optional<qint64> JsonReader::optionalInteger(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return integer(key);
}

QDateTime JsonReader::date(const QString &key) const
{
    const QString text = string(key);
    // JSON forms hold whole seconds, so a fraction read here could never be written back: it is
    // dropped, and a record reads the same from its own JSON form as from the input.
    if (const auto parsed = parseIsoDate(text))
        return parsed->addMSecs(-parsed->time().msec());
    throw JsonDecodeError(pathOf(key), QStringLiteral("expected an ISO 8601 date"));
}

QDateTime JsonReader::preciseDate(const QString &key) const
{
    if (const auto parsed = parseIsoDate(string(key)))
        return *parsed;
    throw JsonDecodeError(pathOf(key), QStringLiteral("expected an ISO 8601 date"));
}

std::optional<QDateTime> JsonReader::optionalDate(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return date(key);
}

QStringList JsonReader::stringList(const QString &key) const
{
    const QJsonArray items = array(key);
    QStringList result;
    result.reserve(items.size());
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (!items.at(index).isString())
            throw JsonDecodeError(QStringLiteral("%1[%2]").arg(pathOf(key)).arg(index),
                                  QStringLiteral("expected a string"));
        result.append(items.at(index).toString());
    }
    return result;
}

std::optional<QStringList> JsonReader::optionalStringList(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return stringList(key);
}

QJsonArray JsonReader::array(const QString &key) const
{
    return required(key, QJsonValue::Array, "an array").toArray();
}

JsonReader JsonReader::nested(const QString &key) const
{
    return JsonReader(required(key, QJsonValue::Object, "an object").toObject(), pathOf(key));
}

std::optional<JsonReader> JsonReader::optionalNested(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return nested(key);
}

JsonWriter &JsonWriter::set(const QString &key, const QJsonValue &value)
{
    m_object.insert(key, value);
    return *this;
}

JsonWriter &JsonWriter::set(const QString &key, const QString &value)
{
    return set(key, QJsonValue(value));
}

JsonWriter &JsonWriter::set(const QString &key, bool value)
{
    return set(key, QJsonValue(value));
}

JsonWriter &JsonWriter::set(const QString &key, double value)
{
    // JSON has no NaN or infinity; QJsonValue would silently write null.
    Q_ASSERT_X(std::isfinite(value), "JsonWriter::set", "non-finite number");
    return set(key, QJsonValue(value));
}

JsonWriter &JsonWriter::setFinite(const QString &key, double value)
{
    if (!std::isfinite(value))
        throw JsonEncodeError(key, QStringLiteral("the number is not finite"));
    return set(key, QJsonValue(value));
}

JsonWriter &JsonWriter::setOptionalFinite(const QString &key, const std::optional<double> &value)
{
    if (value)
        setFinite(key, *value);
    return *this;
}

JsonWriter &JsonWriter::set(const QString &key, int value)
{
    return set(key, QJsonValue(value));
}

JsonWriter &JsonWriter::set(const QString &key, qint64 value)
{
    return set(key, QJsonValue(value));
}

JsonWriter &JsonWriter::set(const QString &key, const QDateTime &value)
{
    return set(key, QJsonValue(formatIsoDate(value)));
}

JsonWriter &JsonWriter::set(const QString &key, const QStringList &value)
{
    return set(key, QJsonValue(QJsonArray::fromStringList(value)));
}

JsonWriter &JsonWriter::set(const QString &key, const QJsonObject &value)
{
    return set(key, QJsonValue(value));
}

JsonWriter &JsonWriter::set(const QString &key, const QJsonArray &value)
{
    return set(key, QJsonValue(value));
}

QJsonObject parseJsonObject(const QByteArray &bytes, const QString &what)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonDecodeError(what, error.errorString());
    if (!document.isObject())
        throw JsonDecodeError(what, QStringLiteral("expected an object"));
    return document.object();
}

QByteArray toCompactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace corbelan
