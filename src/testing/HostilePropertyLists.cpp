/*
 * Builds property lists of a chosen size and unusual shape, in binary and XML form, as byte
 * arrays. The binary builders settle the object numbers first and then write the objects through
 * BinaryWriter in that same order; finish() adds the offset table and trailer that make the list
 * readable. The XML builders put their text inside the frame of xmlDocument(), except where the
 * frame itself has to differ.
 */
#include "HostilePropertyLists.h"

#include <QList>

#include <functional>

namespace corbelan::hostile {
namespace {

// The narrowest of the widths a binary list allows that holds `value`.
int widthFor(quint64 value)
{
    // Widths go up in powers of two, so 0x10000 takes four bytes, not three.
    if (value <= 0xff)
        return 1;
    if (value <= 0xffff)
        return 2;
    return value <= 0xffffffffULL ? 4 : 8;
}

void appendBigEndian(QByteArray &bytes, quint64 value, int width)
{
    // Highest byte first: 300 in two bytes gives 0x01 at shift 8, then 0x2C at shift 0.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes += char((value >> shift) & 0xff);
}

// Writes the objects of a binary list one after the other, object 0 first; object 0 is the top.
class BinaryWriter final
{
public:
    // The width of references is fixed before anything is written, because a container refers to
    // objects that come after it. The count must therefore cover every object to be written, the
    // top one included.
    explicit BinaryWriter(quint64 objectCount)
        : m_referenceWidth(widthFor(objectCount))
    {
    }

    // The marker of an object of `kind` holding `count` references, characters or bytes.
    void begin(int kind, quint64 count)
    {
        m_offsets.append(quint64(m_data.size()));
        // The low half of the marker holds counts 0 to 14; 15 there means that an integer with the
        // real count follows. An array of 3 starts with A3, one of 300 with AF 11 01 2C.
        if (count < 15) {
            m_data += char((kind << 4) | int(count));
            return;
        }
        m_data += char((kind << 4) | 0xf);
        const int width = widthFor(count);
        m_data += char(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3));
        appendBigEndian(m_data, count, width);
    }
    void reference(quint64 object) { appendBigEndian(m_data, object, m_referenceWidth); }
    void integer(quint64 value)
    {
        m_offsets.append(quint64(m_data.size()));
        const int width = widthFor(value);
        // The low half is the exponent of the width: 1, 2, 4 and 8 bytes give 0, 1, 2 and 3.
        m_data += char(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3));
        appendBigEndian(m_data, value, width);
    }
    void ascii(const QByteArray &text)
    {
        begin(0x5, quint64(text.size()));
        m_data += text;
    }

    // Appends to the data itself, so it must be called once, after the last object.
    QByteArray finish()
    {
        // Every object starts before the table, so a width that holds the table's position holds
        // each offset too.
        const quint64 table = quint64(m_data.size());
        const int offsetWidth = widthFor(table);
        m_data.reserve(m_data.size() + m_offsets.size() * offsetWidth + 32);
        for (const quint64 offset : std::as_const(m_offsets))
            appendBigEndian(m_data, offset, offsetWidth);
        // The trailer is 32 bytes: six zeros, the two widths, then the object count, the top
        // object's number and the table's position in eight bytes each.
        m_data += QByteArray(6, '\0');
        m_data += char(offsetWidth);
        m_data += char(m_referenceWidth);
        appendBigEndian(m_data, quint64(m_offsets.size()), 8);
        appendBigEndian(m_data, 0, 8);
        appendBigEndian(m_data, table, 8);
        return m_data;
    }

private:
    // Offsets count from the start of this header, so object 0 is at 8.
    QByteArray m_data = "bplist00";
    int m_referenceWidth;
    QList<quint64> m_offsets;
};

QByteArray xmlDocument(const QByteArray &value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
           + value + "\n</plist>\n";
}

// `count` entries, one a line, inside the element `tag`.
QByteArray xmlContainer(const char *tag, int count, const std::function<QByteArray(int)> &entry)
{
    QByteArray value = QByteArray("<") + tag + ">\n";
    for (int index = 0; index < count; ++index)
        value += '\t' + entry(index) + '\n';
    return xmlDocument(value + "</" + tag + ">");
}

} // namespace

