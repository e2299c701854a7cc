#include "models/Executor.h"

#include <QThreadPool>

namespace corbelan {

void ThreadPoolExecutor::start(std::function<void()> job, Priority priority)
{
    // The pool runs higher numbers first.
    const int poolPriority = priority == Priority::UserInitiated ? 1 : 0;
    QThreadPool::globalInstance()->start(std::move(job), poolPriority);
}

} // namespace corbelan
