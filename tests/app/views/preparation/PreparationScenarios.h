#pragma once

#include "WiredPreparation.h"
#include "app/models/ModelTesting.h"
#include "app/views/ToolsVolumeDrive.h"

#include "design/InteractiveControl.h"
#include "kit/RecoveryToolsVolumeInspector.h"
#include "kit/RecoveryUSBVerifier.h"
#include "media/PatcherDownloadRegistry.h"
#include "models/PlannerModel.h"
#include "shell/PreparationComposition.h"
#include "views/preparation/PreparationControls.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan::testing {

// The Mac and the engine a scenario starts from.
enum class Mac {
    // A MacBook Air (M2) on macOS 14, to macOS Tahoe: Apple's own route.
    Apple,
    // The same Mac already on macOS Tahoe, to Tahoe.
    OnTarget,
    // The same Mac on Tahoe, back to Sonoma.
    Downgrade,
    // A MacBook Pro of 2013 to Sequoia: OpenCore, without a package reviewed in this version.
    OpenCore,
    // The test engine's patched Mac: OpenCore with the reviewed package offer.
    OpenCoreWithOffer,
    // The same Mac already on that release through OpenCore: the post-install checks.
    OpenCoreOnTarget,
    // An iMac of 2013 entered by hand, to Sequoia.
    HandEntered,
};

enum class Kit { None, Saved, Failed };

struct Scenario
{
    const char *name;
    Mac mac;
    // An installer of the target waits in Applications.
    bool localInstaller = false;
    // The reviewed package was downloaded and verified before.
    bool savedPackage = false;
    Kit kit = Kit::None;
    // A USB drive whose tools volume holds the plan's kit is connected.
    bool drive = false;
    // What the installation area shows (with its steps open), then what it must not show.
    QStringList installation;
    QStringList notInstallation;
    // What the recovery area shows, then what it must not show.
    QStringList recovery;
    QStringList notRecovery;
    // The control that opens the installation guide.
    const char *guide = "installation-preview-guide";
};

// Test names and failures show a scenario by its name.
inline void PrintTo(const Scenario &scenario, std::ostream *out)
{
    *out << scenario.name;
}

// A scenario for drawing, with nothing expected of it.
inline Scenario scenarioOf(Mac mac, bool localInstaller = false, bool savedPackage = false, Kit kit = Kit::None)
{
    Scenario scenario{"", mac, localInstaller, savedPackage, kit, false, {}, {}, {}, {}, ""};
    return scenario;
}

inline double targetOf(Mac mac)
{
    switch (mac) {
    case Mac::Apple:
    case Mac::OnTarget:
        return 26;
    case Mac::Downgrade:
        return 14;
    case Mac::OpenCore:
    case Mac::HandEntered:
        return 15;
    case Mac::OpenCoreWithOffer:
    case Mac::OpenCoreOnTarget:
        return 13;
    }
    return 15;
}

inline LocalInstaller installerOf(double major)
{
    LocalInstaller installer;
    installer.name = QStringLiteral("Install macOS");
    installer.path = QStringLiteral("/Applications/Install macOS.app");
    installer.version = major == 26 ? QStringLiteral("26.1") : QString::number(major) + QStringLiteral(".7");
    return installer;
}

// The package the test engine reviews, saved where the registry says and listed there.
inline void savePackage(ProgramUnderTest &program, const PatcherDownloadOffer &offer)
{
    PatcherDownloadRecord record;
    record.version = offer.version;
    record.channel = offer.channel;
    record.path = program.files.filePath(QStringLiteral("OpenCore-Patcher.pkg"));
    record.sha256 = offer.sha256.toLower();
    record.size = offer.size;
    record.sourceURL = offer.url;
    record.verifiedAt = QDateTime(QDate(2026, 4, 30), QTime(9, 0), Qt::UTC);
    QFile package(record.path);
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write(QByteArray(int(offer.size), 'p'));
    package.close();
    PatcherDownloadRegistry(program.files.filePath(QStringLiteral("Downloads.json"))).add(record);
    // The preparation reading lists the saved packages.
    program.preflight().refresh();
    program.settle();
}

