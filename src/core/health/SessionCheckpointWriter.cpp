#include "health/SessionCheckpointWriter.h"

#include "health/CheckpointQueue.h"
#include "health/PerformanceSession.h"
#include "health/PerformanceSessionStore.h"
#include "health/SerialCheckpointQueue.h"

#include <mutex>
#include <optional>

namespace corbelan {

struct SessionCheckpointWriter::Slot
{
    std::mutex mutex;
    // The newest checkpoint not yet taken by the queue.
    std::optional<PerformanceSession> pending;
    // A write job is queued that has not yet taken `pending`.
    bool scheduled = false;
};

SessionCheckpointWriter::SessionCheckpointWriter(std::shared_ptr<const PerformanceSessionStore> store)
    : SessionCheckpointWriter(std::move(store), std::make_unique<SerialCheckpointQueue>())
{
}

SessionCheckpointWriter::SessionCheckpointWriter(std::shared_ptr<const PerformanceSessionStore> store,
                                                 std::unique_ptr<CheckpointQueue> queue)
    : m_store(std::move(store))
    , m_slot(std::make_shared<Slot>())
    , m_queue(std::move(queue))
{
}

SessionCheckpointWriter::~SessionCheckpointWriter() = default;

void SessionCheckpointWriter::submit(const PerformanceSession &session)
{
    bool schedule = false;
    {
        const std::lock_guard lock(m_slot->mutex);
        // Lists are shared, not copied, here: the caller pays for a copy only when it next
        // appends to its own session while this one is still held.
        m_slot->pending = session;
        schedule = !m_slot->scheduled;
        m_slot->scheduled = true;
    }
    if (!schedule)
        return;
    m_queue->async([slot = m_slot, store = m_store] {
        std::optional<PerformanceSession> taken;
        {
            const std::lock_guard lock(slot->mutex);
            taken.swap(slot->pending);
            slot->scheduled = false;
        }
        if (taken)
            store->checkpoint(*taken);
    });
}

void SessionCheckpointWriter::flush()
{
    m_queue->waitForQueuedWork();
}

void SessionCheckpointWriter::clear()
{
    {
        const std::lock_guard lock(m_slot->mutex);
        m_slot->pending.reset();
    }
    m_queue->waitForQueuedWork();
    m_store->clearCheckpoint();
}

void SessionCheckpointWriter::writeNow(const PerformanceSession &session)
{
    submit(session);
    flush();
}

} // namespace corbelan
