#pragma once

#include "foundation/EnumTable.h"

#include <QString>

#include <optional>

namespace corbelan {

// The live status of one run of Apple's softwareupdate fetch. Its keyword rules also decide
// which output lines the Apple tool watchdog counts as progress.
struct AppleInstallerDownloadStatus
{
    enum class Phase { Connecting, Requesting, Preparing, Downloading, Processing, Verifying };

    Phase phase = Phase::Connecting;
    std::optional<int> percent; // of the current phase, 0…100
    int elapsed = 0;            // whole seconds since the run started
    bool waiting = false;       // no meaningful progress for 60 s or more

    [[nodiscard]] QString title() const { return titleOf(phase); }
    [[nodiscard]] static QString titleOf(Phase phase);

    // Moves the status along the tool's output: one or more lines, carriage returns ending lines
    // too. Never touches `elapsed` or `waiting`; no line leads to Verifying.
    void receive(const QString &text);

    bool operator==(const AppleInstallerDownloadStatus &) const = default;
};

// Raw names are the case names ("connecting" … "verifying").
[[nodiscard]] const EnumTable<AppleInstallerDownloadStatus::Phase> &appleInstallerPhaseTable();

} // namespace corbelan
