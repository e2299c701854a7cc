#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace corbelan {

class JsonReader;

// A patcher package that was downloaded, verified and saved where the person chose.
struct PatcherDownloadRecord
{
    QString version;
    QString channel;
    QString path;   // the saved package; no two records of the registry share it
    QString sha256; // the offer's digest, in lower case
    qint64 size = 0;
    QString sourceURL;
    std::optional<QString> signer;
    QDateTime verifiedAt; // whole seconds once stored

    bool operator==(const PatcherDownloadRecord &) const = default;
};

[[nodiscard]] QJsonObject toJson(const PatcherDownloadRecord &record);
// Requires every key but "signer"; "verifiedAt" only in the form 2025-01-31T12:34:56Z.
[[nodiscard]] PatcherDownloadRecord patcherDownloadRecordFromJson(const JsonReader &reader);

} // namespace corbelan
