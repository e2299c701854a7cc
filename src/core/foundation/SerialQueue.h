#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace corbelan {

// One worker thread that runs submitted work in submission order. The destructor runs what is
// still queued, then joins.
class SerialQueue final
{
public:
    explicit SerialQueue(const QString &name);
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // Queues `work` and returns at once.
    void async(std::function<void()> work);

    // Runs `work` on the queue after everything queued before it and returns its result.
    // Must not be called from the queue's own thread.
    template <typename Work> auto sync(Work work) -> decltype(work())
    {
        using Result = decltype(work());
        std::packaged_task<Result()> task(std::move(work));
        auto future = task.get_future();
        async([&task] { task(); });
        return future.get();
    }

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace corbelan
