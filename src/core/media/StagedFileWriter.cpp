#include "media/StagedFileWriter.h"

#include "foundation/Sha256.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace corbelan {

StagedFileWriter::StagedFileWriter(int descriptor)
    : m_descriptor(descriptor)
    , m_hasher([this] { hashLoop(); })
{
    m_block.reserve(kBlockBytes);
}

StagedFileWriter::~StagedFileWriter()
{
    stopHasher();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool StagedFileWriter::append(const char *data, size_t size)
{
    while (size > 0 && m_error.isEmpty()) {
        const size_t room = kBlockBytes - m_block.size();
        const size_t count = std::min(room, size);
        m_block.insert(m_block.end(), data, data + count);
        data += count;
        size -= count;
        if (m_block.size() == kBlockBytes && !flushBlock())
            return false;
    }
    return m_error.isEmpty();
}

bool StagedFileWriter::flushBlock()
{
    size_t written = 0;
    while (written < m_block.size()) {
        const ssize_t count = ::write(m_descriptor, m_block.data() + written, m_block.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            m_error = QString::fromLocal8Bit(std::strerror(count < 0 ? errno : EIO));
            return false;
        }
        written += static_cast<size_t>(count);
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pending.size() < kBlocksInFlight; });
    m_pending.push_back(std::move(m_block));
    if (!m_free.empty()) {
        m_block = std::move(m_free.back());
        m_free.pop_back();
    } else {
        m_block = {};
        m_block.reserve(kBlockBytes);
    }
    m_block.clear();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void StagedFileWriter::hashLoop()
{
    Sha256 hasher;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_pending.empty() || m_closing; });
        if (m_pending.empty())
            break;
        std::vector<char> block = std::move(m_pending.front());
        m_pending.pop_front();
        lock.unlock();
        hasher.add(QByteArrayView(block.data(), static_cast<qsizetype>(block.size())));
        lock.lock();
        m_free.push_back(std::move(block));
        m_changed.notify_all();
    }
    m_digest = hasher.finalHex();
}

void StagedFileWriter::stopHasher()
{
    if (!m_hasher.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_hasher.join();
}

std::optional<QString> StagedFileWriter::finish()
{
    if (m_error.isEmpty() && !m_block.empty())
        flushBlock();
    stopHasher();
    if (::close(m_descriptor) != 0 && m_error.isEmpty())
        m_error = QString::fromLocal8Bit(std::strerror(errno));
    m_descriptor = -1;
    if (!m_error.isEmpty())
        return std::nullopt;
    return m_digest;
}

} // namespace corbelan
