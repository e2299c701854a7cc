#pragma once

#include "process/ToolRunning.h"

#include <QHash>

namespace corbelan {

// Answers from a table of canned results keyed by the command: the executable followed by each
// argument, joined with single spaces ("/usr/sbin/sysctl -n hw.model"). A command not in the
// table gives status 127 and "No fixture for <key>". The time limit is ignored.
class FixtureToolRunner final : public ToolRunning
{
public:
    // The status of a command the table has no answer for, as a shell gives for a missing command.
    static constexpr qint32 kNoFixtureStatus = 127;

    FixtureToolRunner() = default;
    explicit FixtureToolRunner(QHash<QString, CommandResult> responses);

    [[nodiscard]] static QString commandKey(const QString &executable, const QStringList &arguments);

    [[nodiscard]] CommandResult run(const QString &executable, const QStringList &arguments,
                                    double timeout) const override;

    QHash<QString, CommandResult> responses;
};

} // namespace corbelan
