#include "foundation/StoreFile.h"

#include "foundation/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace corbelan {

StoreFile::StoreFile(QString path, qint64 maximumBytes, std::optional<QFileDevice::Permissions> permissions)
    : m_path(std::move(path))
    , m_maximumBytes(maximumBytes)
    , m_permissions(permissions)
{
}

StoreFile::Reading StoreFile::read() const
{
    // A save killed half-way left a temporary file with the store's data in it.
    removeLeftoversOf(m_path);
    struct stat attributes
    {
    };
    if (::lstat(QFile::encodeName(m_path).constData(), &attributes) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return {State::Unreadable, {}, errno};
    }
    // Refused without even being opened; the read checks again what it opened.
    if (S_ISLNK(attributes.st_mode))
        return {State::Unreadable, {}, ELOOP};
    if (S_ISDIR(attributes.st_mode))
        return {State::Unreadable, {}, EISDIR};
    if (!S_ISREG(attributes.st_mode))
        return {State::Unreadable, {}, EINVAL};
    if (attributes.st_size > m_maximumBytes)
        return {State::Unreadable, {}, EFBIG};
    RegularFileContents contents = readRegularFile(m_path, m_maximumBytes, FinalLink::Refuse);
    if (!contents.isRead())
        return {State::Unreadable, {}, contents.error};
    return {State::Readable, std::move(contents.bytes), 0};
}

void StoreFile::write(const QByteArray &bytes, State previous) const
{
    createOwnerOnlyFolder(QFileInfo(m_path).absolutePath());
    if (previous == State::Unreadable)
        replaceUnreadableFile(m_path, bytes, m_permissions);
    else
        writeFileAtomically(m_path, bytes, m_permissions);
}

} // namespace corbelan
