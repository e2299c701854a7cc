#include "foundation/PropertyList.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace corbelan {
namespace {

// Property-list dates count seconds from 2001-01-01T00:00:00Z.
constexpr qint64 kPlistEpochOffsetSeconds = 978307200;

struct PlistDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

QVariant toVariant(plist_t node, int depth);

QVariant dictionaryToVariant(plist_t node, int depth)
{
    QVariantMap map;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    if (!iterator)
        return map;
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &key, &value);
        if (!key)
            break;
        map.insert(QString::fromUtf8(key), toVariant(value, depth + 1));
        std::free(key);
    }
    std::free(iterator);
    return map;
}

QVariant arrayToVariant(plist_t node, int depth)
{
    QVariantList list;
    const uint32_t count = plist_array_get_size(node);
    list.reserve(count);
    for (uint32_t index = 0; index < count; ++index)
        list.append(toVariant(plist_array_get_item(node, index), depth + 1));
    return list;
}

QVariant stringToVariant(plist_t node)
{
    char *text = nullptr;
    plist_get_string_val(node, &text);
    const QString result = QString::fromUtf8(text);
    std::free(text);
    return result;
}

// libplist keeps every integer as a 64-bit pattern and remembers only internally whether it
// was written signed. Its XML writer tells: a signed value prints with its minus sign.
bool writtenAsNegative(plist_t node)
{
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    if (!xml)
        return false;
    const bool negative = QByteArray(xml, static_cast<qsizetype>(length)).contains("<integer>-");
    plist_to_xml_free(xml);
    return negative;
}

QVariant integerToVariant(plist_t node)
{
    uint64_t raw = 0;
    plist_get_uint_val(node, &raw);
    // Patterns above INT64_MAX are either negative values (written signed, the common case:
    // -1 and the like) or unsigned values of 2^63 and more.
    if (raw > static_cast<uint64_t>(std::numeric_limits<qint64>::max()) && !writtenAsNegative(node))
        return QVariant::fromValue<quint64>(raw);
    return QVariant::fromValue<qint64>(static_cast<qint64>(raw));
}

QVariant dateToVariant(plist_t node)
{
    int32_t seconds = 0;
    int32_t microseconds = 0;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    plist_get_date_val(node, &seconds, &microseconds);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    const qint64 milliseconds = (kPlistEpochOffsetSeconds + seconds) * 1000 + microseconds / 1000;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

QVariant dataToVariant(plist_t node)
{
    char *bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(node, &bytes, &length);
    QByteArray result(bytes, static_cast<qsizetype>(length));
    std::free(bytes);
    return result;
}

QVariant toVariant(plist_t node, int depth)
{
    // A hostile file could nest deeply enough to exhaust the stack.
    constexpr int kMaxDepth = 64;
    if (!node || depth > kMaxDepth)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        return dictionaryToVariant(node, depth);
    case PLIST_ARRAY:
        return arrayToVariant(node, depth);
    case PLIST_STRING:
    case PLIST_KEY:
        return stringToVariant(node);
    case PLIST_UINT:
        return integerToVariant(node);
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_DATE:
        return dateToVariant(node);
    case PLIST_DATA:
        return dataToVariant(node);
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant::fromValue<quint64>(value);
    }
    default:
        return {};
    }
}

} // namespace

std::optional<QVariant> parsePropertyList(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(bytes.size());
    if (plist_is_binary(bytes.constData(), length))
        plist_from_bin(bytes.constData(), length, &root);
    else
        plist_from_xml(bytes.constData(), length, &root);
    if (!root)
        return std::nullopt;
    const PlistPtr owner(root);
    QVariant value = toVariant(root, 0);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

} // namespace corbelan
