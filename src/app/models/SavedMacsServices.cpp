#include "models/SavedMacsServices.h"

#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceJournal.h"
#include "media/InstallerAndPatcherScanner.h"
#include "process/LocalCommandRunner.h"
#include "process/ProcessToolRunner.h"
#include "system/HardwareScanner.h"
#include "system/TimeMachineScanner.h"

namespace corbelan {
namespace {

constexpr double kHardwareToolTimeout = 12.0;

} // namespace

SavedMacsServices SavedMacsServices::system()
{
    SavedMacsServices services;
    services.library = std::make_shared<MacLibraryStore>();
    services.journal = std::make_shared<MacMaintenanceJournal>();
    services.readThisMac = [] {
        MaintenanceReading reading;
        reading.profile = HardwareScanner(std::make_shared<LocalCommandRunner>(kHardwareToolTimeout)).scan();
        const auto runner = std::make_shared<ProcessToolRunner>();
        reading.patcher = InstallerAndPatcherScanner(runner, InstallerAndPatcherScanner::kApplicationsFolder,
                                                     InstallerAndPatcherScanner::kRootPatchRecord,
                                                     InstallerAndPatcherScanner::kPatcherApp)
                              .patcherStatus();
        reading.timeMachine = TimeMachineScanner(runner).read();
        return reading;
    };
    return services;
}

} // namespace corbelan
