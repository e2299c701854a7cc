#include "models/AppModelServices.h"

#include "compat/engine/CompatibilityService.h"
#include "compat/plan/FilePlannerStore.h"
#include "models/Executor.h"
#include "models/PreflightModel.h"
#include "platform/PlatformServices.h"
#include "process/DiagnosticsLog.h"
#include "process/LocalCommandRunner.h"
#include "system/HardwareScanner.h"
#include "system/PreparationScanner.h"

namespace corbelan {
namespace {

constexpr double kHardwareToolTimeout = 12.0;

} // namespace

AppModelServices AppModelServices::system()
{
    AppModelServices services;
    services.hardware = std::make_shared<HardwareScanner>(std::make_shared<LocalCommandRunner>(kHardwareToolTimeout));
    const PlatformServices platform = PlatformServices::system();
    services.preparation = std::make_shared<PreparationScanner>(platform);
    services.makeEngine = [] { return std::make_unique<CompatibilityService>(); };
    services.plannerStore = std::make_shared<FilePlannerStore>();
    services.preflight = std::make_unique<PreflightModel>(PreflightServices::system(platform, false));
    services.savedMacs = SavedMacsServices::system();
    services.executor = std::make_shared<ThreadPoolExecutor>();
    services.now = [] { return QDateTime::currentDateTimeUtc(); };
    services.diagnosticsLogFile = DiagnosticsLog::defaultFile(false);
    return services;
}

} // namespace corbelan
