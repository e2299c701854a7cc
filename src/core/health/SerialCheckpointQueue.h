#pragma once

#include "health/CheckpointQueue.h"

#include <memory>

namespace corbelan {

class SerialQueue;

// A CheckpointQueue on one worker thread of its own. The destructor runs what is still queued.
class SerialCheckpointQueue final : public CheckpointQueue
{
public:
    SerialCheckpointQueue();
    ~SerialCheckpointQueue() override;
    SerialCheckpointQueue(const SerialCheckpointQueue &) = delete;
    SerialCheckpointQueue &operator=(const SerialCheckpointQueue &) = delete;

    void async(std::function<void()> work) override;
    void waitForQueuedWork() override;

private:
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace corbelan
