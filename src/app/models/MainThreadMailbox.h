#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <mutex>

namespace corbelan {

// Lets a worker thread hand calls to an object's thread for as long as the object lives. The
// owner closes the mailbox in its destructor; a call posted earlier is dropped with the object's
// pending events, a call posted later is never posted.
class MainThreadMailbox final
{
public:
    explicit MainThreadMailbox(QObject *target)
        : m_target(target)
    {
    }

    // Queues `call` on the target's thread; any thread.
    void post(std::function<void()> call)
    {
        std::lock_guard lock(m_lock);
        if (m_target)
            QMetaObject::invokeMethod(m_target, std::move(call), Qt::QueuedConnection);
    }

    void close()
    {
        std::lock_guard lock(m_lock);
        m_target = nullptr;
    }

private:
    std::mutex m_lock;
    QObject *m_target;
};

} // namespace corbelan
