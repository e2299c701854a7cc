/*
 * Reads values by four-character key through an SMCTransport and converts them to doubles. A read
 * takes two steps: info() asks for the key's size and type and caches them, then read() fetches
 * that many bytes and decode() interprets them by type. A failed call or an unsupported type ends
 * in nullopt, which keyCount() turns into 0.
 */
#include "health/SMCReader.h"

#include "platform/SMCTransport.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace corbelan {
namespace {

constexpr quint32 kMaximumKeySize = 32;

// Needs two bytes, which decode() checks first. The quint8 casts keep a byte above 7f from being
// sign-extended into the other one.
qint16 signedBigEndian(const QByteArray &bytes)
{
    return qint16(quint16(quint8(bytes.at(0)) << 8 | quint8(bytes.at(1))));
}

quint16 unsignedBigEndian16(const QByteArray &bytes)
{
    return quint16(quint8(bytes.at(0)) << 8 | quint8(bytes.at(1)));
}

} // namespace

SMCReader::SMCReader(std::unique_ptr<SMCTransport> transport)
    : m_transport(std::move(transport))
{
}

// SMCTransport is a complete type here, as deleting it through the unique_ptr requires.
SMCReader::~SMCReader() = default;

std::unique_ptr<SMCReader> SMCReader::open(const SMCController &controller)
{
    std::unique_ptr<SMCTransport> transport = controller.open();
    if (!transport)
        return nullptr;
    return std::make_unique<SMCReader>(std::move(transport));
}

// The first byte ends up highest: "#KEY" gives 0x234B4559. Bytes after the fourth are ignored, and
// a shorter name is not padded.
quint32 SMCReader::code(const QString &name)
{
    const QByteArray bytes = name.toUtf8().left(4);
    quint32 value = 0;
    for (const char byte : bytes)
        value = (value << 8) + quint8(byte);
    return value;
}

// Reverses code() for four ASCII characters; one byte above 7f makes the whole result empty.
QString SMCReader::string(quint32 code)
{
    QString result;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = quint8(code >> shift);
        if (byte > 0x7f)
            return {};
        result.append(QChar(byte));
    }
    return result;
}

std::optional<double> SMCReader::decode(const QString &type, const QByteArray &bytes)
{
    struct Signed
    {
        const char *type;
        double divisor;
    };
    // The divisor scales the fixed-point integer: for "sp78" the bytes 19 80 are 6528, and 6528 /
    // 256 = 25.5; FF 80 gives -0.5.
    static constexpr Signed kSigned[] = {{"sp78", 256}, {"sp87", 128}, {"sp96", 64}, {"sp5a", 1024}};
    for (const Signed &entry : kSigned) {
        if (type == QLatin1String(entry.type))
            return bytes.size() < 2 ? std::nullopt : std::optional<double>(signedBigEndian(bytes) / entry.divisor);
    }
    if (type == QLatin1String("fpe2") || type == QLatin1String("fp88") || type == QLatin1String("ui16")) {
        if (bytes.size() < 2)
            return std::nullopt;
        // For "fpe2" the bytes 12 C0 are 4800, and 4800 / 4 = 1200.
        const double divisor = type == QLatin1String("fpe2") ? 4 : type == QLatin1String("fp88") ? 256 : 1;
        return unsignedBigEndian16(bytes) / divisor;
    }
    // The trailing space belongs to the type, as string() gives four characters.
    if (type == QLatin1String("ui8 "))
        return bytes.isEmpty() ? std::nullopt : std::optional<double>(quint8(bytes.at(0)));
    if (type == QLatin1String("ui32")) {
        if (bytes.size() < 4)
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | quint8(bytes.at(i));
        return double(value);
    }
    if (type == QLatin1String("flt ")) {
        if (bytes.size() < 4)
            return std::nullopt;
        // Unlike the integers, this is least significant byte first: 00 00 C0 3F becomes
        // 0x3FC00000, which is 1.5. Infinity and NaN count as no value.
        quint32 raw = 0;
        for (int i = 3; i >= 0; --i)
            raw = raw << 8 | quint8(bytes.at(i));
        float value = 0;
        std::memcpy(&value, &raw, sizeof value);
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<SMCReader::KeyInfo> SMCReader::info(const QString &key)
{
    const quint32 keyCode = code(key);
    if (const auto cached = m_infoCache.constFind(keyCode); cached != m_infoCache.cend())
        return *cached;
    SMCParam input;
    input.setWord(SMCParam::kKeyOffset, keyCode);
    input.bytes[SMCParam::kCommandOffset] = SMCParam::kKeyInfo;
    const std::optional<SMCParam> output = m_transport->call(input);
    // Failures are not cached, so the next request for the key asks again.
    if (!output || output->result() != 0)
        return std::nullopt;
    const quint32 size = output->dataSize();
    // read() copies this many bytes out of the answer, so the size is limited before it is cached.
    if (size == 0 || size > kMaximumKeySize)
        return std::nullopt;
    const KeyInfo keyInfo{size, string(output->dataType())};
    m_infoCache.insert(keyCode, keyInfo);
    return keyInfo;
}

std::optional<double> SMCReader::read(const QString &key)
{
    const std::optional<KeyInfo> keyInfo = info(key);
    if (!keyInfo)
        return std::nullopt;
    SMCParam input;
    input.setWord(SMCParam::kKeyOffset, code(key));
    input.setWord(SMCParam::kDataSizeOffset, keyInfo->size);
    input.bytes[SMCParam::kCommandOffset] = SMCParam::kReadBytes;
    const std::optional<SMCParam> output = m_transport->call(input);
    if (!output || output->result() != 0)
        return std::nullopt;
    const QByteArray bytes(reinterpret_cast<const char *>(output->bytes.data()) + SMCParam::kBytesOffset,
                           qsizetype(keyInfo->size));
    return decode(keyInfo->type, bytes);
}

qint64 SMCReader::keyCount()
{
    const std::optional<double> value = read(QStringLiteral("#KEY"));
    if (!value)
        return 0;
    // The range is checked before the cast, because converting an out-of-range double is
    // undefined. The largest qint64 rounds up to 2^63 as a double, hence >= at the upper end.
    const double rounded = std::round(*value);
    if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<qint64>::min())
        || rounded >= double(std::numeric_limits<qint64>::max()))
        return 0;
    return qint64(rounded);
}

QList<QString> SMCReader::allKeys(qint64 limit)
{
    // A limit of 0 or less gives an empty list. An index whose call fails is skipped, so the list
    // can be shorter than the count, and a key that is not ASCII is added as an empty string.
    const qint64 count = std::min(limit, keyCount());
    QList<QString> keys;
    for (qint64 index = 0; index < count; ++index) {
        SMCParam input;
        input.bytes[SMCParam::kCommandOffset] = SMCParam::kKeyAtIndex;
        input.setWord(SMCParam::kIndexOffset, quint32(index));
        const std::optional<SMCParam> output = m_transport->call(input);
        if (output && output->result() == 0)
            keys.append(string(output->key()));
    }
    return keys;
}

} // namespace corbelan
