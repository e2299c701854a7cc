#pragma once

#include "media/AppleFullInstaller.h"
#include "media/LocalInstaller.h"
#include "media/PatcherStatus.h"
#include "process/ToolRunning.h"

#include <QList>
#include <QString>

#include <memory>
#include <variant>

namespace corbelan {

// Reads what this Mac already holds for a move to another macOS release: the full installer apps
// in the Applications folder and the state of OpenCore Legacy Patcher. The patcher is never run;
// only its receipt, app, root-patch record and NVRAM variables are read. Every reading is
// synchronous and never fails: a fact that cannot be read is left absent. Run it off the main
// thread; the patcher status can take 20 s and the catalog 90 s.
class InstallerAndPatcherScanner final
{
public:
    // The locations every caller passes on a Mac.
    static inline const QString kApplicationsFolder = QStringLiteral("/Applications");
    static inline const QString kRootPatchRecord =
        QStringLiteral("/System/Library/CoreServices/OpenCore-Legacy-Patcher.plist");
    static inline const QString kPatcherApp =
        QStringLiteral("/Library/Application Support/Dortania/OpenCore-Patcher.app");

    static constexpr qsizetype kMaximumInstallers = 16;
    static constexpr qsizetype kMaximumCatalogLines = 200;

    InstallerAndPatcherScanner(std::shared_ptr<const ToolRunning> runner, QString applicationsFolder,
                               QString rootPatchRecord, QString patcherApp);

    // At most the first 16 "Install macOS….app" names in code-point order are examined; one of
    // them that is no Apple installer leaves a gap rather than letting a later one in.
    [[nodiscard]] QList<LocalInstaller> localInstallers() const;

    [[nodiscard]] PatcherStatus patcherStatus() const;

    // Apple's full-installer catalog as `softwareupdate --list-full-installers` prints it.
    [[nodiscard]] std::variant<QList<AppleFullInstaller>, ToolFailure> appleFullInstallers() const;

    // One record per catalog line that names a title, version, build and a size in KiB, in line
    // order, duplicates kept; only the first 200 non-empty lines are read.
    [[nodiscard]] static QList<AppleFullInstaller> parseFullInstallers(const QString &output);

private:
    [[nodiscard]] std::optional<QString> nvram(const QString &variable) const;

    std::shared_ptr<const ToolRunning> m_runner;
    QString m_applicationsFolder;
    QString m_rootPatchRecord;
    QString m_patcherApp;
};

} // namespace corbelan
