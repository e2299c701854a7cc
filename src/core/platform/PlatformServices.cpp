#include "platform/PlatformServices.h"

#include "platform/LinuxDisplays.h"
#include "platform/LinuxMountedVolumes.h"
#include "platform/LinuxPowerSources.h"
#include "platform/LinuxVirtualMachineDetection.h"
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
    return services;
}

} // namespace corbelan
