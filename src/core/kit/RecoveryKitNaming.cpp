/*
 * Plain string tests that sort directory entries into kit folders, guides, plans and patcher
 * packages.
 */
#include "kit/RecoveryKitNaming.h"

namespace corbelan::RecoveryKitNaming {

bool isKitFolder(const QString &name)
{
    // The ".." test applies anywhere in the name, so "Tessary Recovery Kit..old" is refused as
    // well.
    if (name.contains(QLatin1Char('/')) || name.contains(QStringLiteral("..")) || name.startsWith(QLatin1Char('.')))
        return false;
    return name.startsWith(folderPrefix) || name.startsWith(legacyFolderPrefix);
}

bool isGuide(const QString &name)
{
    return name == guide || name == legacyGuide;
}

bool isPlan(const QString &name)
{
    return name.toLower().endsWith(QStringLiteral(".html")) && name != guide;
}

bool isPatcherPackage(const QString &name)
{
    return name.startsWith(QStringLiteral("OpenCore-Patcher")) && name.endsWith(QStringLiteral(".pkg"));
}

} // namespace corbelan::RecoveryKitNaming
