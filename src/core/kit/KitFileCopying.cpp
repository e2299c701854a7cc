/*
 * Supplies the default ways to make a kit's folder and its own files, which an implementation of
 * the copier may override.
 */
#include "kit/KitFileCopying.h"

#include "foundation/AtomicFile.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace corbelan {

bool KitFileCopying::createFolder(const QString &path) const
{
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    // errno is saved at once because later calls, including those that build the message, may
    // change it.
    const int error = errno;
    // Any existing item gives this answer, a file or a link as well as a folder.
    if (error == EEXIST)
        return false;
    throw FileError(QStringLiteral("Could not create the kit folder %1: %2").arg(path, qt_error_string(error)), error);
}

void KitFileCopying::writeFile(const QString &path, const QByteArray &bytes) const
{
    writeFileAtomically(path, bytes);
}

} // namespace corbelan
