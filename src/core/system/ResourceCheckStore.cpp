#include "system/ResourceCheckStore.h"

#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"
#include "foundation/JsonCoding.h"
#include "foundation/RegularFile.h"

#include <QDir>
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
    const QFileInfo location(m_file);
    // A save killed half-way left its temporary file beside the store.
    try {
        removeLeftoverTemporaryFiles(location.absolutePath(),
                                     [name = location.fileName()](const QString &target) { return target == name; });
    } catch (const FileError &) {
        // Tried again at the next load.
    }
    // Only a regular file below the cap is read: a FIFO or a device in its place would block or
    // never end.
    const RegularFileContents contents = readRegularFile(m_file, kMaximumFileBytes - 1);
    if (!contents.isRead())
        return {};
    try {
        return resourceChecksFromJson(
            JsonReader(parseJsonObject(contents.bytes, QStringLiteral("ResourceChecks.json"))));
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
