#include "system/ResourceCheckStore.h"

#include "foundation/DataFolder.h"
#include "foundation/JsonCoding.h"
#include "foundation/StoreFile.h"

#include <QDir>
#include <QJsonDocument>

namespace corbelan {

ResourceCheckStore::ResourceCheckStore(QString file)
    : m_file(std::move(file))
{
}

QString ResourceCheckStore::defaultFile(bool development)
{
    return QDir(dataFolder(development)).filePath(QStringLiteral("ResourceChecks.json"));
}

ResourceChecks ResourceCheckStore::load() const
{
    const StoreFile::Reading reading = storeFile().read();
    if (reading.state != StoreFile::State::Readable)
        return {};
    try {
        return resourceChecksFromJson(
            JsonReader(parseJsonObject(reading.bytes, QStringLiteral("ResourceChecks.json"))));
    } catch (const JsonDecodeError &) {
        return {};
    }
}

void ResourceCheckStore::save(const ResourceChecks &checks) const
{
    // QJsonObject keeps its keys sorted, so the indented form has sorted keys at every level.
    const QByteArray bytes = QJsonDocument(toJson(checks)).toJson(QJsonDocument::Indented);
    storeFile().write(bytes, StoreFile::State::Readable);
}

StoreFile ResourceCheckStore::storeFile() const
{
    // Written with the process's default mode, as it always was.
    return StoreFile(m_file, kMaximumFileBytes - 1, std::nullopt);
}

} // namespace corbelan
