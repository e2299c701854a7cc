/*
 * Keeps the list of saved packages in one JSON file and answers which of them are still on disk.
 * Reading goes through read(), which pairs the records with the state of the file; load() drops
 * that state, while add() hands it on to the write. Lookups narrow step by step: load() gives the
 * stored records, inPlace() drops those whose file is gone or has another size and sorts the rest,
 * and match() compares them with an offer. Writing uses a hand-built encoder, whose output must
 * stay decodable by patcherDownloadRecordFromJson().
 */
#include "media/PatcherDownloadRegistry.h"

#include "foundation/DataFolder.h"
#include "foundation/IsoDate.h"
#include "foundation/JsonCoding.h"
#include "foundation/StoreFile.h"
#include "media/PatcherDownloadOffer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace corbelan {
namespace {

// Works on the UTF-8 bytes: quotes, backslashes, slashes and control characters are escaped, and
// the bytes of a multi-byte character pass through unchanged.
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
    // Nothing sorts these later, so the fields must be added in alphabetical key order; that is
    // why the optional signer goes in between sha256 and size.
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
    // stat() follows symbolic links, so a link to a regular file counts with the size of its
    // target.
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

// The state travels with the records because an empty list alone cannot tell a missing file from a
// damaged one.
struct PatcherDownloadRegistry::Reading
{
    StoreFile::State state = StoreFile::State::Missing;
    QList<PatcherDownloadRecord> records;
};

PatcherDownloadRegistry::Reading PatcherDownloadRegistry::read() const
{
    // The limit is one below the constant because the constant is itself the first size refused:
    // 262,143 bytes is the largest file accepted.
    const StoreFile::Reading file = StoreFile(m_file, kMaximumFileBytes - 1).read();
    if (file.state != StoreFile::State::Readable)
        return {file.state, {}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {StoreFile::State::Unreadable, {}};
    try {
        // One record that fails to decode makes the whole file unreadable; the good records beside
        // it are not returned.
        return {StoreFile::State::Readable,
                JsonReader::listOf(document.array(), QStringLiteral("Downloads.json"), patcherDownloadRecordFromJson)};
    } catch (const JsonDecodeError &) {
        return {StoreFile::State::Unreadable, {}};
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
    // Removing the old entry and appending the new one, instead of replacing in place, keeps the
    // file ordered from oldest to newest.
    records.removeIf([&](const PatcherDownloadRecord &old) { return old.path == record.path; });
    records.append(record);
    // With 20 stored records and a new path the list reaches 21, so one entry is removed from the
    // front, the oldest.
    if (records.size() > kMaximumRecords)
        records.remove(0, records.size() - kMaximumRecords);

    StoreFile(m_file, kMaximumFileBytes - 1).write(encode(records), reading.state);
}

QList<PatcherDownloadRecord> PatcherDownloadRegistry::inPlace() const
{
    QList<PatcherDownloadRecord> records = load();
    // An absent size compares unequal to every number, so a missing or non-regular file is dropped
    // by the same test as a changed size.
    records.removeIf([](const PatcherDownloadRecord &record) { return regularFileSize(record.path) != record.size; });
    // Records with equal times keep their file order, so the result is the same on each call.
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
