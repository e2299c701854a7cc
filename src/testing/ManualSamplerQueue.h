#pragma once

#include "health/SamplerQueue.h"

#include <QtGlobal>

#include <deque>
#include <mutex>
#include <optional>

namespace corbelan {

// A SamplerQueue the test drives: queued work waits until runPending(), and the timer fires only
// when the test calls fire(), which queues the handler as a real timer would.
class ManualSamplerQueue final : public SamplerQueue
{
public:
    void async(std::function<void()> work) override;
    void startTimer(std::chrono::milliseconds interval, std::chrono::milliseconds leeway,
                    std::function<void()> handler) override;
    void stopTimer() override;

    // Runs queued work in order, including work queued meanwhile, on the calling thread.
    void runPending();
    // Queues one firing of the running timer; does nothing when no timer runs.
    void fire();
    // fire() then runPending().
    void tick();

    [[nodiscard]] bool isTimerRunning() const;
    [[nodiscard]] std::optional<std::chrono::milliseconds> interval() const;
    [[nodiscard]] std::optional<std::chrono::milliseconds> leeway() const;
    [[nodiscard]] qsizetype pendingCount() const;
    [[nodiscard]] int timersStarted() const;

private:
    struct Timer
    {
        std::chrono::milliseconds interval;
        std::chrono::milliseconds leeway;
        std::function<void()> handler;
    };

    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_pending;
    std::optional<Timer> m_timer;
    int m_timersStarted = 0;
};

} // namespace corbelan
