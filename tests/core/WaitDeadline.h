#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace corbelan {

// How long a wait on another thread or process may take before the test fails. It only bounds
// a wait that would otherwise hang; no outcome depends on it.
constexpr std::chrono::seconds kWaitLimit{60};

// Turns the event loop until `done` answers true. Fails, naming `what`, when `limit` passes first.
[[nodiscard]] inline ::testing::AssertionResult turnUntil(const std::function<bool()> &done, const char *what,
                                                          std::chrono::milliseconds limit = kWaitLimit)
{
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return ::testing::AssertionFailure()
                   << "gave up waiting for " << what << " after "
                   << std::chrono::duration_cast<std::chrono::seconds>(limit).count() << " s";
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return ::testing::AssertionSuccess();
}

} // namespace corbelan
