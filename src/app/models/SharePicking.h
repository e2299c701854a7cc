#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace corbelan {

// What a share picker tells its session. Called on the main thread.
class SharePickerEvents
{
public:
    virtual ~SharePickerEvents() = default;

    // The picker is about to offer its services.
    virtual void servicesOffered() = 0;
    // The user chose the service with this title, or none (the picker was dismissed or closed).
    virtual void serviceChosen(const std::optional<QString> &title) = 0;
    // The chosen service delivered the file.
    virtual void shared() = 0;
    // The chosen service could not deliver the file; `userCancelled` when the user stopped it.
    virtual void shareFailed(const QString &reason, bool userCancelled) = 0;
    // The chosen service could not be opened at all; the file stays offered where it is.
    virtual void serviceUnavailable() = 0;
};

// The system's list of ways to send a file somewhere. One picker serves one session.
class SharePicking
{
public:
    virtual ~SharePicking() = default;

    // Shows the services for `file` next to `anchor`; `events` must outlive the picker.
    virtual void show(const QString &file, QWidget *anchor, SharePickerEvents &events) = 0;
    // Closes an open picker; it then reports that no service was chosen.
    virtual void close() = 0;
};

} // namespace corbelan
