#pragma once

#include <chrono>
#include <functional>

#include <time.h>

// Present only in a program built with AddressSanitizer or ThreadSanitizer, where every
// instrumented call costs more.
extern "C" void __asan_init() __attribute__((weak));
extern "C" void __tsan_init() __attribute__((weak));

namespace corbelan {

// Whose processor time is counted: the calling thread's, or the whole process's where the work
// runs on threads of its own.
enum class CpuClock { ThisThread, Process };

// Processor time, not wall-clock time: a busy machine stretches how long work takes, but not
// how much processor time it costs, so a bound on it holds at any load.
[[nodiscard]] inline std::chrono::nanoseconds cpuTimeNow(CpuClock clock)
{
    timespec now{};
    ::clock_gettime(clock == CpuClock::ThisThread ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The processor time `work` cost.
[[nodiscard]] inline std::chrono::milliseconds cpuTimeOf(const std::function<void()> &work, CpuClock clock)
{
    const std::chrono::nanoseconds before = cpuTimeNow(clock);
    work();
    return std::chrono::duration_cast<std::chrono::milliseconds>(cpuTimeNow(clock) - before);
}

// How many times more processor time the same work costs in a sanitized build.
[[nodiscard]] inline int sanitizerCostFactor()
{
    return &__tsan_init != nullptr ? 8 : &__asan_init != nullptr ? 4 : 1;
}

} // namespace corbelan
