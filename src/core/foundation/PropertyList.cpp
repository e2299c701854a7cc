#include "foundation/PropertyList.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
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

// libplist 2.2 asserts, and so aborts the process, when a string or key it hands out holds a NUL
// byte. Strings are read with their length and refused; keys have no length-aware accessor, so a
// document that could give one a NUL is refused before libplist parses it (below).
class NodeReader final
{
public:
    // Invalid when the node or anything inside it is refused.
    QVariant read(plist_t node, int depth)
    {
        QVariant value = toVariant(node, depth);
        return m_refused ? QVariant() : value;
    }

private:
    QVariant toVariant(plist_t node, int depth);
    QVariant dictionaryToVariant(plist_t node, int depth);
    QVariant arrayToVariant(plist_t node, int depth);
    QVariant stringToVariant(plist_t node);

    bool m_refused = false;
};

QVariant NodeReader::dictionaryToVariant(plist_t node, int depth)
{
    QVariantMap map;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    if (!iterator)
        return map;
    while (!m_refused) {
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

QVariant NodeReader::arrayToVariant(plist_t node, int depth)
{
    QVariantList list;
    const uint32_t count = plist_array_get_size(node);
    list.reserve(count);
    for (uint32_t index = 0; index < count && !m_refused; ++index)
        list.append(toVariant(plist_array_get_item(node, index), depth + 1));
    return list;
}

QVariant NodeReader::stringToVariant(plist_t node)
{
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    if (!text)
        return QString();
    if (length > static_cast<uint64_t>(std::numeric_limits<qsizetype>::max())
        || std::memchr(text, '\0', static_cast<size_t>(length))) {
        m_refused = true;
        return {};
    }
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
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

QVariant NodeReader::toVariant(plist_t node, int depth)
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

// Big-endian unsigned integer of `width` (1 to 8) bytes.
quint64 bigEndian(const uchar *bytes, int width)
{
    quint64 value = 0;
    for (int index = 0; index < width; ++index)
        value = (value << 8) | bytes[index];
    return value;
}

// Walks the object table of a binary property list and checks that no ASCII or UTF-16 string
// object (values and dictionary keys alike) holds a NUL. A table that does not hold together is
// refused too, since what libplist would make of it cannot be vetted.
bool binaryStringsAreNulFree(const QByteArray &bytes)
{
    constexpr qsizetype kHeaderBytes = 8;
    constexpr qsizetype kTrailerBytes = 32;
    if (bytes.size() < kHeaderBytes + kTrailerBytes)
        return false;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const auto end = static_cast<quint64>(bytes.size() - kTrailerBytes);
    const uchar *trailer = data + end;
    const int offsetWidth = trailer[6];
    const quint64 objectCount = bigEndian(trailer + 8, 8);
    const quint64 tableOffset = bigEndian(trailer + 24, 8);
    if (offsetWidth < 1 || offsetWidth > 8 || tableOffset > end
        || objectCount > (end - tableOffset) / static_cast<quint64>(offsetWidth))
        return false;
    for (quint64 index = 0; index < objectCount; ++index) {
        const quint64 offset = bigEndian(data + tableOffset + index * static_cast<quint64>(offsetWidth), offsetWidth);
        if (offset >= end)
            return false;
        const int kind = data[offset] >> 4;
        if (kind != 0x5 && kind != 0x6)
            continue;
        quint64 count = data[offset] & 0x0F;
        quint64 start = offset + 1;
        if (count == 0x0F) {
            // The length follows as an integer object: marker 0x1n, then 2^n bytes.
            if (start >= end || (data[start] >> 4) != 0x1 || (data[start] & 0x0F) > 3)
                return false;
            const int width = 1 << (data[start] & 0x0F);
            if (end - start - 1 < static_cast<quint64>(width))
                return false;
            count = bigEndian(data + start + 1, width);
            start += 1 + static_cast<quint64>(width);
        }
        const quint64 unitBytes = kind == 0x5 ? 1 : 2;
        if (count > (end - start) / unitBytes)
            return false;
        const uchar *text = data + start;
        for (quint64 unit = 0; unit < count; ++unit) {
            if (unitBytes == 1 ? text[unit] == 0 : (text[2 * unit] == 0 && text[2 * unit + 1] == 0))
                return false;
        }
    }
    return true;
}

} // namespace

std::optional<QVariant> parsePropertyList(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(bytes.size());
    if (plist_is_binary(bytes.constData(), length)) {
        if (!binaryStringsAreNulFree(bytes))
            return std::nullopt;
        plist_from_bin(bytes.constData(), length, &root);
    } else {
        // NUL is not allowed anywhere in an XML document; in a key it would reach libplist's assert.
        if (bytes.contains('\0'))
            return std::nullopt;
        plist_from_xml(bytes.constData(), length, &root);
    }
    if (!root)
        return std::nullopt;
    const PlistPtr owner(root);
    QVariant value = NodeReader().read(root, 0);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

std::optional<QList<QVariantMap>> dictionaryList(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<QVariantMap> maps;
    for (const QVariant &item : value.toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        maps.append(item.toMap());
    }
    return maps;
}

std::optional<QString> propertyText(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> propertyInteger(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong:
        if (value.toULongLong() > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(value.toULongLong());
    case QMetaType::Double: {
        const double real = value.toDouble();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (!std::isfinite(real) || real < -9.2233720368547758e18 || real >= 9.2233720368547758e18)
            return std::nullopt;
        return static_cast<qint64>(real);
    }
    default:
        return std::nullopt;
    }
}

} // namespace corbelan
