#pragma once

#include "models/Executor.h"

#include <QCoreApplication>

#include <cstddef>
#include <functional>
#include <vector>

namespace corbelan::testing {

// Holds every job until the test runs it, on the test's own thread.
class HeldExecutor final : public Executor
{
public:
    void start(std::function<void()> job, Priority priority) override { m_jobs.push_back({std::move(job), priority}); }

    [[nodiscard]] std::size_t pending() const { return m_jobs.size(); }
    [[nodiscard]] Priority priorityAt(std::size_t index) const { return m_jobs.at(index).priority; }

    // Runs the job at `index` and removes it.
    void run(std::size_t index)
    {
        auto job = std::move(m_jobs.at(index).job);
        m_jobs.erase(m_jobs.begin() + static_cast<std::ptrdiff_t>(index));
        job();
    }

    // Takes the job at `index` out, for the test to run elsewhere (on a thread of its own).
    [[nodiscard]] std::function<void()> take(std::size_t index)
    {
        auto job = std::move(m_jobs.at(index).job);
        m_jobs.erase(m_jobs.begin() + static_cast<std::ptrdiff_t>(index));
        return job;
    }

    void runAll()
    {
        while (!m_jobs.empty())
            run(0);
    }

private:
    struct Held
    {
        std::function<void()> job;
        Priority priority;
    };
    std::vector<Held> m_jobs;
};

// Hands results that finished jobs posted back to the main thread to their receivers.
inline void deliver()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace corbelan::testing
