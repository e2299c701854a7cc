#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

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

QStringList leftoverTemporaryFiles(const QString &folder, const std::function<bool(const QString &)> &isOwnTarget)
{
    // QSaveFile names its temporary file after the target with ".XXXXXX" appended.
    static const QRegularExpression temporaryName(QStringLiteral("\\A(.+)\\.[A-Za-z0-9]{6}\\z"));
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    QStringList leftovers;
    for (const QString &name : std::as_const(names)) {
        const QRegularExpressionMatch match = temporaryName.match(name);
        if (!match.hasMatch() || !isOwnTarget(match.captured(1)))
            continue;
        const QString path = QDir(folder).filePath(name);
        struct stat attributes
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &attributes) == 0 && S_ISREG(attributes.st_mode))
            leftovers.append(path);
    }
    return leftovers;
}

qsizetype removeLeftoverTemporaryFiles(const QString &folder, const std::function<bool(const QString &)> &isOwnTarget)
{
    const QStringList leftovers = leftoverTemporaryFiles(folder, isOwnTarget);
    for (const QString &path : leftovers) {
        if (::unlink(QFile::encodeName(path).constData()) == 0)
            continue;
        const int error = errno;
        if (error != ENOENT)
            throw FileError(QStringLiteral("Could not remove %1: %2.").arg(path, qt_error_string(error)));
    }
    return leftovers.size();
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

std::optional<QString> moveUnreadableAside(const QString &file)
{
    QString target;
    do {
        target = file + QStringLiteral(".unreadable-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    } while (QFileInfo::exists(target));
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

} // namespace corbelan
