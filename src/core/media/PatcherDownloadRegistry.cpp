#include "media/PatcherDownloadRegistry.h"

#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"
#include "foundation/IsoDate.h"
#include "foundation/JsonCoding.h"
#include "media/PatcherDownloadOffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace corbelan {
namespace {

QByteArray quoted(const QString &text)
{
    QByteArray out("\"");
    const QByteArray utf8 = text.toUtf8();
    for (const char byte : utf8) {
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (static_cast<unsigned char>(byte) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
                out += escaped;
            } else {
                out += byte;
            }
        }
    }
    return out + '"';
}

QByteArray encodedRecord(const PatcherDownloadRecord &record)
{
    QList<std::pair<QByteArray, QByteArray>> fields{
        {"channel", quoted(record.channel)},
        {"path", quoted(record.path)},
        {"sha256", quoted(record.sha256)},
    };
    if (record.signer)
        fields.append({"signer", quoted(*record.signer)});
    fields.append({"size", QByteArray::number(record.size)});
    fields.append({"sourceURL", quoted(record.sourceURL)});
    fields.append({"verifiedAt", quoted(formatIsoDate(record.verifiedAt))});
    fields.append({"version", quoted(record.version)});
    QByteArrayList lines;
    for (const auto &[key, value] : fields)
        lines.append("    \"" + key + "\" : " + value);
    return "  {\n" + lines.join(",\n") + "\n  }";
}

// Only a regular file whose size is known counts as a saved package still in place.
std::optional<qint64> regularFileSize(const QString &path)
{
    struct stat attributes
    {
    };
    if (::stat(path.toLocal8Bit().constData(), &attributes) != 0 || !S_ISREG(attributes.st_mode))
        return std::nullopt;
    return static_cast<qint64>(attributes.st_size);
}

} // namespace

PatcherDownloadRegistry::PatcherDownloadRegistry(QString file)
    : m_file(std::move(file))
{
}

QString PatcherDownloadRegistry::defaultFile(bool development)
{
    return QDir(dataFolder(development)).filePath(QStringLiteral("Downloads.json"));
}

PatcherDownloadRegistry::Reading PatcherDownloadRegistry::read() const
{
    // A save killed half-way left a temporary file with download records in it.
    removeLeftoversOf(m_file);
    QFile file(m_file);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {FileState::Unreadable, {}};
    // The read stops at the cap, so a file that grows meanwhile costs at most the cap.
    if (!file.isSequential() && file.size() >= kMaximumFileBytes)
        return {FileState::Unreadable, {}};
    const QByteArray bytes = file.read(kMaximumFileBytes);
    if (bytes.size() >= kMaximumFileBytes)
        return {FileState::Unreadable, {}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {FileState::Unreadable, {}};
    try {
        return {FileState::Readable,
                JsonReader::listOf(document.array(), QStringLiteral("Downloads.json"), patcherDownloadRecordFromJson)};
    } catch (const JsonDecodeError &) {
        return {FileState::Unreadable, {}};
    }
}

QList<PatcherDownloadRecord> PatcherDownloadRegistry::load() const
{
    return read().records;
}

void PatcherDownloadRegistry::add(const PatcherDownloadRecord &record) const
{
    Reading reading = read();
    QList<PatcherDownloadRecord> records = std::move(reading.records);
    records.removeIf([&](const PatcherDownloadRecord &old) { return old.path == record.path; });
    records.append(record);
    if (records.size() > kMaximumRecords)
        records.remove(0, records.size() - kMaximumRecords);

    createOwnerOnlyFolder(QFileInfo(m_file).absolutePath());
    if (reading.state == FileState::Unreadable)
        replaceUnreadableFile(m_file, encode(records), kOwnerReadWrite);
    else
        writeFileAtomically(m_file, encode(records), kOwnerReadWrite);
}

QList<PatcherDownloadRecord> PatcherDownloadRegistry::inPlace() const
{
    QList<PatcherDownloadRecord> records = load();
    records.removeIf([](const PatcherDownloadRecord &record) { return regularFileSize(record.path) != record.size; });
    std::stable_sort(records.begin(), records.end(),
                     [](const auto &left, const auto &right) { return left.verifiedAt > right.verifiedAt; });
    return records;
}

std::optional<PatcherDownloadRecord> PatcherDownloadRegistry::match(const QList<PatcherDownloadRecord> &records,
                                                                    const PatcherDownloadOffer &offer)
{
    for (const PatcherDownloadRecord &record : records) {
        if (record.version == offer.version && record.sha256.compare(offer.sha256, Qt::CaseInsensitive) == 0
            && record.size == offer.size)
            return record;
    }
    return std::nullopt;
}

std::optional<PatcherDownloadRecord> PatcherDownloadRegistry::existing(const PatcherDownloadOffer &offer) const
{
    return match(inPlace(), offer);
}

QByteArray PatcherDownloadRegistry::encode(const QList<PatcherDownloadRecord> &records)
{
    if (records.isEmpty())
        return "[\n\n]";
    QByteArrayList items;
    for (const PatcherDownloadRecord &record : records)
        items.append(encodedRecord(record));
    return "[\n" + items.join(",\n") + "\n]";
}

} // namespace corbelan
