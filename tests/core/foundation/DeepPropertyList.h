#pragma once

#include <QByteArray>
#include <QList>

#include <algorithm>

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

// An array object of up to 14 references.
inline QByteArray binaryArray(const QList<quint32> &references)
{
    QByteArray object(1, char(0xA0 | references.size()));
    for (const quint32 reference : references) {
        for (int shift = 24; shift >= 0; shift -= 8)
            object += char((reference >> shift) & 0xff);
    }
    return object;
}

// An ASCII string object of up to 255 characters.
inline QByteArray binaryString(const QByteArray &text)
{
    if (text.size() < 15)
        return QByteArray(1, char(0x50 | text.size())) + text;
    return QByteArray("\x5f\x10", 2) + char(text.size()) + text;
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

// `levels` arrays each holding the next one twice: a tree of 2^levels paths from few objects.
inline QByteArray sharedArraysBinary(int levels)
{
    QList<QByteArray> objects;
    for (int level = 0; level < levels; ++level)
        objects.append(binaryArray({quint32(level + 1), quint32(level + 1)}));
    objects.append(binaryString("leaf"));
    return binaryPropertyList(objects);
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
