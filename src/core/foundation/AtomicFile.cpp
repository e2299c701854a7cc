#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace corbelan {

void writeFileAtomically(const QString &path, const QByteArray &bytes,
                         std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        throw FileError(QStringLiteral("Could not set the permissions of %1: %2").arg(path, file.errorString()));
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileError(QStringLiteral("Could not write %1: %2").arg(path, reason));
    }
}

void createOwnerOnlyFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    QString current = absolute;
    while (!QFileInfo(current).exists()) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        // mkdir of one level at a time, so that each new folder gets its mode before anything
        // is put inside it.
        if (!QDir().mkdir(folder, kOwnerOnlyFolder) && !QFileInfo(folder).isDir())
            throw FileError(QStringLiteral("Could not create the folder %1.").arg(folder));
    }
    if (!QFileInfo(absolute).isDir())
        throw FileError(QStringLiteral("Could not create the folder %1: a file is in its place.").arg(absolute));
}

} // namespace corbelan
