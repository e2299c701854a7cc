#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Tone.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

class VirtualMachineDetection;

// How the running macOS stands on this Mac, in at most four plain-language lines: Apple's
// support, the OpenCore Legacy Patcher startup, its root patches and graphics acceleration.
struct PatchedMacReport
{
    struct Line
    {
        enum class Topic { Support, OpenCore, RootPatches, Graphics };

        Topic topic = Topic::Support;
        Tone tone = Tone::Neutral;
        QString title;
        QString detail;

        // The topic's raw text.
        [[nodiscard]] QString id() const;

        bool operator==(const Line &) const = default;
    };

    // What the app model gathered about the Mac it read.
    struct Facts
    {
        std::optional<QString> osName;
        std::optional<QString> osVersion;
        std::optional<QString> osBuild;
        // True when Apple does not support the installed release on this model.
        std::optional<bool> unsupportedOS;
        // The patcher version and model recorded for the current startup.
        std::optional<QString> openCoreVersion;
        std::optional<QString> openCoreModel;
        std::optional<QString> patcherInstalledVersion;
        // The patcher version that applied the root patches, and the build they were for.
        std::optional<QString> rootPatchVersion;
        std::optional<QString> rootPatchBuild;
        // Accelerated graphics drivers loaded.
        std::optional<int> graphicsAccelerators;
        bool virtualMachine = false;

        bool operator==(const Facts &) const = default;
    };

    PatchedMacReport() = default;
    explicit PatchedMacReport(const Facts &facts);

    // In topic order, at most one line per topic.
    QList<Line> lines;

    // Some line is caution or critical.
    [[nodiscard]] bool needsAttention() const;
    // This startup went through OpenCore, or the release runs beyond Apple's support.
    [[nodiscard]] bool isUnsupportedInstall() const;
    [[nodiscard]] bool involvesPatcher() const;

    // Whether this computer is a virtual machine, as the system reports it.
    [[nodiscard]] static bool isVirtualMachine(const VirtualMachineDetection &detection);

    bool operator==(const PatchedMacReport &) const = default;
};

[[nodiscard]] const EnumTable<PatchedMacReport::Line::Topic> &patchedMacTopicTable();

} // namespace corbelan
