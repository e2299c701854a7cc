#pragma once

#include "platform/PowerAssertions.h"

#include <QString>

namespace corbelan {

// Reads systemd-logind's inhibitor locks (ListInhibitors on org.freedesktop.login1) over D-Bus.
// A "sleep" lock keeps the system awake (PreventSystemSleep), an "idle" lock the display
// (PreventUserIdleDisplaySleep); the lock's `who` is the process name and `why` the reason. Only
// locks of mode "block" count: a "delay" lock holds sleep back for a moment, it does not prevent it.
class LogindPowerAssertions final : public PowerAssertions
{
public:
    // The system bus, or the bus at `busAddress` (tests run a private one).
    explicit LogindPowerAssertions(QString busAddress = {});

    [[nodiscard]] std::optional<QHash<qint32, QList<QVariantMap>>> assertionsByProcess() const override;

private:
    QString m_busAddress;
};

} // namespace corbelan
