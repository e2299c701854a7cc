#include "testing/ManualSamplerQueue.h"

namespace corbelan {

void ManualSamplerQueue::async(std::function<void()> work)
{
    const std::lock_guard guard(m_mutex);
    m_pending.push_back(std::move(work));
}

void ManualSamplerQueue::startTimer(std::chrono::milliseconds interval, std::chrono::milliseconds leeway,
                                    std::function<void()> handler)
{
    const std::lock_guard guard(m_mutex);
    m_timer = Timer{interval, leeway, std::move(handler)};
    ++m_timersStarted;
}

void ManualSamplerQueue::stopTimer()
{
    const std::lock_guard guard(m_mutex);
    m_timer.reset();
}

void ManualSamplerQueue::runPending()
{
    for (;;) {
        std::function<void()> work;
        {
            const std::lock_guard guard(m_mutex);
            if (m_pending.empty())
                return;
            work = std::move(m_pending.front());
            m_pending.pop_front();
        }
        work();
    }
}

void ManualSamplerQueue::fire()
{
    const std::lock_guard guard(m_mutex);
    if (m_timer)
        m_pending.push_back(m_timer->handler);
}

void ManualSamplerQueue::tick()
{
    fire();
    runPending();
}

bool ManualSamplerQueue::isTimerRunning() const
{
    const std::lock_guard guard(m_mutex);
    return m_timer.has_value();
}

std::optional<std::chrono::milliseconds> ManualSamplerQueue::interval() const
{
    const std::lock_guard guard(m_mutex);
    return m_timer ? std::optional(m_timer->interval) : std::nullopt;
}

std::optional<std::chrono::milliseconds> ManualSamplerQueue::leeway() const
{
    const std::lock_guard guard(m_mutex);
    return m_timer ? std::optional(m_timer->leeway) : std::nullopt;
}

qsizetype ManualSamplerQueue::pendingCount() const
{
    const std::lock_guard guard(m_mutex);
    return static_cast<qsizetype>(m_pending.size());
}

int ManualSamplerQueue::timersStarted() const
{
    const std::lock_guard guard(m_mutex);
    return m_timersStarted;
}

} // namespace corbelan
