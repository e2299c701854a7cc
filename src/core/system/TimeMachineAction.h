#pragma once

#include <QString>

#include <optional>

namespace corbelan {

class ToolRunning;

// Commands that change Time Machine.
class TimeMachineAction final
{
public:
    TimeMachineAction() = delete;

    // Asks Time Machine to back up now (up to 20 s). Nothing when it started, otherwise the
    // message to show.
    [[nodiscard]] static std::optional<QString> startBackup(const ToolRunning &runner);
};

} // namespace corbelan
