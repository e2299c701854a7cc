#include "foundation/DataFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace corbelan {

QString applicationSupportFolder()
{
    // GenericDataLocation is ~/Library/Application Support on macOS and ~/.local/share (or
    // $XDG_DATA_HOME) on Linux, without the application-name suffix AppDataLocation adds.
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    return folders.isEmpty() ? QDir::homePath() : folders.first();
}

QString dataFolder(bool development)
{
    const QString name = development ? QStringLiteral("Corbelan-Development") : QStringLiteral("Corbelan");
    return QDir(applicationSupportFolder()).filePath(name);
}

} // namespace corbelan
