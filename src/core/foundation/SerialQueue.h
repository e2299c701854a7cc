#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace corbelan {

// Hands `work` to `post`, which runs it on another thread, and returns its result (or throws its
// exception) once it has run. The wait is on a mutex and condition variable, not on the future
// alone: libstdc++ wakes a future's waiter inside its own library, where a thread checker cannot see
// that the work happened before the wait ended.
template <typename Post, typename Work> auto runAndWait(Post post, Work work) -> decltype(work())
{
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    post([&] {
        task();
        // Notified under the lock, so the waiter cannot return and take these away before.
        const std::lock_guard lock(mutex);
        done = true;
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&done] { return done; });
    return result.get();
}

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
        return runAndWait([this](std::function<void()> job) { async(std::move(job)); }, std::move(work));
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
