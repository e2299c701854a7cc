#pragma once

#include "platform/UserNotifications.h"

#include <QHash>
#include <QString>

#include <memory>

class QObject;

namespace corbelan {

// Notifications through the desktop's notification service (org.freedesktop.Notifications on
// the session bus). The service numbers each notification; a later post with the same
// identifier passes that number as replaces_id, so it replaces the earlier one. Calls are
// asynchronous: a missing service or bus costs nothing. There is no permission to ask for.
class FreedesktopNotifications final : public UserNotifications
{
public:
    // The session bus, or the bus at `busAddress` (tests run a private one).
    explicit FreedesktopNotifications(QString busAddress = {});
    ~FreedesktopNotifications() override;
    FreedesktopNotifications(const FreedesktopNotifications &) = delete;
    FreedesktopNotifications &operator=(const FreedesktopNotifications &) = delete;

    void requestAuthorization() override {}
    void post(const QString &identifier, const QString &title, const QString &body) override;

    // Calls whose reply has not arrived yet.
    [[nodiscard]] int pendingReplies() const { return m_pending; }

private:
    QString m_connectionName;
    // Parents the reply watchers, so no reply outlives this object.
    std::unique_ptr<QObject> m_context;
    QHash<QString, quint32> m_shown;
    int m_pending = 0;
};

} // namespace corbelan
