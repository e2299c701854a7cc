#pragma once

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <ostream>

namespace corbelan {

// Property lists built to nest: `count` arrays, each holding the next (the innermost holds
// `innermost`, a string). Large counts reach the sizes of a hostile Info.plist (100,000 arrays
// are about 900 KB in binary form).
inline QByteArray nestedArraysXml(int count, const QByteArray &innermost = "deep")
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    xml.reserve(count * 16 + 128);
    for (int level = 0; level < count; ++level)
        xml += "<array>";
    xml += "<string>" + innermost + "</string>";
    for (int level = 0; level < count; ++level)
        xml += "</array>";
    return xml + "\n</plist>\n";
}

// A binary property list whose objects are given whole (marker and contents, references four bytes
// wide, big-endian); object 0 is the top.
inline QByteArray binaryPropertyList(const QList<QByteArray> &objects)
{
    const auto bigEndian = [](quint64 value, int width) {
        QByteArray bytes(width, '\0');
        for (int index = width - 1; index >= 0; --index, value >>= 8)
            bytes[index] = char(value & 0xff);
        return bytes;
    };
    QByteArray data = "bplist00";
    QList<quint64> offsets;
    for (const QByteArray &object : objects) {
        offsets.append(quint64(data.size()));
        data += object;
    }
    const quint64 table = quint64(data.size());
    for (const quint64 offset : offsets)
        data += bigEndian(offset, 4);
    data += QByteArray(6, '\0');
    data += char(4); // offset width
    data += char(4); // reference width
    data += bigEndian(quint64(objects.size()), 8);
    data += bigEndian(0, 8);
    data += bigEndian(table, 8);
    return data;
}

// The marker of an object of `kind` (the high nibble) that holds `count` references, characters or
// bytes: the count in the low nibble, or after it as an integer object of 1, 2 or 4 bytes.
inline QByteArray binaryMarker(int kind, quint32 count)
{
    if (count < 15)
        return QByteArray(1, char((kind << 4) | int(count)));
    const int power = count <= 0xff ? 0 : count <= 0xffff ? 1 : 2;
    QByteArray marker(1, char((kind << 4) | 0xf));
    marker += char(0x10 | power);
    for (int shift = (8 << power) - 8; shift >= 0; shift -= 8)
        marker += char((count >> shift) & 0xff);
    return marker;
}

inline QByteArray binaryArray(const QList<quint32> &references)
{
    QByteArray object = binaryMarker(0xA, quint32(references.size()));
    object.reserve(object.size() + 4 * references.size());
    for (const quint32 reference : references) {
        for (int shift = 24; shift >= 0; shift -= 8)
            object += char((reference >> shift) & 0xff);
    }
    return object;
}

// An ASCII string object.
inline QByteArray binaryString(const QByteArray &text)
{
    return binaryMarker(0x5, quint32(text.size())) + text;
}

inline QByteArray binaryData(const QByteArray &bytes)
{
    return binaryMarker(0x4, quint32(bytes.size())) + bytes;
}

inline QByteArray nestedArraysBinary(int count)
{
    QList<QByteArray> objects;
    objects.reserve(count + 1);
    for (int level = 0; level < count; ++level)
        objects.append(binaryArray({quint32(level + 1)}));
    objects.append(binaryString("deep"));
    return binaryPropertyList(objects);
}

// `levels` arrays each holding the next one twice, the last one `leaf` (an object given whole): a
// tree of 2^levels paths from few objects.
inline QByteArray sharedArraysBinary(int levels, const QByteArray &leaf = binaryString("leaf"))
{
    QList<QByteArray> objects;
    for (int level = 0; level < levels; ++level)
        objects.append(binaryArray({quint32(level + 1), quint32(level + 1)}));
    objects.append(leaf);
    return binaryPropertyList(objects);
}

// An array of `width` references to one array of `innerWidth` references to `leaf`: a flat list
// whose every entry unfolds into the same long row.
inline QByteArray sharedRowsBinary(int width, int innerWidth, const QByteArray &leaf)
{
    return binaryPropertyList(
        {binaryArray(QList<quint32>(width, 1)), binaryArray(QList<quint32>(innerWidth, 2)), leaf});
}

