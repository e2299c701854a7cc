/*
 * Hands checkpoint work to a serial queue of its own.
 */
#include "health/SerialCheckpointQueue.h"

#include "foundation/SerialQueue.h"

namespace corbelan {

SerialCheckpointQueue::SerialCheckpointQueue()
    : m_queue(std::make_unique<SerialQueue>(QStringLiteral("checkpoint")))
{
}

// Defined here because unique_ptr needs the complete SerialQueue to delete it.
SerialCheckpointQueue::~SerialCheckpointQueue() = default;

void SerialCheckpointQueue::async(std::function<void()> work)
{
    m_queue->async(std::move(work));
}

void SerialCheckpointQueue::waitForQueuedWork()
{
    // The empty job's turn comes after the work queued before it.
    m_queue->sync([] {});
}

} // namespace corbelan
