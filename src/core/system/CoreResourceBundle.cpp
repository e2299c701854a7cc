/*
 * Finds the resource folder by trying candidate folders in order, then gives out paths of files
 * lying directly in it. The configured candidates are shared state behind a mutex, and shared()
 * reads them once, on its first call.
 */
#include "system/CoreResourceBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace corbelan {
namespace {

std::mutex &rootsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Nullopt means that no candidates were set, so the defaults apply. An empty list that was set is
// kept as it is and leaves shared() nothing to find.
std::optional<QStringList> &configuredRoots()
{
    static std::optional<QStringList> roots;
    return roots;
}

// Without an application object the link to the running binary is resolved and its last part cut
// off, so /opt/app/bin/tool gives /opt/app/bin. If the link can't be resolved the result is empty,
// and searchRoots() skips it.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Command-line modes may ask before an application object exists.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

} // namespace

QString CoreResourceBundle::name()
{
    return QStringLiteral(TESSARY_BUNDLE_NAME);
}

QStringList CoreResourceBundle::searchRoots(const QString &programFolder_, const QString &installDataFolder)
{
    QStringList roots;
    // For /opt/app/bin this adds /opt/app/bin and /opt/app/share/tessary. The ".." is resolved in
    // the text alone, without looking at the disk.
    if (!programFolder_.isEmpty()) {
        roots.append(QDir::cleanPath(programFolder_));
        roots.append(QDir::cleanPath(programFolder_ + QStringLiteral("/../share/tessary")));
    }
    if (!installDataFolder.isEmpty())
        roots.append(QDir::cleanPath(installDataFolder));
    roots.removeDuplicates();
    return roots;
}

QStringList CoreResourceBundle::defaultSearchRoots()
{
    return searchRoots(programFolder(), QStringLiteral(TESSARY_INSTALL_DATADIR));
}

std::optional<CoreResourceBundle> CoreResourceBundle::locate(const QStringList &roots)
{
    for (const QString &root : roots) {
        const QFileInfo candidate(QDir(root).filePath(name()));
        // A folder needs execute permission as well as read permission before the files in it can
        // be opened.
        if (candidate.isDir() && candidate.isReadable() && candidate.isExecutable())
            return CoreResourceBundle(candidate.absoluteFilePath());
    }
    return std::nullopt;
}

void CoreResourceBundle::setSearchRoots(const QStringList &roots)
{
    const std::lock_guard lock(rootsMutex());
    configuredRoots() = roots;
}

const CoreResourceBundle &CoreResourceBundle::shared()
{
    static const CoreResourceBundle bundle = [] {
        QStringList roots;
        {
            // The lock covers only the copying of the list, not the disk search that follows.
            const std::lock_guard lock(rootsMutex());
            roots = configuredRoots().value_or(defaultSearchRoots());
        }
        std::optional<CoreResourceBundle> found = locate(roots);
        if (!found)
            qFatal("unable to find bundle named Corbelan_CorbelanCore");
        return *found;
    }();
    return bundle;
}

std::optional<QString> CoreResourceBundle::resourcePath(const QString &fileName) const
{
    // A slash could lead out of the folder, and a null character could end the name early in
    // system calls.
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QChar(u'\0')))
        return std::nullopt;
    const QFileInfo file(QDir(m_path).filePath(fileName));
    if (!file.isFile())
        return std::nullopt;
    return file.absoluteFilePath();
}

CoreResourceBundle::CoreResourceBundle(QString path)
    : m_path(std::move(path))
{
}

} // namespace corbelan
