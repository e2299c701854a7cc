#include "models/AppModelServices.h"

#include "compat/engine/CompatibilityService.h"
#include "compat/plan/FilePlannerStore.h"
#include "health/PerformanceSessionStore.h"
#include "health/StartupItemsInventory.h"
#include "health/SystemVitalsSource.h"
#include "health/VitalsSampler.h"
#include "kit/KitAppSource.h"
#include "models/Executor.h"
#include "models/HealthModel.h"
#include "models/PreflightModel.h"
#include "platform/FreedesktopNotifications.h"
#include "platform/LogindSleepWake.h"
#include "platform/PlatformServices.h"
#include "process/DiagnosticsLog.h"
#include "process/LocalCommandRunner.h"
#include "system/HardwareScanner.h"
#include "system/PatchedMacReport.h"
#include "system/PreparationScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QThread>

#include <unistd.h>

namespace corbelan {

AppModelServices::AppModelServices() = default;
AppModelServices::AppModelServices(AppModelServices &&) noexcept = default;
AppModelServices &AppModelServices::operator=(AppModelServices &&) noexcept = default;
AppModelServices::~AppModelServices() = default;
namespace {

constexpr double kHardwareToolTimeout = 12.0;

quint64 installedMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<quint64>(pages) * static_cast<quint64>(pageSize) : 0;
}

HealthModelServices systemHealth(std::shared_ptr<Executor> executor)
{
    const PlatformServices platform = PlatformServices::system();
    HealthModelServices services;
    services.sampler = std::make_unique<VitalsSampler>(std::make_shared<SystemVitalsSource>(platform),
                                                       HealthModel::samplerConfiguration());
    // Always the production data folder: recorded sessions are kept alike in development builds.
    services.store = std::make_shared<PerformanceSessionStore>(PerformanceSessionStore::defaultDirectory(false));
    services.notifications = std::make_shared<FreedesktopNotifications>();
    services.sleepWake = std::make_unique<LogindSleepWake>();
    services.scanStartupItems = [signatures = platform.codeSignatures, processes = platform.processes] {
        const StartupItemsInventory inventory(QDir::homePath(), QStringLiteral("/"), *signatures);
        return inventory.check(StartupItemsInventory::runningProcessNames(*processes));
    };
    services.executor = std::move(executor);
    services.now = [] { return QDateTime::currentDateTimeUtc(); };
    return services;
}

} // namespace

AppModelServices AppModelServices::system()
{
    AppModelServices services;
    services.hardware = std::make_shared<HardwareScanner>(std::make_shared<LocalCommandRunner>(kHardwareToolTimeout));
    const PlatformServices platform = PlatformServices::system();
    services.preparation = std::make_shared<PreparationScanner>(platform);
    // Only the program's own installed copy goes into a kit; a build run from anywhere else has none.
    if (const auto source =
            KitAppSource::identify(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath()))
        services.kitAppBundle = source->folder;
    services.makeEngine = [] { return std::make_unique<CompatibilityService>(); };
    services.plannerStore = std::make_shared<FilePlannerStore>();
    services.preflight = std::make_unique<PreflightModel>(PreflightServices::system(platform, false));
    services.savedMacs = SavedMacsServices::system();
    services.executor = std::make_shared<ThreadPoolExecutor>();
    services.now = [] { return QDateTime::currentDateTimeUtc(); };
    services.diagnosticsLogFile = DiagnosticsLog::defaultFile(false);
    services.makeHealthServices = [executor = services.executor] { return systemHealth(executor); };
    services.operatingSystem = QStringLiteral("Running on ") + QSysInfo::prettyProductName() + QStringLiteral(" (")
                               + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()
                               + QLatin1Char(')');
    services.logicalCores = QThread::idealThreadCount();
    services.physicalMemory = installedMemory();
    services.isVirtualMachine = [detection = PlatformServices::system().virtualMachine] {
        return PatchedMacReport::isVirtualMachine(*detection);
    };
    return services;
}

} // namespace corbelan
