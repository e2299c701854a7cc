#pragma once

#include <QString>

namespace corbelan {

// The desktop's user notifications, as the health alerts use them. Main thread only; nothing
// blocks and nothing fails: a notification the desktop cannot or may not show is dropped.
class UserNotifications
{
public:
    virtual ~UserNotifications() = default;

    // Asks to show alerts with sound; the answer is not reported.
    virtual void requestAuthorization() = 0;
    // Shows a notification now, with the default sound. One with the identifier of an earlier
    // notification takes that one's place.
    virtual void post(const QString &identifier, const QString &title, const QString &body) = 0;
};

} // namespace corbelan
