#pragma once

#include "health/SamplerQueue.h"

#include <QString>

#include <memory>

class QObject;
class QThread;
class QTimer;

namespace corbelan {

// A SamplerQueue on a thread of its own at low priority, with a coarse QTimer living on that
// thread. The destructor stops the timer and joins the thread; work still queued is dropped.
class ThreadSamplerQueue final : public SamplerQueue
{
public:
    explicit ThreadSamplerQueue(const QString &name);
    ~ThreadSamplerQueue() override;
    ThreadSamplerQueue(const ThreadSamplerQueue &) = delete;
    ThreadSamplerQueue &operator=(const ThreadSamplerQueue &) = delete;

    void async(std::function<void()> work) override;
    void startTimer(std::chrono::milliseconds interval, std::chrono::milliseconds leeway,
                    std::function<void()> handler) override;
    void stopTimer() override;

private:
    std::unique_ptr<QThread> m_thread;
    // Lives on m_thread: queued work runs in its context, and it parents the timer.
    std::unique_ptr<QObject> m_context;
    QTimer *m_timer = nullptr; // touched only on m_thread
};

} // namespace corbelan
