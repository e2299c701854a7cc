#pragma once

#include <QByteArray>

#include <functional>
#include <mutex>

namespace corbelan {

// Reads one pipe without blocking past a stop request. Serves one pipe once: read() returns when
// the stream ends, a read fails or stop() was called, and closes the descriptor on every way out.
class CancellablePipeReader final
{
public:
    // Takes ownership of `descriptor`, the read end of a pipe.
    explicit CancellablePipeReader(int descriptor);
    ~CancellablePipeReader();
    CancellablePipeReader(const CancellablePipeReader &) = delete;
    CancellablePipeReader &operator=(const CancellablePipeReader &) = delete;

    // Blocking; calls `onData` with each chunk read, on the calling thread.
    void read(const std::function<void(const QByteArray &)> &onData);
    // Safe from any thread; read() notices within about 10 ms.
    void stop();

private:
    [[nodiscard]] bool isStopped() const;
    void closeDescriptor();

    int m_descriptor;
    mutable std::mutex m_mutex;
    bool m_stopped = false;
};

} // namespace corbelan
