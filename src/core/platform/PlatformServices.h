#pragma once

#include <memory>

namespace corbelan {

class CodeSignatureChecking;
class Displays;
class GraphicsAccelerators;
class InternalBattery;
class MountedVolumes;
class PowerAssertions;
class PowerSources;
class ProcessTable;
class SMCController;
class StartupVolume;
class SystemStatistics;
class VirtualMachineDetection;
class VolumeIdentityReading;
class VolumeWatching;

// The operating-system readers the core works with, chosen in one place. Readers take the
// members they need through their constructors; tests build the record from fixtures. Every
// member of system() is set; the readers are stateless and may be shared across threads.
struct PlatformServices
{
    std::shared_ptr<const MountedVolumes> mountedVolumes;
    std::shared_ptr<const PowerSources> powerSources;
    std::shared_ptr<const Displays> displays;
    std::shared_ptr<const CodeSignatureChecking> codeSignatures;
    std::shared_ptr<const VirtualMachineDetection> virtualMachine;
    std::shared_ptr<const SystemStatistics> systemStatistics;
    std::shared_ptr<const GraphicsAccelerators> graphics;
    std::shared_ptr<const SMCController> smc;
    std::shared_ptr<const ProcessTable> processes;
    std::shared_ptr<const PowerAssertions> powerAssertions;
    std::shared_ptr<const InternalBattery> battery;
    std::shared_ptr<const StartupVolume> startupVolume;
    // Starts watches of volume and disk events; each watch holds its own state.
    std::shared_ptr<const VolumeWatching> volumeWatching;
    // The identity of the file system that holds a path (its UUID).
    std::shared_ptr<const VolumeIdentityReading> volumeIdentity;

    // The readers of the system the program runs on.
    [[nodiscard]] static PlatformServices system();
};

} // namespace corbelan
