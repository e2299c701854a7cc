#include "platform/KernelFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace corbelan {

namespace {

// Reads from the start until the end of the file or of the buffer, or with `oneLine` until a read
// that ends a line.
qsizetype readFromStart(int descriptor, char *buffer, qsizetype capacity, bool oneLine)
{
    qsizetype length = 0;
    while (length < capacity) {
        const ssize_t got = ::pread(descriptor, buffer + length, size_t(capacity - length), off_t(length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return length > 0 ? length : -1;
        if (got == 0)
            break;
        length += got;
        if (oneLine && buffer[length - 1] == '\n')
            break;
    }
    return length;
}

// Reads the open file whole into `buffer`, whose size is the first read's capacity, doubling it
// while the file fills it.
bool readWhole(int descriptor, QByteArray &buffer)
{
    if (buffer.isEmpty())
        buffer.resize(4096);
    qsizetype length = 0;
    for (;;) {
        length = readFromStart(descriptor, buffer.data(), buffer.size(), false);
        if (length < buffer.size())
            break;
        buffer.resize(buffer.size() * 2);
    }
    if (length < 0)
        return false;
    buffer.truncate(length);
    return true;
}

} // namespace

qsizetype readKernelFileFromStart(int descriptor, char *buffer, qsizetype capacity)
{
    return readFromStart(descriptor, buffer, capacity, false);
}

qsizetype readKernelLineFromStart(int descriptor, char *buffer, qsizetype capacity)
{
    return readFromStart(descriptor, buffer, capacity, true);
}

qsizetype readKernelLine(int folder, const char *path, char *buffer, qsizetype capacity)
{
    const int descriptor = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    const qsizetype length = readKernelLineFromStart(descriptor, buffer, capacity);
    ::close(descriptor);
    return length;
}

bool readKernelFile(int folder, const char *path, QByteArray &buffer)
{
    const int descriptor = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool read = readWhole(descriptor, buffer);
    ::close(descriptor);
    return read;
}

KeptKernelFile::KeptKernelFile(const QString &path, qsizetype capacity)
    : m_path(QFile::encodeName(path))
    , m_capacity(std::max<qsizetype>(capacity, 1))
{
}

KeptKernelFile::~KeptKernelFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::optional<QByteArray> KeptKernelFile::read() const
{
    const std::lock_guard guard(m_lock);
    if (m_descriptor < 0)
        m_descriptor = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
    if (m_descriptor < 0)
        return std::nullopt;
    m_buffer.resize(m_capacity);
    if (!readWhole(m_descriptor, m_buffer)) {
        ::close(m_descriptor);
        m_descriptor = -1;
        return std::nullopt;
    }
    m_capacity = std::max(m_capacity, m_buffer.capacity());
    return m_buffer;
}

std::optional<QByteArray> readTextUpTo(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    constexpr qint64 kChunkBytes = qint64{64} * 1024;
    QByteArray text;
    while (text.size() < limit) {
        const qsizetype filled = text.size();
        const qint64 wanted = std::min(kChunkBytes, limit - filled);
        text.resize(filled + qsizetype(wanted));
        const qint64 got = file.read(text.data() + filled, wanted);
        if (got < 0 || file.error() != QFileDevice::NoError)
            return std::nullopt;
        text.resize(filled + qsizetype(got));
        if (got == 0)
            break;
    }
    if (text.size() >= limit)
        text.truncate(text.lastIndexOf('\n') + 1);
    return text;
}

std::optional<QString> readSysText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.read(4096)).trimmed();
}

QString unescapedMountField(const QByteArray &field)
{
    const auto isOctal = [](char digit) { return digit >= '0' && digit <= '7'; };
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype index = 0; index < field.size(); ++index) {
        const char character = field.at(index);
        // Three octal digits of a byte: at most \377.
        if (character == '\\' && index + 3 < field.size() && field.at(index + 1) >= '0' && field.at(index + 1) <= '3'
            && isOctal(field.at(index + 2)) && isOctal(field.at(index + 3))) {
            bytes.append(static_cast<char>(field.mid(index + 1, 3).toInt(nullptr, 8)));
            index += 3;
            continue;
        }
        bytes.append(character);
    }
    return QFile::decodeName(bytes);
}

} // namespace corbelan
