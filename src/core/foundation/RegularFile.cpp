#include "foundation/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

constexpr qint64 kChunkBytes = 65536;

// An open regular file, or the reason there is none.
class OpenedFile final
{
public:
    OpenedFile(const QString &path, FinalLink link)
    {
        // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
        m_descriptor = ::open(QFile::encodeName(path).constData(),
                              O_RDONLY | O_NONBLOCK | O_CLOEXEC | (link == FinalLink::Refuse ? O_NOFOLLOW : 0));
        if (m_descriptor < 0) {
            m_error = errno;
            return;
        }
        if (::fstat(m_descriptor, &m_attributes) != 0)
            m_error = errno;
        else if (S_ISDIR(m_attributes.st_mode))
            m_error = EISDIR;
        else if (!S_ISREG(m_attributes.st_mode))
            m_error = EINVAL;
    }
    ~OpenedFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;

    [[nodiscard]] int error() const { return m_error; }
    [[nodiscard]] qint64 size() const { return m_attributes.st_size; }

    [[nodiscard]] bool seek(qint64 offset)
    {
        if (::lseek(m_descriptor, static_cast<off_t>(offset), SEEK_SET) >= 0)
            return true;
        m_error = errno;
        return false;
    }

    // Reads until the end of the file or until `limit` bytes are held.
    QByteArray read(qint64 limit)
    {
        QByteArray bytes;
        QByteArray chunk(static_cast<qsizetype>(std::min(limit, kChunkBytes)), Qt::Uninitialized);
        while (bytes.size() < limit) {
            const qint64 wanted = std::min<qint64>(chunk.size(), limit - bytes.size());
            const ssize_t count = ::read(m_descriptor, chunk.data(), static_cast<size_t>(wanted));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                m_error = errno;
                return {};
            }
            if (count == 0)
                break;
            bytes.append(chunk.constData(), static_cast<qsizetype>(count));
        }
        return bytes;
    }

private:
    int m_descriptor = -1;
    int m_error = 0;
    struct stat m_attributes
    {
    };
};

} // namespace

RegularFileContents readRegularFile(const QString &path, qint64 maximumBytes, FinalLink link)
{
    OpenedFile file(path, link);
    if (file.error() != 0)
        return {{}, file.error()};
    if (maximumBytes < 0 || file.size() > maximumBytes)
        return {{}, EFBIG};
    // One byte past the limit tells a file that grew since it was measured.
    QByteArray bytes = file.read(maximumBytes + 1);
    if (file.error() != 0)
        return {{}, file.error()};
    if (bytes.size() > maximumBytes)
        return {{}, EFBIG};
    return {bytes, 0};
}

RegularFileContents readRegularFileTail(const QString &path, qint64 maximumBytes, FinalLink link)
{
    OpenedFile file(path, link);
    if (file.error() != 0)
        return {{}, file.error()};
    if (maximumBytes <= 0)
        return {};
    if (file.size() > maximumBytes && !file.seek(file.size() - maximumBytes))
        return {{}, file.error()};
    QByteArray bytes = file.read(maximumBytes);
    if (file.error() != 0)
        return {{}, file.error()};
    return {bytes, 0};
}

} // namespace corbelan
