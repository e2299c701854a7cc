/*
 * Delivers hand-sent volume and disk events to subscribers, and drops a subscriber when its watch
 * is destroyed. watch() files the handlers under a new id and returns a token whose destructor
 * removes that id. send() runs the handlers on the caller's thread before it returns. There is no
 * lock, so calls must not overlap across threads.
 */
#include "FixtureVolumeWatching.h"

namespace corbelan {
namespace {

class FixtureWatch final : public VolumeWatch
{
public:
    explicit FixtureWatch(std::function<void()> end)
        : m_end(std::move(end))
    {
    }
    ~FixtureWatch() override { m_end(); }

private:
    std::function<void()> m_end;
};

} // namespace

FixtureVolumeWatching::FixtureVolumeWatching()
    : m_subscribers(std::make_shared<Subscribers>())
{
}

std::unique_ptr<VolumeWatch> FixtureVolumeWatching::watch(Handlers handlers) const
{
    const int id = m_subscribers->nextId++;
    m_subscribers->list.append(Subscriber{id, std::move(handlers)});
    // Held weakly so that a watch may outlive this object; its end then finds no list and does
    // nothing.
    std::weak_ptr<Subscribers> subscribers = m_subscribers;
    return std::make_unique<FixtureWatch>([subscribers, id] {
        if (const auto alive = subscribers.lock())
            alive->list.removeIf([id](const Subscriber &subscriber) { return subscriber.id == id; });
    });
}

void FixtureVolumeWatching::send(const VolumeEvent &event) const
{
    // Walks a copy, since a handler that starts or ends a watch changes the live list, which would
    // upset the loop.
    const QList<Subscriber> subscribers = m_subscribers->list;
    for (const Subscriber &subscriber : subscribers) {
        if (subscriber.handlers.volume)
            subscriber.handlers.volume(event);
    }
}

void FixtureVolumeWatching::send(const DiskEvent &event) const
{
    const QList<Subscriber> subscribers = m_subscribers->list;
    for (const Subscriber &subscriber : subscribers) {
        if (subscriber.handlers.disk)
            subscriber.handlers.disk(event);
    }
}

qsizetype FixtureVolumeWatching::watchCount() const
{
    return m_subscribers->list.size();
}

} // namespace corbelan
