#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// The identity of one Mac: what the hardware scanner read, or what the user typed in. It is the
// compatibility engine's input and the key of every scenario. Facts that could not be read are
// absent; `warnings` says which of them matter to the user.
struct HardwareProfile
{
    std::optional<QString> modelIdentifier;
    std::optional<QString> modelName;
    std::optional<QString> processor;
    // "arm64" or "x86_64".
    std::optional<QString> architecture;
    std::optional<quint64> memoryBytes;
    std::optional<QString> osVersion;
    std::optional<QString> osBuild;
    // Graphics processor names, without duplicates, in the order found.
    QStringList graphics;
    bool identityConflict = false;
    QStringList warnings;

    bool operator==(const HardwareProfile &) const = default;
};

} // namespace corbelan
