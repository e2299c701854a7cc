#include "views/common/OfficialLinks.h"

#include "process/DiagnosticsLog.h"

#include <QDesktopServices>
#include <QOperatingSystemVersion>
#include <QUrl>

namespace corbelan::OfficialLinks {

std::optional<QString> openFilesAndFoldersPrivacy()
{
    // A settings address, not a web page: it goes straight to the desktop, never through the
    // https-only link opener, which would refuse it.
    if (QOperatingSystemVersion::currentType() != QOperatingSystemVersion::MacOS) {
        DiagnosticsLog::shared().record(QStringLiteral("links"),
                                        QStringLiteral("Files and Folders privacy settings requested; not on macOS"));
        return QStringLiteral("The Files and Folders privacy settings are part of macOS and can’t be opened on this "
                              "system. Check that Tessary may write to the USB, or save the kit to a folder.");
    }
    if (!QDesktopServices::openUrl(QUrl(QString::fromLatin1(filesAndFoldersPrivacy))))
        return QStringLiteral("macOS couldn’t open the Files and Folders privacy settings.");
    return std::nullopt;
}

} // namespace corbelan::OfficialLinks
