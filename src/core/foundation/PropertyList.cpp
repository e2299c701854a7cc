#include "foundation/PropertyList.h"

#include "foundation/PropertyListLimits.h"
#include "foundation/XmlPropertyList.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace corbelan {
namespace {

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

// Walked with libplist's iterator: an array parsed from a binary list keeps its items in a linked
// list, and fetching item i by its index walks that list from the start each time.
QVariant NodeReader::arrayToVariant(plist_t node, int depth)
{
    QVariantList list;
    list.reserve(plist_array_get_size(node));
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(node, &iterator);
    if (!iterator)
        return list;
    while (!m_refused) {
        plist_t item = nullptr;
        plist_array_next_item(node, iterator, &item);
        if (!item)
            break;
        list.append(toVariant(item, depth + 1));
    }
    std::free(iterator);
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
    const qint64 milliseconds = (kPropertyListReferenceDate + seconds) * 1000 + microseconds / 1000;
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
    if (!node)
        return {};
    // Refused before parsing already; kept so no path here can recurse without bound.
    if (depth > PropertyListLimits::kMaximumDepth) {
        m_refused = true;
        return {};
    }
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

// The object table of a binary property list, vetted so that every offset it hands out lies
// inside the object data.
class BinaryTable final
{
public:
    static std::optional<BinaryTable> from(const QByteArray &bytes)
    {
        constexpr qsizetype kHeaderBytes = 8;
        constexpr qsizetype kTrailerBytes = 32;
        if (bytes.size() < kHeaderBytes + kTrailerBytes)
            return std::nullopt;
        BinaryTable table;
        table.m_data = reinterpret_cast<const uchar *>(bytes.constData());
        table.m_end = static_cast<quint64>(bytes.size() - kTrailerBytes);
        const uchar *trailer = table.m_data + table.m_end;
        table.m_offsetWidth = trailer[6];
        table.m_referenceWidth = trailer[7];
        table.m_count = bigEndian(trailer + 8, 8);
        table.m_top = bigEndian(trailer + 16, 8);
        table.m_tableOffset = bigEndian(trailer + 24, 8);
        if (table.m_offsetWidth < 1 || table.m_offsetWidth > 8 || table.m_referenceWidth < 1
            || table.m_referenceWidth > 8 || table.m_tableOffset > table.m_end
            || table.m_count > (table.m_end - table.m_tableOffset) / static_cast<quint64>(table.m_offsetWidth)
            || table.m_top >= table.m_count)
            return std::nullopt;
        for (quint64 index = 0; index < table.m_count; ++index) {
            if (table.offset(index) >= table.m_end)
                return std::nullopt;
        }
        return table;
    }

    [[nodiscard]] quint64 count() const { return m_count; }
    [[nodiscard]] quint64 top() const { return m_top; }
    [[nodiscard]] quint64 offset(quint64 index) const
    {
        return bigEndian(m_data + m_tableOffset + index * static_cast<quint64>(m_offsetWidth), m_offsetWidth);
    }

    // The length of the object at `offset` and where its contents start; nothing when the length
    // does not fit in the data. The length is the low nibble of the marker, or, when that is 0xF,
    // an integer object that follows (marker 0x1n, then 2^n bytes).
    [[nodiscard]] std::optional<std::pair<quint64, quint64>> lengthAt(quint64 offset) const
    {
        quint64 count = m_data[offset] & 0x0F;
        quint64 start = offset + 1;
        if (count == 0x0F) {
            if (start >= m_end || (m_data[start] >> 4) != 0x1 || (m_data[start] & 0x0F) > 3)
                return std::nullopt;
            const int width = 1 << (m_data[start] & 0x0F);
            if (m_end - start - 1 < static_cast<quint64>(width))
                return std::nullopt;
            count = bigEndian(m_data + start + 1, width);
            start += 1 + static_cast<quint64>(width);
        }
        return std::pair{count, start};
    }

    [[nodiscard]] int kind(quint64 offset) const { return m_data[offset] >> 4; }
    [[nodiscard]] const uchar *at(quint64 offset) const { return m_data + offset; }
    [[nodiscard]] quint64 end() const { return m_end; }

    // The objects an array, set or dictionary at `index` refers to (a dictionary's keys and
    // values alike); empty for any other object, nothing when the references do not hold together.
    [[nodiscard]] std::optional<std::vector<quint64>> children(quint64 index) const
    {
        const quint64 at = offset(index);
        const int objectKind = kind(at);
        if (objectKind != 0xA && objectKind != 0xC && objectKind != 0xD)
            return std::vector<quint64>();
        const auto length = lengthAt(at);
        if (!length)
            return std::nullopt;
        const quint64 references = objectKind == 0xD ? 2 * length->first : length->first;
        if (length->first > m_end || references > (m_end - length->second) / static_cast<quint64>(m_referenceWidth))
            return std::nullopt;
        std::vector<quint64> result;
        result.reserve(static_cast<size_t>(references));
        for (quint64 reference = 0; reference < references; ++reference) {
            const quint64 child = bigEndian(
                m_data + length->second + reference * static_cast<quint64>(m_referenceWidth), m_referenceWidth);
            if (child >= m_count)
                return std::nullopt;
            result.push_back(child);
        }
        return result;
    }

private:
    const uchar *m_data = nullptr;
    quint64 m_end = 0;
    int m_offsetWidth = 0;
    int m_referenceWidth = 0;
    quint64 m_count = 0;
    quint64 m_top = 0;
    quint64 m_tableOffset = 0;
};

// Checks that no ASCII or UTF-16 string object (values and dictionary keys alike) holds a NUL.
bool binaryStringsAreNulFree(const BinaryTable &table)
{
    for (quint64 index = 0; index < table.count(); ++index) {
        const quint64 offset = table.offset(index);
        const int kind = table.kind(offset);
        if (kind != 0x5 && kind != 0x6)
            continue;
        const auto length = table.lengthAt(offset);
        if (!length)
            return false;
        const auto [count, start] = *length;
        const quint64 unitBytes = kind == 0x5 ? 1 : 2;
        if (count > (table.end() - start) / unitBytes)
            return false;
        const uchar *text = table.at(start);
        for (quint64 unit = 0; unit < count; ++unit) {
            if (unitBytes == 1 ? text[unit] == 0 : (text[2 * unit] == 0 && text[2 * unit + 1] == 0))
                return false;
        }
    }
    return true;
}

// The characters of a string object or the bytes of a data object at `index`, 0 for any other
// object; nothing when they do not fit in the data.
std::optional<quint64> binaryTextBytes(const BinaryTable &table, quint64 index)
{
    const quint64 offset = table.offset(index);
    const int kind = table.kind(offset);
    if (kind != 0x4 && kind != 0x5 && kind != 0x6)
        return quint64{0};
    const auto length = table.lengthAt(offset);
    const quint64 unitBytes = kind == 0x6 ? 2 : 1;
    if (!length || length->first > (table.end() - length->second) / unitBytes)
        return std::nullopt;
    return length->first;
}

// Whether the tree below the top object nests no deeper than the limit, without a cycle, and
// unfolds into no more nodes and text than `limits` allow: libplist copies an object each time it
// is referred to, so a few kilobytes of shared arrays and strings would otherwise unfold into
// gigabytes. Walked with a stack of its own, each object measured once, so neither the depth nor
// shared objects cost more than one visit per reference.
bool binaryTreeIsBounded(const BinaryTable &table, const PropertyListLimits &limits)
{
    constexpr int kUnknown = -1;
    constexpr int kOnPath = -2;
    struct Measure
    {
        int height = kUnknown;
        quint64 nodes = 0;
        quint64 textBytes = 0;
    };
    struct Frame
    {
        quint64 index;
        std::vector<quint64> children;
        Measure measure;
        size_t next = 0;
    };
    const auto withinLimits = [&](const Measure &measure) {
        return measure.nodes <= limits.nodes && measure.textBytes <= limits.textBytes;
    };
    // Adds a child's measure to its parent's; false once the parent unfolds too far. Every
    // measure kept is within the limits, so the sums cannot overflow.
    const auto include = [&](Measure &parent, const Measure &child) {
        parent.height = std::max(parent.height, child.height + 1);
        parent.nodes += child.nodes;
        parent.textBytes += child.textBytes;
        return withinLimits(parent);
    };
    std::vector<Measure> measures(static_cast<size_t>(table.count()));
    std::vector<Frame> path;
    const auto enter = [&](quint64 index) {
        std::optional<std::vector<quint64>> children = table.children(index);
        const std::optional<quint64> textBytes = binaryTextBytes(table, index);
        if (!children || !textBytes)
            return false;
        measures[static_cast<size_t>(index)].height = kOnPath;
        path.push_back(Frame{index, std::move(*children), Measure{0, 1, *textBytes}});
        return path.size() <= static_cast<size_t>(PropertyListLimits::kMaximumDepth) + 1
               && withinLimits(path.back().measure);
    };
    if (!enter(table.top()))
        return false;
    while (!path.empty()) {
        Frame &frame = path.back();
        if (frame.next == frame.children.size()) {
            const Measure measure = frame.measure;
            measures[static_cast<size_t>(frame.index)] = measure;
            path.pop_back();
            if (!path.empty() && !include(path.back().measure, measure))
                return false;
            continue;
        }
        const quint64 child = frame.children[frame.next++];
        const Measure &known = measures[static_cast<size_t>(child)];
        if (known.height == kOnPath)
            return false;
        if (known.height == kUnknown) {
            if (!enter(child))
                return false;
            continue;
        }
        if (!include(frame.measure, known))
            return false;
    }
    return measures[static_cast<size_t>(table.top())].height <= PropertyListLimits::kMaximumDepth;
}

} // namespace

std::optional<QVariant> parsePropertyList(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    const PropertyListLimits limits = PropertyListLimits::forInput(bytes.size());
    const auto length = static_cast<uint32_t>(bytes.size());
    if (!plist_is_binary(bytes.constData(), length))
        return readXmlPropertyList(bytes, limits);
    // A table that does not hold together is refused, since what libplist would make of it
    // cannot be vetted.
    const std::optional<BinaryTable> table = BinaryTable::from(bytes);
    if (!table || !binaryStringsAreNulFree(*table) || !binaryTreeIsBounded(*table, limits))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), length, &root);
    if (!root)
        return std::nullopt;
    const PlistPtr owner(root);
    QVariant value = NodeReader().read(root, 0);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

std::optional<QVariantMap> parsePropertyListDictionary(const QByteArray &bytes)
{
    const std::optional<QVariant> parsed = parsePropertyList(bytes);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return parsed->toMap();
}

std::optional<QList<QVariantMap>> propertyDictionaryList(const QVariantMap &dictionary, const QString &key)
{
    return dictionaryList(dictionary.value(key));
}

std::optional<QStringList> propertyTextList(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList result;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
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
