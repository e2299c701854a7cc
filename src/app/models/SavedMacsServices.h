#pragma once

#include "media/PatcherStatus.h"
#include "system/HardwareProfile.h"
#include "system/TimeMachineStatus.h"

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class MacLibraryStore;
class MacMaintenanceJournal;

// A fresh reading of this Mac for a maintenance check-in.
struct MaintenanceReading
{
    HardwareProfile profile;
    std::optional<PatcherStatus> patcher;
    std::optional<TimeMachineStatus> timeMachine;

    bool operator==(const MaintenanceReading &) const = default;
};

// What the saved-Macs model works with. system() gives this computer's; tests put fixtures in.
struct SavedMacsServices
{
    std::shared_ptr<const MacLibraryStore> library;
    std::shared_ptr<const MacMaintenanceJournal> journal;
    // Reads this Mac afresh; called on the executor's threads.
    std::function<MaintenanceReading()> readThisMac;

    // The library and journal in the data folder, and a reading by the hardware scanner over
    // local tools with a 12-second limit, the patcher status from the standard locations and
    // Time Machine through tmutil.
    [[nodiscard]] static SavedMacsServices system();
};

} // namespace corbelan