// The tools volume's drive with a second volume that holds a complete installer of macOS
// `release`, as Apple's tool leaves one (its image a sparse file of the size a complete one has
// at least): diskutil's answers and the mount readers describe both volumes.
inline void connectInstallerDrive(ProgramUnderTest &program, const kittest::ToolsVolume &volume, const QString &release)
{
    const QString name = QStringLiteral("Install macOS ") + release;
    const QString folder = volume.mountRoot + QLatin1Char('/') + name;
    const QString app = folder + QLatin1Char('/') + name + QStringLiteral(".app");
    ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/Contents/SharedSupport")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.IABootFiles")));
    QFile info(app + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(kittest::plistDocument({}));
    info.close();
    QFile image(app + QStringLiteral("/Contents/SharedSupport/SharedSupport.dmg"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.resize(RecoveryUSBVerifier::kMinimumInstallerImageBytes));
    image.close();

    const QVariantMap installer{{QStringLiteral("DeviceIdentifier"), QStringLiteral("disk4s3")},
                                {QStringLiteral("Content"), QStringLiteral("Apple_HFS")},
                                {QStringLiteral("MountPoint"), folder},
                                {QStringLiteral("VolumeName"), name}};
    const QVariantList partitions{QVariantMap{{QStringLiteral("DeviceIdentifier"), QStringLiteral("disk4s1")},
                                              {QStringLiteral("Content"), QStringLiteral("EFI")},
                                              {QStringLiteral("VolumeName"), QStringLiteral("EFI")}},
                                  volume.partition, installer};
    const std::shared_ptr<FixtureToolRunner> drive = volume.runner(partitions);
    for (auto answer = drive->responses.cbegin(); answer != drive->responses.cend(); ++answer)
        program.runner->responses.insert(answer.key(), answer.value());
    QVariantMap installerInfo = installer;
    installerInfo.insert(QStringLiteral("ParentWholeDisk"), QStringLiteral("disk4"));
    program.runner->responses.insert(
        FixtureToolRunner::commandKey(RecoveryToolsVolumeInspector::kDiskutil,
                                      {QStringLiteral("info"), QStringLiteral("-plist"), QStringLiteral("disk4s3")}),
        CommandResult{0, kittest::plistDocument(installerInfo), {}});
    QList<VolumeMount> mounts;
    for (const auto &[point, label] :
         {std::pair{volume.selection.mountPath, volume.selection.volumeName}, std::pair{folder, name}}) {
        VolumeMount mount;
        mount.mountPoint = point;
        mount.name = label;
        mount.local = true;
        mount.fileSystem = QStringLiteral("vfat");
        mount.device = QStringLiteral("8:17");
        mounts << mount;
        program.mounts->capacities.insert(point, VolumeCapacity{8'000'000'000, 31'000'000'000, std::nullopt});
    }
    program.mounts->mountList = mounts;
}

// The program launched in the scenario, its Preparation section on screen.
struct ScenarioProgram
{
    // `model`, when given, stands in for the scenario's Mac's model identifier.
    explicit ScenarioProgram(const Scenario &scenario, const char *model = nullptr)
        : kitFolder(std::make_shared<QString>())
        , wired(preflightAdjust(scenario, kitFolder), appAdjust(scenario.mac, model))
    {
        ProgramUnderTest &program = wired;
        if (scenario.mac == Mac::HandEntered) {
            program.model().beginManualEntry();
            program.model().navigation().setDraftModel(QStringLiteral("iMac14,2"));
            program.model().navigation().setDraftOS(QStringLiteral("10.15.7"));
            program.model().applyManual();
            program.settle();
        }
        program.model().setTarget(targetOf(scenario.mac));
        program.settle();
        wired.openPreparation();
        if (scenario.savedPackage)
            savePackage(program, *reviewedPatcherOffer(program.model()));
        if (scenario.kit != Kit::None) {
            *kitFolder = scenario.kit == Kit::Saved ? program.files.filePath(QStringLiteral("Kits"))
                                                    : QStringLiteral("/proc/tessary-no-such-folder");
            QDir().mkpath(program.files.filePath(QStringLiteral("Kits")));
            wired.showArea(PreparationArea::Recovery);
            press("planner-kit");
        }
        if (scenario.drive)
            connectDrive();
    }

    static std::function<void(PreflightServices &)> preflightAdjust(const Scenario &scenario,
                                                                    std::shared_ptr<QString> folder)
    {
        const bool local = scenario.localInstaller;
        const double target = targetOf(scenario.mac);
        return [local, target, folder](PreflightServices &services) {
            services.installers = [local, target] {
                return local ? QList<LocalInstaller>{installerOf(target)} : QList<LocalInstaller>{};
            };
            services.chooseFolder = [folder](const FolderRequest &) -> std::optional<QString> {
                if (folder->isEmpty())
                    return std::nullopt;
                return *folder;
            };
        };
    }

    static std::function<void(AppModelServices &)> appAdjust(Mac mac, const char *model)
    {
        return [mac, model](AppModelServices &services) {
            HardwareProfile profile;
            switch (mac) {
            case Mac::Apple:
                profile = macProfile("Mac14,2", "14.7");
                break;
            case Mac::OnTarget:
            case Mac::Downgrade:
                profile = macProfile("Mac14,2", "26.1");
                break;
            case Mac::OpenCore:
            case Mac::HandEntered:
                profile = macProfile("MacBookPro11,3", "11.7.10");
                break;
            case Mac::OpenCoreWithOffer:
            case Mac::OpenCoreOnTarget:
                profile = macProfile("Patched1,1", mac == Mac::OpenCoreOnTarget ? "13.7" : "12.7");
                services.makeEngine = [] { return std::make_unique<CompatibilityService>(engineFolder("planner")); };
                break;
            }
            if (model)
                profile.modelIdentifier = QString::fromLatin1(model);
            auto hardware = std::make_shared<FixtureHardware>();
            hardware->setProfile(profile);
            services.hardware = hardware;
        };
    }

    // An installer USB whose tools volume holds the kit of the plan, copied there by the program.
    void connectDrive()
    {
        connectInstallerDrive(wired, volume, wired.model().assessment()->targetName);
        wired.preflight().verifyRecoveryUSB(reviewedPatcherOffer(wired.model()));
        wired.settle();
        copyKitToDrive();
    }

    // Copies the plan's kit onto the drive's tools volume, as the program does when asked.
    void copyKitToDrive()
    {
        std::optional<RecoveryToolsVolumeSelection> tools;
        for (const RecoveryToolsVolumeSelection &destination : wired.preflight().usbDestinations()) {
            if (destination.mountPath == volume.selection.mountPath)
                tools = destination;
        }
        ASSERT_TRUE(tools) << "the tools volume is no copy destination";
        const PreparationControls controls(wired.model(), *neighbours);
        const InstallerUSBConfig config = controls.installerUSBConfig();
        const std::optional<PendingKitCopy> request = config.kitRequest(*tools, RecoveryUSBSummary{}, false);
        ASSERT_TRUE(request);
        wired.preflight().confirmKitCopy(*request, reviewedPatcherOffer(wired.model()));
        wired.settle();
    }

    // Presses the pane's control of that name; false when none is on screen.
    bool press(const char *name)
    {
        auto *control = wired.shown<InteractiveControl>(QString::fromLatin1(name));
        if (!control)
            return false;
        control->activate();
        wired.settle();
        return true;
    }

    // Every object name on screen in the pane, and each also as "outer/name" under every named
    // widget it sits in, so a control can be looked for in the section that must hold it.
    [[nodiscard]] QStringList names() const
    {
        QStringList found;
        for (const QWidget *widget : wired.pane->findChildren<QWidget *>()) {
            if (widget->objectName().isEmpty() || !widget->isVisibleTo(wired.pane))
                continue;
            found << widget->objectName();
            for (const QWidget *outer = widget->parentWidget(); outer && outer != wired.pane;
                 outer = outer->parentWidget()) {
                if (!outer->objectName().isEmpty())
                    found << outer->objectName() + QLatin1Char('/') + widget->objectName();
            }
        }
        return found;
    }

    std::shared_ptr<QString> kitFolder;
    WiredPreparation wired;
    kittest::ToolsVolume volume = kittest::ToolsVolume::make(wired.files.path());
    std::unique_ptr<PreparationNeighbours> neighbours = programNeighbours(wired.model());
};

} // namespace corbelan::testing
