#pragma once

#include "media/InstallerUSBTarget.h"

#include <QString>

#include <sys/types.h>

namespace corbelan {

// The one POSIX shell script that makes an installer USB as root, and the AppleScript line that
// launches it detached under an administrator prompt. The script trusts nothing checked before the
// prompt: it checks its own files, Apple's tool and the target disk again, refuses Time Machine
// disks, and reports through the status file (one short line each, appended):
//   WRAPPER <pid> | CHECK <pid> | AUTHORIZED | FORMATTING | STARTED <pid>
//   | RESULT ok | RESULT stopped | RESULT failed <code>
// Pure text generation; nothing here touches a file or runs anything.
class InstallerUSBScript final
{
public:
    // Where the script finds its tools, and the checks it makes. Every caller in the program uses
    // the defaults; tests point the paths at small stand-ins. Paths are written unquoted.
    struct Tools
    {
        QString diskutil = QStringLiteral("/usr/sbin/diskutil");
        QString tmutil = QStringLiteral("/usr/bin/tmutil");
        QString codesign = QStringLiteral("/usr/bin/codesign");
        QString plutil = QStringLiteral("/usr/bin/plutil");
        QString grep = QStringLiteral("/usr/bin/grep");
        QString pkill = QStringLiteral("/usr/bin/pkill");
        QString stat = QStringLiteral("/usr/bin/stat");
        QString sleep = QStringLiteral("/bin/sleep");
        QString kill = QStringLiteral("/bin/kill");
        QString mountRoot = QStringLiteral("/Volumes");
        bool requireRootOwner = true;
        bool requireAppleSignature = true;
        int formatTimeoutSeconds = 300;
        int installerTimeoutSeconds = 14400;

        bool operator==(const Tools &) const = default;
    };

    static inline const QString kPlistBuddy = QStringLiteral("/usr/libexec/PlistBuddy");
    static inline const QString kSed = QStringLiteral("/usr/bin/sed");
    static inline const QString kPrompt =
        QStringLiteral("Tessary needs your permission to erase the USB drive you chose and make it a macOS installer.");

    InstallerUSBScript() = delete;

    // 'text' with every ' written as '\'' : one word for a POSIX shell, whatever it holds.
    [[nodiscard]] static QString quoted(const QString &text);

    // The whole script for one run.
    [[nodiscard]] static QString wrapper(const QString &installerApp, const InstallerUSBTarget &target,
                                         const QString &logFile, const QString &statusFile, const QString &cancelFile,
                                         qint32 ownerPID, quint32 ownerUID, const Tools &tools);

    // do shell script "/bin/sh -c '<script>' >/dev/null 2>&1 </dev/null &" [with administrator
    // privileges with prompt "…"], escaped once for AppleScript; for osascript -e.
    [[nodiscard]] static QString appleScript(const QString &wrapper, bool privileged);
};

} // namespace corbelan
