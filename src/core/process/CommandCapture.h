#pragma once

#include <QByteArray>

#include <mutex>

namespace corbelan {

// The newest bytes of one output stream, at most kCapacity of them: older bytes are dropped.
// append() is called by the stream's reader thread, data() by the runner. Thread-safe.
class CommandCapture final
{
public:
    static constexpr qsizetype kCapacity = qsizetype{8} * 1024 * 1024;

    explicit CommandCapture(qsizetype capacity = kCapacity);

    void append(const QByteArray &chunk);
    [[nodiscard]] QByteArray data() const;

private:
    const qsizetype m_capacity;
    mutable std::mutex m_mutex;
    // A ring once full: m_start is where the oldest byte lives. Keeping it a ring avoids
    // copying 8 MiB on every chunk of a long stream.
    QByteArray m_bytes;
    qsizetype m_start = 0;
};

} // namespace corbelan