QByteArray binaryArray(int count, Elements elements)
{
    const bool shared = elements == Elements::Shared;
    // Shared needs two objects, the array and one integer that every reference names. Otherwise a
    // count of 3 makes four: references 1, 2, 3 and then the integers 0, 1, 2.
    BinaryWriter writer(shared ? 2 : quint64(count) + 1);
    writer.begin(0xA, quint64(count));
    for (int index = 0; index < count; ++index)
        writer.reference(shared ? 1 : quint64(index) + 1);
    if (shared)
        writer.integer(7);
    for (int index = 0; !shared && index < count; ++index)
        writer.integer(quint64(index));
    return writer.finish();
}

QByteArray binaryDictionary(int count, Elements keys)
{
    const bool shared = keys == Elements::Shared;
    const quint64 keyObjects = shared ? 1 : quint64(count);
    // The single value comes after the keys. With 3 separate keys, object 0 is the dictionary, 1
    // to 3 are the keys and 4 is the value; the references read 1, 2, 3, 4, 4, 4. With a shared
    // key they read 1, 1, 1, 2, 2, 2.
    const quint64 value = keyObjects + 1;
    BinaryWriter writer(value + 1);
    writer.begin(0xD, quint64(count));
    // All key references come before all value references; the format does not interleave them.
    for (int index = 0; index < count; ++index)
        writer.reference(shared ? 1 : quint64(index) + 1);
    for (int index = 0; index < count; ++index)
        writer.reference(value);
    for (quint64 key = 0; key < keyObjects; ++key)
        writer.ascii(shared ? QByteArray("k") : "k" + QByteArray::number(key));
    writer.integer(1);
    return writer.finish();
}

QByteArray xmlArray(int count)
{
    return xmlContainer("array", count,
                        [](int index) { return "<integer>" + QByteArray::number(index) + "</integer>"; });
}

QByteArray xmlDictionary(int count)
{
    return xmlContainer("dict", count,
                        [](int index) { return "<key>k" + QByteArray::number(index) + "</key><integer>1</integer>"; });
}

QByteArray xmlWithLong(Construct construct, qsizetype bytes)
{
    // A run of x cannot contain the sequence that closes any of the three constructs, so the
    // construct keeps its full length.
    const QByteArray filler(bytes, 'x');
    switch (construct) {
    case Construct::Comment:
        return xmlDocument("<!--" + filler + "--><true/>");
    case Construct::ProcessingInstruction:
        return xmlDocument("<?filler " + filler + "?><true/>");
    case Construct::CharacterData:
        return xmlDocument("<string><![CDATA[" + filler + "]]></string>");
    }
    return {};
}

QByteArray xmlWithAttributes(AttributesOn element, int count)
{
    QByteArray attributes;
    attributes.reserve(qsizetype{count} * 12);
    // The index keeps the names apart, since XML forbids the same attribute twice on one element.
    for (int index = 0; index < count; ++index)
        attributes += " a" + QByteArray::number(index) + "=\"1\"";
    switch (element) {
    case AttributesOn::Plist:
        // Written out in full because xmlDocument() has a fixed plist tag with no place for
        // attributes.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"" + attributes
               + ">\n<true/>\n</plist>\n";
    case AttributesOn::Dictionary:
        return xmlDocument("<dict" + attributes + "><key>k</key><true/></dict>");
    case AttributesOn::Key:
        return xmlDocument("<dict><key" + attributes + ">k</key><true/></dict>");
    }
    return {};
}

QByteArray xmlArrayOfAttributedStrings(int count, int attributes)
{
    QByteArray tag = "<string";
    for (int index = 0; index < attributes; ++index)
        tag += " a" + QByteArray::number(index) + "=\"1\"";
    tag += '>';
    // The tag is built once and shared by reference, which holds because xmlContainer() makes all
    // its calls before returning. The attributes multiply: 1000 strings with 10 each carry 10000.
    return xmlContainer("array", count, [&tag](int index) { return tag + QByteArray::number(index) + "</string>"; });
}

QByteArray xmlWithDeclaredAttributes(int count)
{
    // The attributes are declared with default values and not written on the key, so a parser that
    // applies the defaults gives the single key `count` attributes.
    QByteArray declaration = "<!ATTLIST key";
    declaration.reserve(qsizetype{count} * 20);
    for (int index = 0; index < count; ++index)
        declaration += " a" + QByteArray::number(index) + " CDATA \"1\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist [\n" + declaration
           + ">\n]>\n<plist version=\"1.0\">\n<dict><key>k</key><true/></dict>\n</plist>\n";
}

} // namespace corbelan::hostile
