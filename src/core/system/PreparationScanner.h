#pragma once

#include "system/PreparationFindings.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>

namespace corbelan {

class Displays;
class MountedVolumes;
class PowerSources;
struct PlatformServices;

// Takes the quick readings an installation needs.
class PreparationScanning
{
public:
    virtual ~PreparationScanning() = default;

    // `portable` is whether this computer is a portable one; nullopt when that is not known.
    [[nodiscard]] virtual PreparationFindings scan(std::optional<bool> portable) const = 0;
};

// Reads startup-volume space, the power situation, external storage volumes and displays
// through replaceable readers. Synchronous and free of shared state; runs no external tool.
class PreparationScanner final : public PreparationScanning
{
public:
    static constexpr int kMaximumPowerSources = 16;
    static constexpr int kMaximumMountedVolumes = 128;
    // Display lists of this many entries or more are not trusted to be complete.
    static constexpr int kDisplaySlots = 32;

    using StorageRead = std::function<StorageFinding()>;
    using PowerRead = std::function<PowerState(std::optional<bool> portable)>;
    using CountRead = std::function<std::optional<int>()>;
    using Clock = std::function<QDateTime()>;

    // Reads the platform's volumes, power sources and displays at the current time.
    explicit PreparationScanner(const PlatformServices &platform);
    // Every reader must be set; an empty `now` reads the current time.
    PreparationScanner(StorageRead storage, PowerRead power, CountRead externalStorage, CountRead displays,
                       Clock now = {});

    [[nodiscard]] PreparationFindings scan(std::optional<bool> portable) const override;

    // The readers the platform constructor uses.
    [[nodiscard]] static StorageFinding readStorage(const MountedVolumes &volumes);
    [[nodiscard]] static PowerState readPower(const PowerSources &sources, std::optional<bool> portable);
    [[nodiscard]] static std::optional<int> readExternalStorage(const MountedVolumes &volumes);
    [[nodiscard]] static std::optional<int> readDisplays(const Displays &displays);

    // A report of battery power wins over one of mains power; without either, a computer said
    // not to be portable has no battery to ask about, and otherwise power is unknown.
    [[nodiscard]] static PowerState powerState(const QStringList &internalBatteryStates, std::optional<bool> portable);
    // A device counts as external storage only when it is known not to be internal and is
    // attached by USB, Thunderbolt, FireWire or Secure Digital (names compared exactly).
    [[nodiscard]] static bool isExternalStorage(std::optional<bool> internalDevice,
                                                const std::optional<QString> &protocolName);

private:
    StorageRead m_storageRead;
    PowerRead m_powerRead;
    CountRead m_externalRead;
    CountRead m_displayRead;
    Clock m_now;
};

} // namespace corbelan
