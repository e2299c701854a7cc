#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace corbelan {

// One announcement as it was posted: the sentence, the window it was posted on and its priority.
struct Announcement
{
    QString message;
    QPointer<QWidget> window;
    int priority = 0;
};

// The one way the program tells assistive technology about something that just happened. The
// sentence goes to the program's main window, else to the active window; with neither it is
// dropped. There is no announcement event in this toolkit, so the sentence is set on a live
// status element of that window and an accessibility event is posted for it.
namespace Announcer {

// The platform's high priority, which interrupts what is being read.
inline constexpr int kHighPriority = 90;

void announce(const QString &message);

// The latest announcements posted (at most a few dozen), oldest first, for tests and
// diagnostics.
[[nodiscard]] QList<Announcement> recent();
void clearRecent();

} // namespace Announcer

} // namespace corbelan
