#pragma once

#include "app/views/LiveWork.h"

#include "design/InteractiveControl.h"
#include "media/InstallerUSBRunning.h"
#include "models/PreflightServices.h"
#include "testing/FixtureInstallerUSBRunning.h"
#include "views/usb/InstallerUSBSheet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace corbelan::testing {

// What Apple's tool logs while it erases the stick.
inline constexpr const char *kErasedLog = "Erasing disk: 0%... 10%... 100%\n";

// What making an installer USB asks of a Mac that this system lacks: Apple's installer in
// Applications, a stick mounted under /Volumes as the disk readers see it, Apple's signature on the
// installer, and the privileged session, a stand-in the test moves by hand. Once the test says
// Apple's tool wrote the installer (installerWritten), the stick reads as a Mac reads a new
// installer USB: its volume renamed after the installer, the installer's files, the GUID layout
// and an EFI partition on it. Spare sticks make the chooser taller than the sheet's content area.
struct InstallerUSBStandIns
{
    static constexpr qint64 kDiskBytes = 32'000'000'000;

    // The installer Apple's tool wrote on the stick, read by the program's jobs.
    class Written final
    {
    public:
        void set(const QString &name)
        {
            std::lock_guard lock(m_mutex);
            m_name = name;
        }
        [[nodiscard]] std::optional<QString> name() const
        {
            std::lock_guard lock(m_mutex);
            return m_name;
        }

    private:
        mutable std::mutex m_mutex;
        std::optional<QString> m_name;
    };

    [[nodiscard]] std::function<void(PreflightServices &)> adjust() const
    {
        return [runs = runs, written = written, spares = spareSticks](PreflightServices &services) {
            services.installers = [] {
                // One installer for each release the plan may aim at.
                const QList<std::pair<const char *, const char *>> releases{
                    {"Big Sur", "11.7.10"}, {"Monterey", "12.7.6"}, {"Ventura", "13.7.4"}, {"Sonoma", "14.7.4"}};
                QList<LocalInstaller> installers;
                for (const auto &[name, version] : releases) {
                    LocalInstaller installer;
                    installer.name = QStringLiteral("Install macOS ") + QString::fromLatin1(name);
                    installer.path = QStringLiteral("/Applications/") + installer.name + QStringLiteral(".app");
                    installer.version = QString::fromLatin1(version);
                    installers << installer;
                }
                return installers;
            };
            services.storage = [read = services.storage, written,
                                spares](const std::optional<TimeMachineStatus> &backups) {
                StorageInventory inventory = read(backups);
                ExternalDisk disk;
                disk.id = QStringLiteral("disk4");
                disk.name = QStringLiteral("Stick A");
                disk.sizeBytes = kDiskBytes;
                disk.connection = QStringLiteral("USB");
                const QString volume =
                    written->name() ? QStringLiteral("Install macOS ") + *written->name() : QStringLiteral("STICK");
                disk.volumes = {
                    {volume, QStringLiteral("/Volumes/") + volume, 31'000'000'000, QStringLiteral("ExFAT")}};
                QList<ExternalDisk> disks{disk};
                for (int spare = 1; spare <= spares; ++spare) {
                    ExternalDisk more = disk;
                    more.id = QStringLiteral("disk") + QString::number(10 + spare);
                    more.name = QStringLiteral("Spare ") + QString::number(spare);
                    const QString name = QStringLiteral("USB") + QString::number(spare);
                    more.volumes = {
                        {name, QStringLiteral("/Volumes/") + name, 31'000'000'000, QStringLiteral("ExFAT")}};
                    disks << more;
                }
                inventory.externalDisks = disks;
                return inventory;
            };
            services.usbScan = [scan = services.usbScan, written](const std::optional<TimeMachineStatus> &backups,
                                                                  const std::optional<PatcherDownloadOffer> &offer) {
                RecoveryUSBScan result = scan(backups, offer);
                const std::optional<QString> name = written->name();
                for (RecoveryUSBReport &report : result.drives) {
                    if (!name || report.id != QStringLiteral("disk4"))
                        continue;
                    report.gptLayout = USBEvidence::Found;
                    report.efiPartition = USBEvidence::Found;
                    report.installerFiles = USBEvidence::Found;
                    report.installerName = *name;
                }
                return result;
            };
            InstallerUSBServices &usb = services.installerUSB;
            usb.runs = runs;
            usb.identify = [](const AppleInstallerUSBCommand::Choice &choice) -> std::optional<InstallerUSBTarget> {
                return InstallerUSBTarget{choice.diskID,
                                          choice.mountPath,
                                          choice.displayName,
                                          QStringLiteral("UUID-1"),
                                          choice.deviceName,
                                          choice.diskBytes,
                                          false};
            };
            usb.trustedInstaller = [](const QString &) { return true; };
            usb.fileExists = [](const QString &) { return true; };
            usb.hasBackup = [](const QString &) { return false; };
            usb.listFolder = [](const QString &) { return std::optional<QStringList>(QStringList{}); };
        };
    }

    // Apple's tool wrote the installer of `targetName` ("Sonoma") on the stick.
    void installerWritten(const QString &targetName) const { written->set(targetName); }

    // More sticks listed after "Stick A", only as volumes: the chooser grows with them.
    int spareSticks = 0;
    std::shared_ptr<FixtureInstallerUSBRunning> runs = std::make_shared<FixtureInstallerUSBRunning>();
    std::shared_ptr<Written> written = std::make_shared<Written>();
};

template <typename Widget> [[nodiscard]] Widget *child(QWidget *parent, const char *name)
{
    return parent ? parent->findChild<Widget *>(QString::fromLatin1(name)) : nullptr;
}

// Apple's tool authorised, past erasing and copying at `percent`, having logged the erase; the
// progress it reports, for the steps that follow.
[[nodiscard]] inline InstallerUSBProgress authorizeCopying(FixtureInstallerUSBRun &run, int percent)
{
    InstallerUSBProgress progress;
    progress.phase = InstallerUSBPhase::Copying;
    progress.percent = percent;
    progress.reportedPhases = {InstallerUSBPhase::Erasing, InstallerUSBPhase::Copying};
    run.setAuthorized(true);
    run.setProgress(progress);
    run.setLog(QString::fromLatin1(kErasedLog));
    return progress;
}

// The installer-USB sheet shown over `window`.
[[nodiscard]] inline InstallerUSBSheet *openSheet(QWidget &window)
{
    for (InstallerUSBSheet *sheet : window.findChildren<InstallerUSBSheet *>()) {
        if (sheet->isVisible())
            return sheet;
    }
    return nullptr;
}

// Presses the sheet's control `name`; false when it is not shown or not enabled.
[[nodiscard]] inline bool pressIn(QWidget *sheet, const char *name)
{
    auto *control = child<InteractiveControl>(sheet, name);
    if (!control || !control->isVisibleTo(sheet) || !control->isEnabled())
        return false;
    control->activate();
    ProgramUnderTest::turn();
    return true;
}

} // namespace corbelan::testing
