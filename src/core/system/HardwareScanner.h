#pragma once

#include "system/HardwareProfile.h"

#include <QString>

#include <memory>
#include <optional>

namespace corbelan {

class CommandRunning;

// Something that reads a Mac's identity. Never fails: facts it could not read stay absent.
class HardwareScanning
{
public:
    virtual ~HardwareScanning() = default;

    [[nodiscard]] virtual HardwareProfile scan() const = 0;
};

// Reads this Mac through sysctl, sw_vers and system_profiler. Synchronous: seven tool runs one
// after another on the calling thread, so call it off the main thread.
class HardwareScanner final : public HardwareScanning
{
public:
    explicit HardwareScanner(std::shared_ptr<const CommandRunning> runner);

    // The warning of a profile without the installed memory.
    static inline const QString kMemoryUnavailable = QStringLiteral("Installed memory is unavailable.");

    [[nodiscard]] HardwareProfile scan() const override;

    // Builds the profile from the seven raw tool outputs (each absent when its tool gave
    // nothing). Pure.
    [[nodiscard]] static HardwareProfile parse(const std::optional<QString> &model,
                                               const std::optional<QString> &processor,
                                               const std::optional<QString> &arm64,
                                               const std::optional<QString> &memory,
                                               const std::optional<QString> &osVersion,
                                               const std::optional<QString> &osBuild,
                                               const std::optional<QString> &displaysJson);

    std::shared_ptr<const CommandRunning> runner;
};

} // namespace corbelan
