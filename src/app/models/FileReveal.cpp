#include "models/FileReveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace corbelan {

namespace {

const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");

bool openParentFolder(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

bool revealInFileManager(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asking the bus daemon who owns the name is quick; only a running file manager is called, so
    // a failure to open the folder is known here rather than lost in a reply.
    const QDBusConnectionInterface *daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon || !daemon->isServiceRegistered(kFileManager).value())
        return openParentFolder(path);
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManager, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       kFileManager, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asynchronous: a file manager that is slow to start must not freeze the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path](QDBusPendingCallWatcher *done) {
        if (done->isError())
            openParentFolder(path);
        done->deleteLater();
    });
    return true;
}

} // namespace corbelan
