#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>

namespace corbelan {

// Starts work away from the main thread. The program's executor is the global thread pool;
// tests hold the jobs and run them when they choose.
class Executor
{
public:
    // How soon the work should run when the pool is busy.
    enum class Priority {
        // Work the user is waiting for, such as reading this Mac.
        UserInitiated,
        // Background readings nobody waits on.
        Utility,
    };

    virtual ~Executor() = default;

    // Runs `job` once, on any thread. `job` must not throw.
    virtual void start(std::function<void()> job, Priority priority) = 0;
};

// The global thread pool.
class ThreadPoolExecutor final : public Executor
{
public:
    void start(std::function<void()> job, Priority priority) override;
};

// Runs `work` through `executor` and hands its result to `apply` on `context`'s thread. The
// result travels through a future watched by a child of `context`, so a result that arrives
// after `context` is gone is dropped, never delivered. `work` must not throw.
template <typename Result>
void runInBackground(Executor &executor, QObject *context, Executor::Priority priority, std::function<Result()> work,
                     std::function<void(Result)> apply)
{
    auto promise = std::make_shared<QPromise<Result>>();
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, apply = std::move(apply)] {
        watcher->deleteLater();
        if (watcher->future().resultCount() > 0)
            apply(watcher->result());
    });
    promise->start();
    watcher->setFuture(promise->future());
    executor.start(
        [promise, work = std::move(work)] {
            promise->addResult(work());
            promise->finish();
        },
        priority);
}

} // namespace corbelan
