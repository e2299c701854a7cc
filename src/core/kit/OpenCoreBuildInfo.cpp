/*
 * Reads the model and version that the patcher recorded in an EFI folder's OpenCore configuration.
 * read() limits the file's size and passes its bytes to parse(), which walks down nested
 * dictionaries to the one holding both values and cleans each with textOf(). Failures yield an
 * empty optional without a reason, so callers can't tell a missing file from a malformed one.
 */
#include "kit/OpenCoreBuildInfo.h"

#include "foundation/PropertyList.h"
#include "foundation/RegularFile.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QVariantMap>

namespace corbelan {
namespace {

constexpr qsizetype kMaximumValueLength = 64;

bool isTrimmed(QChar character)
{
    // isSpace() is false for NUL, so without the second test a terminator at the end of a data
    // value would stay in the text.
    return character.isSpace() || character == QChar(0);
}

// A value counts as text when it is a string or UTF-8 data; the patcher writes data.
std::optional<QString> textOf(const QVariant &value)
{
    QString text;
    if (value.typeId() == QMetaType::QString) {
        text = value.toString();
    } else if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        // Stateless makes a sequence cut off at the end an error instead of holding it for a next
        // call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = QString(decoder.decode(bytes));
        if (decoder.hasError())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    text = text.mid(start, end - start);
    // Length is checked after trimming: 64 characters followed by three NULs pass, 65 characters
    // don't.
    if (text.isEmpty() || text.size() > kMaximumValueLength)
        return std::nullopt;
    return text;
}

std::optional<QVariantMap> dictionaryAt(const QVariantMap &parent, const QString &key)
{
    const QVariant value = parent.value(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

} // namespace

std::optional<OpenCoreBuildInfo> OpenCoreBuildInfo::read(const QString &efiRoot)
{
    const QString path = efiRoot + QStringLiteral("/EFI/OC/config.plist");
    const QFileInfo info(path);
    // The size may change before the file is opened, so the read gets the limit too.
    if (!info.exists() || info.size() < 1 || info.size() > kMaximumConfigurationBytes)
        return std::nullopt;
    const RegularFileContents contents = readRegularFile(path, kMaximumConfigurationBytes);
    if (!contents.isRead())
        return std::nullopt;
    return parse(contents.bytes);
}

std::optional<OpenCoreBuildInfo> OpenCoreBuildInfo::parse(const QByteArray &bytes)
{
    std::optional<QVariantMap> level = parsePropertyListDictionary(bytes);
    if (!level)
        return std::nullopt;
    for (const QString &key : {QStringLiteral("NVRAM"), QStringLiteral("Add"), QString::fromLatin1(oclpNVRAMGUID)}) {
        level = dictionaryAt(*level, key);
        if (!level)
            return std::nullopt;
    }
    OpenCoreBuildInfo build;
    build.model = textOf(level->value(QStringLiteral("OCLP-Model")));
    build.version = textOf(level->value(QStringLiteral("OCLP-Version")));
    // One usable value is enough; the other stays empty.
    if (!build.model && !build.version)
        return std::nullopt;
    return build;
}

} // namespace corbelan
