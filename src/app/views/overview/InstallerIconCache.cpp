#include "views/overview/InstallerIconCache.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>

namespace corbelan::InstallerIconCache {

namespace {

struct State
{
    QString applicationsFolder = QStringLiteral("/Applications");
    Lookup lookup;
    QHash<QString, std::optional<QIcon>> cache;
};

State &state()
{
    static State shared;
    return shared;
}

std::optional<QIcon> desktopIcon(const QString &appPath)
{
    const QFileInfo app(appPath);
    if (!app.exists())
        return std::nullopt;
    const QIcon icon = QFileIconProvider().icon(app);
    if (icon.isNull())
        return std::nullopt;
    return icon;
}

// A release name becomes part of a path: one that could leave the folder names no installer.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar::Null);
}

} // namespace

std::optional<QIcon> icon(const QString &name)
{
    State &shared = state();
    if (const auto cached = shared.cache.constFind(name); cached != shared.cache.cend())
        return *cached;
    std::optional<QIcon> found;
    if (isPlainName(name)) {
        const QString path =
            shared.applicationsFolder + QStringLiteral("/Install macOS ") + name + QStringLiteral(".app");
        found = shared.lookup ? shared.lookup(path) : desktopIcon(path);
    }
    shared.cache.insert(name, found);
    return found;
}

void reset()
{
    state().cache.clear();
}

QString applicationsFolder()
{
    return state().applicationsFolder;
}

void setApplicationsFolder(const QString &folder)
{
    state().applicationsFolder = folder;
    reset();
}

void setLookup(Lookup lookup)
{
    state().lookup = std::move(lookup);
    reset();
}

} // namespace corbelan::InstallerIconCache
