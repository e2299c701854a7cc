#include "platform/LinuxPowerSources.h"

#include "platform/KernelFiles.h"

#include <QDir>
#include <QFile>

namespace corbelan {
namespace {

std::optional<QString> stateOf(const std::optional<QString> &status)
{
    if (!status)
        return std::nullopt;
    if (*status == QLatin1String("Discharging"))
        return QString::fromLatin1(PowerSourceDescription::kBatteryPower);
    if (*status == QLatin1String("Charging") || *status == QLatin1String("Full")
        || *status == QLatin1String("Not charging"))
        return QString::fromLatin1(PowerSourceDescription::kACPower);
    return status;
}

PowerSourceDescription describe(const QString &folder)
{
    PowerSourceDescription description;
    description.type = readSysText(folder + QLatin1String("/type"));
    if (!description.type)
        return {};
    // Batteries of "Device" scope belong to peripherals such as a wireless mouse.
    if (*description.type == QLatin1String("Battery")
        && readSysText(folder + QLatin1String("/scope")) != QStringLiteral("Device"))
        description.type = QString::fromLatin1(PowerSourceDescription::kInternalBattery);
    description.state = stateOf(readSysText(folder + QLatin1String("/status")));
    return description;
}

} // namespace

LinuxPowerSources::LinuxPowerSources(QString sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

std::optional<QList<PowerSourceDescription>> LinuxPowerSources::sources() const
{
    const QDir folder(m_sysRoot + QLatin1String("/class/power_supply"));
    if (!folder.exists())
        return std::nullopt;
    QList<PowerSourceDescription> result;
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names)
        result.append(describe(folder.filePath(name)));
    return result;
}

} // namespace corbelan
