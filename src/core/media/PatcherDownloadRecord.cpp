/*
 * Converts a saved package's record to and from JSON; both directions must keep the same key
 * names, or records written by one will not decode in the other.
 */
#include "media/PatcherDownloadRecord.h"

#include "foundation/IsoDate.h"
#include "foundation/JsonCoding.h"

#include <QRegularExpression>

namespace corbelan {

QJsonObject toJson(const PatcherDownloadRecord &record)
{
    return JsonWriter()
        .set(QStringLiteral("version"), record.version)
        .set(QStringLiteral("channel"), record.channel)
        .set(QStringLiteral("path"), record.path)
        .set(QStringLiteral("sha256"), record.sha256)
        .set(QStringLiteral("size"), record.size)
        .set(QStringLiteral("sourceURL"), record.sourceURL)
        .setOptional(QStringLiteral("signer"), record.signer)
        .set(QStringLiteral("verifiedAt"), formatIsoDate(record.verifiedAt))
        .object();
}

PatcherDownloadRecord patcherDownloadRecordFromJson(const JsonReader &reader)
{
    // The shape is fixed before parsing, so a time with fractions such as 2025-01-31T12:34:56.5Z
    // is refused whatever the parser itself would accept.
    static const QRegularExpression wholeSecondsUtc(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"));
    const QString verifiedAt = reader.string(QStringLiteral("verifiedAt"));
    const auto date = wholeSecondsUtc.match(verifiedAt).hasMatch() ? parseIsoDate(verifiedAt) : std::nullopt;
    // Reached by a wrong shape and by a well-shaped text that the parser turns down.
    if (!date)
        throw JsonDecodeError(reader.pathOf(QStringLiteral("verifiedAt")),
                              QStringLiteral("not a date in whole seconds"));
    // Filled by position, so this order must follow the member order of the struct; two swapped
    // strings would still compile.
    return {
        reader.string(QStringLiteral("version")),        reader.string(QStringLiteral("channel")),
        reader.string(QStringLiteral("path")),           reader.string(QStringLiteral("sha256")),
        reader.integer(QStringLiteral("size")),          reader.string(QStringLiteral("sourceURL")),
        reader.optionalString(QStringLiteral("signer")), *date,
    };
}

} // namespace corbelan
