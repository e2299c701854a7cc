#include "platform/PlatformServices.h"

#include "platform/LinuxDisplays.h"
#include "platform/LinuxGraphicsAccelerators.h"
#include "platform/LinuxInternalBattery.h"
#include "platform/LinuxMountedVolumes.h"
#include "platform/LinuxPowerSources.h"
#include "platform/LinuxProcessTable.h"
#include "platform/LinuxSMCController.h"
#include "platform/LinuxStartupVolume.h"
#include "platform/LinuxSystemStatistics.h"
#include "platform/LinuxVirtualMachineDetection.h"
#include "platform/LinuxVolumeIdentity.h"
#include "platform/LinuxVolumeWatching.h"
#include "platform/LogindPowerAssertions.h"
#include "platform/SystemNames.h"
#include "platform/UnsignedCodeSignatureChecking.h"

namespace corbelan {

// The only place that knows which operating system this is. A macOS build gets its readers here.
PlatformServices PlatformServices::system()
{
    PlatformServices services;
    services.mountedVolumes = std::make_shared<LinuxMountedVolumes>();
    services.powerSources = std::make_shared<LinuxPowerSources>();
    services.displays = std::make_shared<LinuxDisplays>();
    services.codeSignatures = std::make_shared<UnsignedCodeSignatureChecking>();
    services.virtualMachine = std::make_shared<LinuxVirtualMachineDetection>();
    services.systemStatistics = std::make_shared<LinuxSystemStatistics>();
    services.graphics = std::make_shared<LinuxGraphicsAccelerators>();
    services.smc = std::make_shared<LinuxSMCController>();
    services.processes = std::make_shared<LinuxProcessTable>();
    services.powerAssertions = std::make_shared<LogindPowerAssertions>();
    services.battery = std::make_shared<LinuxInternalBattery>();
    services.startupVolume = std::make_shared<LinuxStartupVolume>();
    services.volumeWatching = std::make_shared<LinuxVolumeWatching>();
    services.volumeIdentity = std::make_shared<LinuxVolumeIdentity>();
    return services;
}

// Here files are shown by the desktop's file manager (asked over the session bus), the readings
// come from the kernel's files (a Mac's controller answers only through the applesmc driver of an
// Intel Mac running Linux), the apps that open at login are the desktop's autostart entries, and
// processes are listed by the desktop's system monitor or top. A macOS build names macOS, the
// Finder, System Settings and Activity Monitor (sorted by % CPU) here.
const SystemNames &SystemNames::current()
{
    static const SystemNames names{
        QStringLiteral("Linux"),
        QStringLiteral("File Manager"),
        QStringLiteral("your file manager"),
        QStringLiteral("the Linux kernel’s /proc and /sys files (on an Intel Mac, its system management controller "
                       "through the applesmc driver)"),
        QStringLiteral("your desktop’s autostart settings (~/.config/autostart)"),
        QStringLiteral("your desktop’s system monitor or top (sorted by CPU)")};
    return names;
}

} // namespace corbelan
