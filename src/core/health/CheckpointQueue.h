#pragma once

#include <functional>

namespace corbelan {

// The serial queue recording checkpoints are encoded and written on. The program's is
// SerialCheckpointQueue; tests hold the work and run it when they choose.
class CheckpointQueue
{
public:
    virtual ~CheckpointQueue() = default;

    // Queues `work` after everything queued before it and returns at once. Any thread may call.
    virtual void async(std::function<void()> work) = 0;
    // Returns once everything queued before the call has run. Never called on the queue itself.
    virtual void waitForQueuedWork() = 0;
};

} // namespace corbelan
