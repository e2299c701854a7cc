#include "CancellablePipeReader.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace corbelan {
namespace {

constexpr size_t kChunkBytes = 16384;
// How long one wait for data may last before the stop flag is read again.
constexpr int kIdlePollMilliseconds = 10;

} // namespace

CancellablePipeReader::CancellablePipeReader(int descriptor)
    : m_descriptor(descriptor)
{
}

CancellablePipeReader::~CancellablePipeReader()
{
    closeDescriptor();
}

void CancellablePipeReader::stop()
{
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
}

bool CancellablePipeReader::isStopped() const
{
    const std::lock_guard lock(m_mutex);
    return m_stopped;
}

void CancellablePipeReader::closeDescriptor()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

void CancellablePipeReader::read(const std::function<void(const QByteArray &)> &onData)
{
    const int flags = m_descriptor >= 0 ? ::fcntl(m_descriptor, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(m_descriptor, F_SETFL, flags | O_NONBLOCK) < 0) {
        closeDescriptor();
        return;
    }
    QByteArray buffer(kChunkBytes, '\0');
    if (isStopped()) {
        closeDescriptor();
        return;
    }
    for (;;) {
        const ssize_t count = ::read(m_descriptor, buffer.data(), kChunkBytes);
        // The end of the output, or an error other than an interruption or no data yet, ends it.
        const bool waiting = count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (count == 0 || (count < 0 && !waiting && errno != EINTR))
            break;
        if (count > 0) {
            onData(QByteArray(buffer.constData(), count));
        } else if (waiting) {
            // Waiting in poll() rather than sleeping wakes as soon as data arrives, while still
            // bounding how long a stop request goes unnoticed.
            pollfd descriptor{m_descriptor, POLLIN, 0};
            ::poll(&descriptor, 1, kIdlePollMilliseconds);
        }
        if (isStopped())
            break;
    }
    closeDescriptor();
}

} // namespace corbelan
