#include "system/PreparationScanner.h"

#include "foundation/IsoDate.h"
#include "platform/Displays.h"
#include "platform/MountedVolumes.h"
#include "platform/PlatformServices.h"
#include "platform/PowerSources.h"

namespace corbelan {

PreparationScanner::PreparationScanner(const PlatformServices &platform)
    : PreparationScanner(
        [volumes = platform.mountedVolumes] { return readStorage(*volumes); },
        [sources = platform.powerSources](std::optional<bool> portable) { return readPower(*sources, portable); },
        [volumes = platform.mountedVolumes] { return readExternalStorage(*volumes); },
        [displays = platform.displays] { return readDisplays(*displays); })
{
}

PreparationScanner::PreparationScanner(StorageRead storage, PowerRead power, CountRead externalStorage,
                                       CountRead displays, Clock now)
    : m_storageRead(std::move(storage))
    , m_powerRead(std::move(power))
    , m_externalRead(std::move(externalStorage))
    , m_displayRead(std::move(displays))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    Q_ASSERT(m_storageRead && m_powerRead && m_externalRead && m_displayRead);
}

PreparationFindings PreparationScanner::scan(std::optional<bool> portable) const
{
    PreparationFindings findings;
    findings.checkedAt = formatIsoDate(m_now());
    findings.storage = m_storageRead();
    findings.power = m_powerRead(portable);
    findings.externalStorageVolumes = m_externalRead();
    findings.nonBuiltInDisplays = m_displayRead();
    return findings;
}

StorageFinding PreparationScanner::readStorage(const MountedVolumes &volumes)
{
    const QString root = QStringLiteral("/");
    const std::optional<VolumeCapacity> capacity = volumes.capacity(root);
    if (!capacity)
        return StorageFinding();
    // The last mount on "/" is the one in use.
    std::optional<bool> local;
    if (const auto mounts = volumes.mounts()) {
        for (const VolumeMount &mount : *mounts) {
            if (mount.mountPoint == root)
                local = mount.local;
        }
    }
    return StorageFinding::measured(capacity->available, capacity->total, capacity->importantUsage, local);
}

PowerState PreparationScanner::readPower(const PowerSources &sources, std::optional<bool> portable)
{
    const std::optional<QList<PowerSourceDescription>> list = sources.sources();
    if (!list)
        return PowerState::Unavailable;
    QStringList states;
    for (const PowerSourceDescription &source : list->first(qMin(list->size(), kMaximumPowerSources))) {
        if (source.type != QLatin1String(PowerSourceDescription::kInternalBattery))
            continue;
        if (source.state)
            states.append(*source.state);
    }
    return powerState(states, portable);
}

std::optional<int> PreparationScanner::readExternalStorage(const MountedVolumes &volumes)
{
    const std::optional<QList<VolumeMount>> mounts = volumes.mounts();
    if (!mounts || mounts->size() > kMaximumMountedVolumes)
        return std::nullopt;
    int count = 0;
    for (const VolumeMount &mount : *mounts) {
        const std::optional<VolumeDeviceDescription> device = volumes.device(mount);
        if (device && isExternalStorage(device->internal, device->protocol))
            ++count;
    }
    return count;
}

std::optional<int> PreparationScanner::readDisplays(const Displays &displays)
{
    const std::optional<QList<OnlineDisplay>> online = displays.onlineDisplays();
    if (!online || online->size() >= kDisplaySlots)
        return std::nullopt;
    int count = 0;
    for (const OnlineDisplay &display : *online) {
        if (!display.isBuiltIn)
            ++count;
    }
    return count;
}

PowerState PreparationScanner::powerState(const QStringList &internalBatteryStates, std::optional<bool> portable)
{
    if (internalBatteryStates.contains(QLatin1String(PowerSourceDescription::kBatteryPower)))
        return PowerState::Battery;
    if (internalBatteryStates.contains(QLatin1String(PowerSourceDescription::kACPower)))
        return PowerState::External;
    return portable == false ? PowerState::NotApplicable : PowerState::Unavailable;
}

bool PreparationScanner::isExternalStorage(std::optional<bool> internalDevice,
                                           const std::optional<QString> &protocolName)
{
    if (internalDevice != false)
        return false;
    const QString protocol = protocolName.value_or(QString());
    return protocol == QLatin1String("USB") || protocol == QLatin1String("Thunderbolt")
           || protocol == QLatin1String("FireWire") || protocol == QLatin1String("Secure Digital");
}

} // namespace corbelan
