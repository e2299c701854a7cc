#pragma once

#include "health/CheckpointQueue.h"

#include <QtGlobal>

#include <deque>
#include <functional>

namespace corbelan {

// A CheckpointQueue the test drives on its own thread: queued work waits until runPending().
// Waiting for queued work runs it, as the real queue's wait would let it run.
class ManualCheckpointQueue final : public CheckpointQueue
{
public:
    void async(std::function<void()> work) override { m_pending.push_back(std::move(work)); }
    void waitForQueuedWork() override
    {
        ++m_waits;
        runPending();
    }

    // Runs queued work in order, including work queued meanwhile.
    void runPending()
    {
        while (!m_pending.empty()) {
            std::function<void()> work = std::move(m_pending.front());
            m_pending.pop_front();
            work();
        }
    }
    [[nodiscard]] qsizetype pendingCount() const { return static_cast<qsizetype>(m_pending.size()); }
    [[nodiscard]] int waits() const { return m_waits; }

private:
    std::deque<std::function<void()>> m_pending;
    int m_waits = 0;
};

} // namespace corbelan
