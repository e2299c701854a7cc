#include "models/ModelTimers.h"

#include <QPointer>
#include <QTimer>

namespace corbelan {
namespace {

class QtTimerHandle final : public TimerHandle
{
public:
    QtTimerHandle(std::chrono::milliseconds interval, bool single, QObject *context, std::function<void()> fire)
        : m_timer(new QTimer(context))
    {
        m_timer->setSingleShot(single);
        m_timer->setInterval(interval);
        QObject::connect(m_timer, &QTimer::timeout, context, std::move(fire));
        m_timer->start();
    }
    // The timer is the context's child, so it may already be gone with it; and a handle may be
    // dropped from the timer's own slot, where deleting the timer at once is not allowed.
    ~QtTimerHandle() override
    {
        if (!m_timer)
            return;
        m_timer->stop();
        m_timer->deleteLater();
    }

private:
    QPointer<QTimer> m_timer;
};

} // namespace

std::unique_ptr<TimerHandle> QtModelTimers::repeating(std::chrono::milliseconds interval, QObject *context,
                                                      std::function<void()> tick)
{
    return std::make_unique<QtTimerHandle>(interval, false, context, std::move(tick));
}

std::unique_ptr<TimerHandle> QtModelTimers::once(std::chrono::milliseconds delay, QObject *context,
                                                 std::function<void()> fire)
{
    return std::make_unique<QtTimerHandle>(delay, true, context, std::move(fire));
}

} // namespace corbelan
