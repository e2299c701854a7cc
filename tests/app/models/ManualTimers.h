/*
 * Gives tests a ModelTimers whose time moves only in advance(), so timer-driven code runs without
 * waiting. Both kinds of timer go through add(), which stores an Entry and returns a Handle
 * sharing it. Destroying the handle marks the entry dead, so the caller must keep it for as long
 * as the timer should run.
 */
#pragma once

#include "models/ModelTimers.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace corbelan::testing {

// Timers on a clock the test moves: advance() fires every timer that falls due, in time order,
// on the test's thread.
class ManualTimers final : public ModelTimers
{
public:
    std::unique_ptr<TimerHandle> repeating(std::chrono::milliseconds interval, QObject *context,
                                           std::function<void()> tick) override
    {
        return add(interval, true, context, std::move(tick));
    }

    std::unique_ptr<TimerHandle> once(std::chrono::milliseconds delay, QObject *context,
                                      std::function<void()> fire) override
    {
        return add(delay, false, context, std::move(fire));
    }

    void advance(std::chrono::milliseconds step)
    {
        const std::chrono::milliseconds end = m_now + step;
        for (;;) {
            Entry *next = nullptr;
            for (const auto &entry : m_entries) {
                // The search starts afresh after each callback, which may have added or stopped
                // timers. On a tie the strict comparison keeps the entry added first.
                if (entry->alive && entry->due <= end && (!next || entry->due < next->due))
                    next = entry.get();
            }
            if (!next)
                break;
            // The clock stands at the due time during the callback. In a step of 100 ms, a timer
            // due at 30 that starts one of 50 sees it fire at 80.
            m_now = next->due;
            if (next->repeats)
                next->due += next->interval;
            else
                next->alive = false;
            // The QPointer turns null once the context is destroyed, so the timer is retired
            // instead of called.
            if (next->context)
                next->fire();
            else
                next->alive = false;
        }
        m_now = end;
    }

    // Timers scheduled and not yet stopped or spent.
    [[nodiscard]] std::size_t active() const
    {
        return static_cast<std::size_t>(
            std::count_if(m_entries.cbegin(), m_entries.cend(), [](const auto &entry) { return entry->alive; }));
    }

private:
    struct Entry
    {
        std::chrono::milliseconds due{};
        std::chrono::milliseconds interval{};
        bool repeats = false;
        bool alive = true;
        QPointer<QObject> context;
        std::function<void()> fire;
    };

    class Handle final : public TimerHandle
    {
    public:
        explicit Handle(std::shared_ptr<Entry> entry)
            : m_entry(std::move(entry))
        {
        }
        ~Handle() override { m_entry->alive = false; }

    private:
        std::shared_ptr<Entry> m_entry;
    };

    std::unique_ptr<TimerHandle> add(std::chrono::milliseconds delay, bool repeats, QObject *context,
                                     std::function<void()> fire)
    {
        auto entry = std::make_shared<Entry>();
        entry->due = m_now + delay;
        entry->interval = delay;
        entry->repeats = repeats;
        entry->context = context;
        entry->fire = std::move(fire);
        m_entries.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    std::chrono::milliseconds m_now{0};
    // Dead entries stay here, so the pointer advance() holds remains valid while a callback adds
    // timers.
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace corbelan::testing
