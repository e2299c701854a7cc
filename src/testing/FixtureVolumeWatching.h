#pragma once

#include "platform/VolumeWatching.h"

#include <QList>

namespace corbelan {

// Events a test sends by hand: each goes at once to every watch still alive.
class FixtureVolumeWatching final : public VolumeWatching
{
public:
    FixtureVolumeWatching();

    [[nodiscard]] std::unique_ptr<VolumeWatch> watch(Handlers handlers) const override;

    void send(const VolumeEvent &event) const;
    void send(const DiskEvent &event) const;
    // Watches currently alive.
    [[nodiscard]] qsizetype watchCount() const;

private:
    struct Subscriber
    {
        int id = 0;
        Handlers handlers;
    };
    struct Subscribers
    {
        int nextId = 0;
        QList<Subscriber> list;
    };

    std::shared_ptr<Subscribers> m_subscribers;
};

} // namespace corbelan
