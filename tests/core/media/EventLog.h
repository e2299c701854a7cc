#pragma once

#include <QList>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace corbelan {

// Collects events handed over on another thread and lets the test wait for the one that ends a
// run. The wait has no time limit: it ends when the child process does.
template <typename Event> class EventLog final
{
public:
    void append(const Event &event)
    {
        // Notified under the lock: a waiter that sees the event may end the test and destroy the
        // log as soon as it can lock.
        const std::lock_guard lock(m_mutex);
        m_events.append(event);
        m_changed.notify_all();
    }

    void waitFor(const std::function<bool(const Event &)> &isWanted)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] {
            for (const Event &event : m_events) {
                if (isWanted(event))
                    return true;
            }
            return false;
        });
    }

    [[nodiscard]] QList<Event> events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<Event> m_events;
};

// Runs each delivery at once on the runner's worker thread, so the log sees events in order.
inline void deliverAtOnce(std::function<void()> work)
{
    work();
}

} // namespace corbelan
