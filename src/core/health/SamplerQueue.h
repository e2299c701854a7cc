#pragma once

#include <chrono>
#include <functional>

namespace corbelan {

// The serial queue the vitals sampler runs every source call on, with the sampler's one
// repeating timer. The program's is ThreadSamplerQueue; tests drive a manual one by hand.
class SamplerQueue
{
public:
    virtual ~SamplerQueue() = default;

    // Queues `work` to run on the queue after everything queued before it. Any thread may call.
    virtual void async(std::function<void()> work) = 0;
    // Starts the repeating timer: `handler` runs on the queue every `interval`, the first time
    // one interval from now; the system may delay each firing by up to `leeway` to save wake-ups.
    // Replaces a running timer. Called on the main thread.
    virtual void startTimer(std::chrono::milliseconds interval, std::chrono::milliseconds leeway,
                            std::function<void()> handler) = 0;
    // Stops the timer; a firing already queued may still run. Called on the main thread.
    virtual void stopTimer() = 0;
};

} // namespace corbelan
