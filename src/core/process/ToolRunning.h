#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace corbelan {

// What one tool run gave. `status` is the child's termination status or one of the runner's own
// codes below; `output` is standard output (at most its last 8 MiB); `error` is standard error
// decoded as UTF-8, or the runner's own reason.
struct CommandResult
{
    // The runner's own status codes.
    static constexpr qint32 kLaunchFailed = -1;
    static constexpr qint32 kTimedOut = -2;
    static constexpr qint32 kStreamLeftOpen = -3;
    static constexpr qint32 kCancelled = -4;
    // The child ended but its exit status could not be collected; never a success.
    static constexpr qint32 kExitUnknown = -5;

    qint32 status = 0;
    QByteArray output;
    QString error;

    [[nodiscard]] bool succeeded() const { return status == 0; }
    bool operator==(const CommandResult &) const = default;
};

// The error value that tool-backed operations of other subsystems put in their results.
struct ToolFailure
{
    QString message;

    bool operator==(const ToolFailure &) const = default;
};

// Runs an external tool by absolute path with an argument vector (no shell) and a time limit in
// seconds. Blocks the calling thread; never call it on the main thread. Never throws: every
// failure is a CommandResult.
class ToolRunning
{
public:
    virtual ~ToolRunning() = default;

    [[nodiscard]] virtual CommandResult run(const QString &executable, const QStringList &arguments,
                                            double timeout) const = 0;
};

} // namespace corbelan
