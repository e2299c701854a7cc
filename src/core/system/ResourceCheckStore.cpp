#include "system/ResourceCheckStore.h"

#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"
#include "foundation/JsonCoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The size is checked before anything is read, and the read itself stops at the cap, so a
    // file that grows meanwhile, or a device that never ends, costs at most the cap.
    if (!file.isSequential() && file.size() >= kMaximumFileBytes)
        return {};
    QByteArray bytes;
    while (bytes.size() < kMaximumFileBytes) {
        const QByteArray chunk = file.read(kMaximumFileBytes - bytes.size());
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (bytes.size() >= kMaximumFileBytes)
        return {};
    try {
        return resourceChecksFromJson(JsonReader(parseJsonObject(bytes, QStringLiteral("ResourceChecks.json"))));
    } catch (const JsonDecodeError &) {
        return {};
    }
}

void ResourceCheckStore::save(const ResourceChecks &checks) const
{
    createOwnerOnlyFolder(QFileInfo(m_file).absolutePath());
    // QJsonObject keeps its keys sorted, so the indented form has sorted keys at every level.
    const QByteArray bytes = QJsonDocument(toJson(checks)).toJson(QJsonDocument::Indented);
    writeFileAtomically(m_file, bytes);
}

} // namespace corbelan