// An installer's Info.plist whose "Deep" value is `count` nested arrays, after a bundle identifier
// that would make it an installer.
inline QByteArray deepInfoPlistXml(int count)
{
    QByteArray xml = nestedArraysXml(count);
    const qsizetype start = xml.indexOf("<array>");
    xml.insert(start, "<dict><key>CFBundleIdentifier</key><string>com.apple.InstallAssistant.macOS14</string>"
                      "<key>Deep</key>");
    return xml.insert(xml.lastIndexOf("</array>") + 8, "</dict>");
}

struct NamedPropertyList
{
    const char *name;
    QByteArray document;
};

inline void PrintTo(const NamedPropertyList &list, std::ostream *out)
{
    *out << list.name;
}

// Binary lists of the sizes of hostile files (about 3, 6 and 81 KB) that stay within the million
// nodes the reader once allowed and unfold into 1 to 3 GB of text: 2^19 copies of a 2,800-character
// string, 2^19 copies of 5,900 bytes of data, and 20,000 rows of 50 copies of a 1,000-character string.
inline QList<NamedPropertyList> unfoldingBinaries()
{
    return {{"string_3k", sharedArraysBinary(19, binaryString(QByteArray(2800, 's')))},
            {"data_6k", sharedArraysBinary(19, binaryData(QByteArray(5900, '\x7f')))},
            {"rows_81k", sharedRowsBinary(20000, 50, binaryString(QByteArray(1000, 'r')))}};
}

// The places where a scanner and an XML parser could read a document differently.
enum class XmlDecoy {
    SingleQuotedAttribute,
    DoubleQuotedAttribute,
    Declaration,
    DocumentType,
    Comment,
    ProcessingInstruction,
    CharacterData,
    ArraysInsideAttribute,
};

// `depth` nested arrays around a string, with markup-like text in the decoy's place that misleads a
// scanner which does not read it as an XML parser does. Well-formed XML but for
// ArraysInsideAttribute: a single-quoted attribute holding '>' and, after it, the arrays; a parser
// that ends the tag at that '>' sees them nested, a scanner that skips quoted text does not, and
// XML allows no '<' there.
inline QByteArray decoyedArraysXml(XmlDecoy decoy, int depth)
{
    QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const QByteArray documentType = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";
    QByteArray internalSubset;
    QByteArray plist = "<plist version=\"1.0\">";
    QByteArray open = "<array>";
    QByteArray innermost = "deep";
    QByteArray afterArrays;
    switch (decoy) {
    case XmlDecoy::SingleQuotedAttribute:
        open = "<array x='\"/>]]>-->?>'>";
        break;
    case XmlDecoy::DoubleQuotedAttribute:
        open = "<array x=\"'/>]]>-->?>\">";
        break;
    case XmlDecoy::Declaration:
        declaration = "<?xml version='1.0' encoding='UTF-16' standalone='yes' ?>\n";
        break;
    case XmlDecoy::DocumentType:
        // Attribute lists are refused; a notation holds a quoted literal as well.
        internalSubset = " [\n<!-- ]> <array> -->\n<!NOTATION decoy SYSTEM '>]>'>\n<?decoy ]> <array> ?>\n]";
        break;
    case XmlDecoy::Comment:
        open = "<!-- </array><array> ]]> ?> '\" --><array>";
        break;
    case XmlDecoy::ProcessingInstruction:
        open = "<?decoy </array><array> ]]> --> '\" ?><array>";
        break;
    case XmlDecoy::CharacterData:
        innermost = "<![CDATA[</array></array><array> --> ?> '\"]]>";
        break;
    case XmlDecoy::ArraysInsideAttribute:
        plist = "<plist version='1.0>";
        afterArrays = "'>";
        break;
    }
    QByteArray xml = declaration + documentType + internalSubset + ">\n" + plist;
    xml.reserve(xml.size() + qsizetype(depth) * (open.size() + 8) + 64);
    for (int level = 0; level < depth; ++level)
        xml += open;
    xml += "<string>" + innermost + "</string>";
    for (int level = 0; level < depth; ++level)
        xml += "</array>";
    return xml + afterArrays + "</plist>\n";
}

inline QByteArray deepInfoPlistBinary(int count)
{
    QList<QByteArray> objects{QByteArray("\xd2\0\0\0\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04", 17),
                              binaryString("CFBundleIdentifier"), binaryString("Deep"),
                              binaryString("com.apple.InstallAssistant.macOS14")};
    for (int level = 0; level < count; ++level)
        objects.append(binaryArray({quint32(objects.size() + 1)}));
    objects.append(binaryString("deep"));
    return binaryPropertyList(objects);
}

} // namespace corbelan
