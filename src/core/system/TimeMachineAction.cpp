#include "system/TimeMachineAction.h"

#include "process/ToolRunning.h"

namespace corbelan {

std::optional<QString> TimeMachineAction::startBackup(const ToolRunning &runner)
{
    constexpr double kStartTimeout = 20;
    const CommandResult result = runner.run(QStringLiteral("/usr/bin/tmutil"),
                                            {QStringLiteral("startbackup"), QStringLiteral("--auto")}, kStartTimeout);
    if (result.status == 0)
        return std::nullopt;
    const QString message = (QString::fromUtf8(result.output) + result.error).trimmed();
    if (message.isEmpty())
        return QStringLiteral("Time Machine didn’t start a backup.");
    return message;
}

} // namespace corbelan
