#pragma once

#include <functional>

namespace corbelan {

// Tells the program when the computer is about to sleep and when it has woken. The handlers run
// on the main thread. Where the system says nothing, they are never called.
class SleepWakeNotifications
{
public:
    virtual ~SleepWakeNotifications() = default;

    // Replaces the handlers; empty functions stop the calls.
    virtual void setHandlers(std::function<void()> willSleep, std::function<void()> didWake) = 0;
};

} // namespace corbelan
