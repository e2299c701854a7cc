#pragma once

#include "models/HealthModelServices.h"
#include "models/SavedMacsServices.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class CompatibilityService;
class Executor;
class FilePlannerStore;
class HardwareScanning;
class PreparationScanning;
class PreflightModel;

// What the app model works with. system() gives this computer's; tests put fixtures in.
struct AppModelServices
{
    // Out of line: the preparation controller is only declared here.
    AppModelServices();
    AppModelServices(AppModelServices &&) noexcept;
    AppModelServices &operator=(AppModelServices &&) noexcept;
    ~AppModelServices();

    // Reads this Mac's identity; called on the executor's threads.
    std::shared_ptr<const HardwareScanning> hardware;
    // Takes the preparation readings of this Mac; called on the executor's threads.
    std::shared_ptr<const PreparationScanning> preparation;
    // Starts the compatibility engine; throws when the knowledge package cannot be loaded.
    std::function<std::unique_ptr<CompatibilityService>()> makeEngine;
    // The saved preparation answers per scenario.
    std::shared_ptr<FilePlannerStore> plannerStore;
    // The preparation controller, owned by the app model for its whole life.
    std::unique_ptr<PreflightModel> preflight;
    // The saved-Macs library, the maintenance journal and the check-in's reading of this Mac.
    SavedMacsServices savedMacs;
    std::shared_ptr<Executor> executor;
    std::function<QDateTime()> now;
    // Where the process-wide diagnostics log writes from the app model's creation on; nothing
    // leaves the log as it is.
    std::optional<QString> diagnosticsLogFile;

    // The health side's services, built when the health model is first needed; the app model adds
    // the user defaults, the description of this Mac and the export file choice. None: no health
    // side (tests of other parts).
    std::function<HealthModelServices()> makeHealthServices;
    // Asks where to export a recorded session (see HealthModelServices); set by the delegate.
    std::function<std::optional<QString>(const QString &proposedName, const QString &message)> chooseExportFile;
    // The program's installed copy a recovery kit carries (none for a build run from elsewhere),
    // and its version as the kit's guide shows it: "1.2 (45)".
    std::optional<QString> kitAppBundle;
    std::optional<QString> kitAppVersion;
    // The program as the support report names it: "Tessary 1.2 (45) · 0123456789ab".
    QString programDescription = QStringLiteral("Tessary development ()");
    // The system's own name and version of the operating system.
    QString operatingSystem;
    // The processors and the memory of this computer, for a recording's description.
    qint64 logicalCores = 0;
    quint64 physicalMemory = 0;
    // The system reports a hypervisor.
    std::function<bool()> isVirtualMachine = [] { return false; };

    // The hardware scanner over local tools with a 12-second limit per tool, the preparation
    // scanner with its default readers, the knowledge package of the core resource bundle, the
    // default answers folder, the global thread pool, the system clock, the default log file, and
    // the health side over this computer's readers with the production sessions folder.
    [[nodiscard]] static AppModelServices system();
};

} // namespace corbelan
