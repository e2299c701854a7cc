#pragma once

#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <memory>

namespace corbelan {

// A worker thread may have a small stack: 512 KiB is what macOS gives one.
inline constexpr uint kSmallStack = 512 * 1024;

// Runs `work` on a thread of its own with a 512 KiB stack; false when it has not ended by the
// deadline. It is waited for all the same, so that no thread outlives the caller.
inline bool onSmallStack(const std::function<void()> &work, QDeadlineTimer deadline = QDeadlineTimer::Forever)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(kSmallStack);
    thread->start();
    const bool inTime = thread->wait(deadline);
    if (!inTime)
        thread->wait();
    return inTime;
}

} // namespace corbelan
