#include "foundation/SerialQueue.h"

#include <pthread.h>

namespace corbelan {

SerialQueue::SerialQueue(const QString &name)
{
    m_thread = std::thread([this] { loop(); });
#if defined(__linux__)
    // Linux limits thread names to 15 bytes; keep the end, which names the queue.
    ::pthread_setname_np(m_thread.native_handle(), name.right(15).toUtf8().constData());
#else
    Q_UNUSED(name);
#endif
}

SerialQueue::~SerialQueue()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialQueue::async(std::function<void()> work)
{
    {
        const std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialQueue::loop()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
    }
}

} // namespace corbelan
