/*
 * Prepares the folder that downloads are staged in and opens new, empty files there.
 * preparePrivateFolder has to succeed before createStagedFile is called, because the latter does
 * not look at the folder's type, owner or mode itself. Failures leave as FileError, with the
 * system's wording where a system call failed.
 */
#include "media/DownloadStaging.h"

#include "foundation/AtomicFile.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString DownloadStaging::defaultFolder()
{
    const QStringList caches = QStandardPaths::standardLocations(QStandardPaths::GenericCacheLocation);
    const QString base = caches.isEmpty() ? QDir::home().filePath(QStringLiteral(".cache")) : caches.first();
    return QDir(base).filePath(QStringLiteral("Tessary-download"));
}

void DownloadStaging::preparePrivateFolder(const QString &folder)
{
    createOwnerOnlyFolder(folder);
    struct stat attributes
    {
    };
    // lstat describes a link itself, so a link that points to a folder fails the S_ISDIR test
    // below instead of passing as its target.
    if (::lstat(folder.toLocal8Bit().constData(), &attributes) != 0)
        throw FileError(QStringLiteral("Could not read the download folder %1: %2").arg(folder, reasonOf(errno)));
    if (!S_ISDIR(attributes.st_mode) || attributes.st_uid != ::geteuid())
        throw FileError(QStringLiteral("The download folder %1 isn’t a private folder of this user.").arg(folder));
    // A folder left open to others by an earlier run is closed before anything is staged in it.
    if ((attributes.st_mode & 077) != 0 && ::chmod(folder.toLocal8Bit().constData(), 0700) != 0)
        throw FileError(
            QStringLiteral("Could not make the download folder %1 private: %2").arg(folder, reasonOf(errno)));
}

DownloadStaging::StagedFile DownloadStaging::createStagedFile(const QString &folder)
{
    const QString path = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                               + QStringLiteral(".partial"));
    // O_EXCL makes an existing name, even a dangling link, an error rather than a file to reuse.
    // O_CLOEXEC keeps the descriptor out of programs started later.
    const int descriptor =
        ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        throw FileError(QStringLiteral("Could not create the download file %1: %2").arg(path, reasonOf(errno)));
    return {path, descriptor};
}

} // namespace corbelan
