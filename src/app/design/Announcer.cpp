#include "design/Announcer.h"

#include "design/DesignAccessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QMainWindow>

namespace corbelan::Announcer {

namespace {

const QString kRegionName = QStringLiteral("accessibility-announcement");
constexpr qsizetype kRecentLimit = 32;

QList<Announcement> &history()
{
    static QList<Announcement> announcements;
    return announcements;
}

// The main window is the program's visible main window (the active one when there are
// several); failing that, whichever window is active.
QWidget *targetWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (qobject_cast<QMainWindow *>(active) && active->isVisible())
        return active;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible())
            return widget;
    }
    return active;
}

// A status element that draws nothing: it exists so that the sentence has an element to live on.
QWidget *liveRegion(QWidget *window)
{
    if (auto *existing = window->findChild<QWidget *>(kRegionName, Qt::FindDirectChildrenOnly))
        return existing;
    auto *region = new QWidget(window);
    region->setObjectName(kRegionName);
    region->setAttribute(Qt::WA_TransparentForMouseEvents);
    region->setFocusPolicy(Qt::NoFocus);
    region->setGeometry(0, 0, 1, 1);
    region->lower();
    markSummarised(region, QAccessible::StatusBar);
    region->show();
    return region;
}

} // namespace

void announce(const QString &message)
{
    QWidget *window = targetWindow();
    if (!window)
        return;
    // Setting the name posts the accessibility event (a name change of the status element).
    liveRegion(window)->setAccessibleName(message);

    QList<Announcement> &announcements = history();
    announcements.append({message, window, kHighPriority});
    if (announcements.size() > kRecentLimit)
        announcements.removeFirst();
}

QList<Announcement> recent()
{
    return history();
}

void clearRecent()
{
    history().clear();
}

} // namespace corbelan::Announcer
