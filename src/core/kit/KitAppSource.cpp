/*
 * Decides whether a path is a copy of this program that a kit can carry, and names its executable.
 * The folder's suffix picks the test: an app bundle is recognised by what its property list says,
 * an installed folder by its layout and by having the same contents as the running program. Each
 * test leaves at the first mismatch with nothing, so a result means that every check of that form
 * passed.
 */
#include "kit/KitAppSource.h"

#include "foundation/Error.h"
#include "foundation/PropertyList.h"
#include "foundation/Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <sys/stat.h>

namespace corbelan {
namespace {

const QStringList kBundleIdentifiers = {QStringLiteral("com.quenwick.Corbelan"),
                                        QStringLiteral("com.quenwick.Corbelan.dev")};
const QString kInstalledExecutable = QStringLiteral("bin/tessary");
// The plist of a real bundle is a few kilobytes; a larger one is not ours.
constexpr qint64 kMaximumInfoPlistBytes = qint64{1024} * 1024;

std::optional<KitAppSource> bundle(const QString &folder)
{
    const QFileInfo info(folder);
    // A folder called just ".app" has the right suffix but no name before it, so it is refused as
    // well.
    if (info.suffix() != QLatin1String("app") || info.fileName() == QLatin1String(".app"))
        return std::nullopt;
    QFile plist(folder + QStringLiteral("/Contents/Info.plist"));
    // The size is tested before reading, so an oversized file is refused whole instead of being
    // parsed from a cut-off beginning.
    if (!plist.open(QIODevice::ReadOnly) || plist.size() > kMaximumInfoPlistBytes)
        return std::nullopt;
    const std::optional<QVariant> parsed = parsePropertyList(plist.read(kMaximumInfoPlistBytes));
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap values = parsed->toMap();
    const QVariant identifier = values.value(QStringLiteral("CFBundleIdentifier"));
    // The type is checked first because QVariant would convert a number to text; only a real
    // string may match an identifier.
    if (identifier.typeId() != QMetaType::QString || !kBundleIdentifiers.contains(identifier.toString()))
        return std::nullopt;
    const QVariant executable = values.value(QStringLiteral("CFBundleExecutable"));
    if (executable.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString name = executable.toString();
    // The name is joined to Contents/MacOS/ below, so a slash or ".." could make the path point
    // outside that folder. The test is broad: a name such as "a..b" is refused too.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")))
        return std::nullopt;
    return KitAppSource{folder, QStringLiteral("Contents/MacOS/") + name};
}

bool isPlainFile(const QString &path)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a link to a regular file is not plain; isPlainFolder works
    // the same way for folders.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isPlainFolder(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<KitAppSource> installedFolder(const QString &folder, const QString &runningExecutable)
{
    // A shared prefix such as /usr holds other programs too; only a prefix of our own is copied.
    const QStringList programs = QDir(folder + QStringLiteral("/bin"))
                                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The whole listing must equal this one name, so even a hidden extra entry in bin/ rules the
    // folder out.
    if (programs != QStringList{QStringLiteral("tessary")} || !isPlainFolder(folder + QStringLiteral("/bin"))
        || !isPlainFolder(folder + QStringLiteral("/share/tessary")))
        return std::nullopt;
    const QString executable = folder + QLatin1Char('/') + kInstalledExecutable;
    // Comparing sizes first avoids hashing two files that cannot be equal. QFileInfo follows links
    // here, which the default /proc/self/exe needs to give the program's own size.
    if (!isPlainFile(executable) || QFileInfo(executable).size() != QFileInfo(runningExecutable).size())
        return std::nullopt;
    // A file that cannot be hashed, whether reported by an empty result or an Error, counts as no
    // match; catching it keeps identify() from throwing.
    try {
        const std::optional<QString> candidate = sha256HexOfFile(executable);
        const std::optional<QString> running = sha256HexOfFile(runningExecutable);
        if (!candidate || !running || *candidate != *running)
            return std::nullopt;
    } catch (const Error &) {
        return std::nullopt;
    }
    return KitAppSource{folder, kInstalledExecutable};
}

} // namespace

std::optional<KitAppSource> KitAppSource::identify(const QString &path, const QString &runningExecutable)
{
    // Cleaning drops a trailing slash; without that, "Name.app/" would have an empty file name and
    // no "app" suffix, and would be tested as an installed folder.
    const QString folder = QDir::cleanPath(path);
    // The suffix decides for good: a bundle that fails its test is not tried as an installed
    // folder.
    if (QFileInfo(folder).suffix() == QLatin1String("app"))
        return bundle(folder);
    return installedFolder(folder, runningExecutable);
}

} // namespace corbelan
