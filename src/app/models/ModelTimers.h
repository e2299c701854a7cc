#pragma once

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace corbelan {

// A scheduled timer; destroying the handle stops it.
class TimerHandle
{
public:
    virtual ~TimerHandle() = default;
};

// Main-thread timers of the models. The program's are QTimers; tests fire them by hand from a
// clock they move themselves.
class ModelTimers
{
public:
    virtual ~ModelTimers() = default;

    // Calls `tick` every `interval`, the first time one interval from now, on `context`'s thread
    // while `context` lives and the handle is kept.
    [[nodiscard]] virtual std::unique_ptr<TimerHandle> repeating(std::chrono::milliseconds interval, QObject *context,
                                                                 std::function<void()> tick) = 0;
    // Calls `fire` once after `delay`, under the same rules.
    [[nodiscard]] virtual std::unique_ptr<TimerHandle> once(std::chrono::milliseconds delay, QObject *context,
                                                            std::function<void()> fire) = 0;
};

// QTimer on the main thread's event loop.
class QtModelTimers final : public ModelTimers
{
public:
    [[nodiscard]] std::unique_ptr<TimerHandle> repeating(std::chrono::milliseconds interval, QObject *context,
                                                         std::function<void()> tick) override;
    [[nodiscard]] std::unique_ptr<TimerHandle> once(std::chrono::milliseconds delay, QObject *context,
                                                    std::function<void()> fire) override;
};

} // namespace corbelan
