#pragma once

#include "platform/SleepWakeNotifications.h"

#include <QObject>
#include <QString>

namespace corbelan {

// Sleep and wake from systemd-logind's PrepareForSleep signal on the system bus: true before
// the system sleeps, false after it woke. Signals from any sender but the owner of logind's
// name are ignored. Without logind or a system bus nothing is reported.
// Create and use on the main thread.
class LogindSleepWake final : public QObject, public SleepWakeNotifications
{
    Q_OBJECT

public:
    // The system bus, or the bus at `busAddress` (tests run a private one).
    explicit LogindSleepWake(QString busAddress = {});
    ~LogindSleepWake() override;

    void setHandlers(std::function<void()> willSleep, std::function<void()> didWake) override;

    // The signal subscription was accepted by the bus.
    [[nodiscard]] bool isListening() const { return m_listening; }

private slots:
    void prepareForSleep(bool sleeping);

private:
    QString m_connectionName;
    std::function<void()> m_willSleep;
    std::function<void()> m_didWake;
    bool m_listening = false;
};

} // namespace corbelan
