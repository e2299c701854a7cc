#pragma once

#include "system/MacOSUpdateStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

class ToolRunning;

// Asks Software Update which macOS updates it offers and keeps those newer than the installed
// release, updates within the installed major release first. A failed check is itself a result
// (Unavailable with a message); nothing here throws or keeps state.
class MacOSUpdateCheck final
{
public:
    MacOSUpdateCheck() = delete;

    static constexpr double kTimeout = 180;
    static constexpr qsizetype kMaximumLines = 400;
    static constexpr qsizetype kMaximumTitleCharacters = 120;

    // Runs `softwareupdate --list`; blocks for up to three minutes, so call it off the main thread.
    [[nodiscard]] static MacOSUpdateStatus run(const ToolRunning &runner,
                                               const std::optional<QString> &installedVersion,
                                               const std::optional<QString> &installedBuild, const QDateTime &now);

    // Turns one run's output, error text and exit status into a status.
    [[nodiscard]] static MacOSUpdateStatus interpret(const QString &output, const QString &error, qint32 status,
                                                     const std::optional<QString> &installedVersion,
                                                     const std::optional<QString> &installedBuild,
                                                     const QDateTime &now);

    // Every offer the output describes, in line order, unfiltered; only the first 400 non-empty
    // lines are read.
    [[nodiscard]] static QList<AvailableMacOSUpdate> parse(const QString &output);

    [[nodiscard]] static std::optional<double> major(const QString &version);
};

} // namespace corbelan
