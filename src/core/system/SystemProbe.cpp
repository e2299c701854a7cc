#include "system/SystemProbe.h"

#include "foundation/JsonCoding.h"
#include "process/ProcessToolRunner.h"
#include "system/InstallerAndPatcherScanner.h"
#include "system/StorageInventoryJson.h"
#include "system/StorageScanner.h"
#include "system/SystemJson.h"
#include "system/TimeMachineScanner.h"

namespace corbelan {

SystemProbe SystemProbe::run()
{
    // A runner whose cancel flag is never set: the probe always runs to the end.
    const auto runner = std::make_shared<ProcessToolRunner>();
    SystemProbe probe;
    probe.timeMachine = TimeMachineScanner(runner).read();
    probe.storage = StorageScanner(runner).read(std::optional<TimeMachineStatus>(probe.timeMachine));
    const InstallerAndPatcherScanner installers(runner, InstallerAndPatcherScanner::kApplicationsFolder,
                                                InstallerAndPatcherScanner::kRootPatchRecord,
                                                InstallerAndPatcherScanner::kPatcherApp);
    probe.installers = installers.localInstallers();
    probe.patcher = installers.patcherStatus();
    return probe;
}

QJsonObject toJson(const SystemProbe &probe)
{
    return JsonWriter()
        .set(QStringLiteral("timeMachine"), toJson(probe.timeMachine))
        .set(QStringLiteral("storage"), toJson(probe.storage))
        .setList(QStringLiteral("installers"), probe.installers,
                 [](const LocalInstaller &installer) { return toJson(installer); })
        .set(QStringLiteral("patcher"), toJson(probe.patcher))
        .object();
}

} // namespace corbelan
