#include "CommandCapture.h"

#include <algorithm>
#include <cstring>

namespace corbelan {

CommandCapture::CommandCapture(qsizetype capacity)
    : m_capacity(capacity)
{
}

void CommandCapture::append(const QByteArray &chunk)
{
    const std::lock_guard lock(m_mutex);
    QByteArrayView incoming(chunk);
    if (incoming.size() >= m_capacity) {
        m_bytes = incoming.last(m_capacity).toByteArray();
        m_start = 0;
        return;
    }
    const qsizetype room = m_capacity - m_bytes.size();
    if (room > 0) {
        const qsizetype direct = std::min(room, incoming.size());
        m_bytes.append(incoming.first(direct));
        incoming = incoming.sliced(direct);
    }
    // Full: overwrite the oldest bytes in place, wrapping at the end.
    while (!incoming.isEmpty()) {
        const qsizetype span = std::min(m_capacity - m_start, incoming.size());
        std::memcpy(m_bytes.data() + m_start, incoming.data(), static_cast<size_t>(span));
        m_start = (m_start + span) % m_capacity;
        incoming = incoming.sliced(span);
    }
}

QByteArray CommandCapture::data() const
{
    const std::lock_guard lock(m_mutex);
    if (m_start == 0)
        return m_bytes;
    QByteArray ordered;
    ordered.reserve(m_bytes.size());
    ordered.append(QByteArrayView(m_bytes).sliced(m_start));
    ordered.append(QByteArrayView(m_bytes).first(m_start));
    return ordered;
}

} // namespace corbelan
