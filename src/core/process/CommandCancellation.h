#pragma once

#include <functional>
#include <mutex>

namespace corbelan {

// A cancel flag shared between a controller and a running tool. It goes from not cancelled to
// cancelled once; make a new one for each operation. Thread-safe.
class CommandCancellation final
{
public:
    void cancel()
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }

    [[nodiscard]] bool isCancelled() const
    {
        const std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    mutable std::mutex m_mutex;
    bool m_stopped = false;
};

} // namespace corbelan
