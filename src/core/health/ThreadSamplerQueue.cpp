#include "health/ThreadSamplerQueue.h"

#include <QObject>
#include <QThread>
#include <QTimer>

namespace corbelan {

ThreadSamplerQueue::ThreadSamplerQueue(const QString &name)
    : m_thread(std::make_unique<QThread>())
    , m_context(std::make_unique<QObject>())
{
    m_thread->setObjectName(name);
    m_context->moveToThread(m_thread.get());
    m_thread->start(QThread::LowPriority);
}

ThreadSamplerQueue::~ThreadSamplerQueue()
{
    // The timer is deleted on its own thread, then the loop ends; queued work behind it is dropped.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            delete m_timer;
            m_timer = nullptr;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait();
    m_context.reset();
}

void ThreadSamplerQueue::async(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(work), Qt::QueuedConnection);
}

void ThreadSamplerQueue::startTimer(std::chrono::milliseconds interval, std::chrono::milliseconds leeway,
                                    std::function<void()> handler)
{
    // Qt's coarse timers may fire up to 5 % of the interval late, well within the leeway asked for.
    Q_UNUSED(leeway);
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, interval, handler = std::move(handler)] {
            delete m_timer;
            m_timer = new QTimer(m_context.get());
            m_timer->setTimerType(Qt::CoarseTimer);
            m_timer->setInterval(interval);
            QObject::connect(m_timer, &QTimer::timeout, m_timer, handler);
            m_timer->start();
        },
        Qt::QueuedConnection);
}

void ThreadSamplerQueue::stopTimer()
{
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            delete m_timer;
            m_timer = nullptr;
        },
        Qt::QueuedConnection);
}

} // namespace corbelan
