#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace corbelan {

// A dispatch queue whose jobs wait until the test runs them on its own thread. Jobs may be
// posted from any thread; waitFor() blocks until so many jobs are queued, with no time limit.
class HeldQueue final
{
public:
    std::function<void(std::function<void()>)> dispatcher()
    {
        return [this](std::function<void()> job) {
            {
                std::lock_guard lock(m_mutex);
                m_jobs.push_back(std::move(job));
            }
            m_changed.notify_all();
        };
    }

    void waitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_jobs.size() >= count; });
    }

    [[nodiscard]] size_t size()
    {
        std::lock_guard lock(m_mutex);
        return m_jobs.size();
    }

    // Runs the first queued job; false when none is queued.
    bool runOne()
    {
        std::function<void()> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty())
                return false;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
        return true;
    }

    void runAll()
    {
        while (runOne()) {}
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
};

} // namespace corbelan
