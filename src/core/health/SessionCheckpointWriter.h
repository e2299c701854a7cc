#pragma once

#include <memory>

namespace corbelan {

class CheckpointQueue;
class PerformanceSessionStore;
struct PerformanceSession;

// Writes the checkpoints of a running recording away from the caller's thread. Encoding a long
// session takes far longer than a sampler tick, so the caller only hands over a copy; the queue
// encodes and writes it with the store's checkpoint. Checkpoints coalesce: a newer one replaces
// one that has not been written yet, so the queue never falls behind. Clearing and writing at
// once first wait for a write under way, so no late write brings back a cleared checkpoint.
//
// Threads: every member is called on one thread (the health model's); the store's checkpoint and
// nothing else of it runs on the queue.
class SessionCheckpointWriter final
{
public:
    // Writes on a worker thread of its own.
    explicit SessionCheckpointWriter(std::shared_ptr<const PerformanceSessionStore> store);
    SessionCheckpointWriter(std::shared_ptr<const PerformanceSessionStore> store,
                            std::unique_ptr<CheckpointQueue> queue);
    // Lets the queue write what is still pending.
    ~SessionCheckpointWriter();
    SessionCheckpointWriter(const SessionCheckpointWriter &) = delete;
    SessionCheckpointWriter &operator=(const SessionCheckpointWriter &) = delete;

    // Keeps a copy of `session` for the queue and returns at once.
    void submit(const PerformanceSession &session);
    // Returns once every checkpoint submitted so far is written or replaced.
    void flush();
    // Drops the checkpoint not yet written, waits for one being written, then removes the file.
    void clear();
    // Replaces any pending checkpoint by `session` and returns once it is written.
    void writeNow(const PerformanceSession &session);

private:
    struct Slot;

    std::shared_ptr<const PerformanceSessionStore> m_store;
    std::shared_ptr<Slot> m_slot;
    // Declared last: destroyed first, while the store and the slot it writes from still exist.
    std::unique_ptr<CheckpointQueue> m_queue;
};

} // namespace corbelan
