#include "platform/LinuxInternalBattery.h"

#include "platform/KernelFiles.h"

#include <QDir>
#include <QFile>

namespace corbelan {
namespace {

std::optional<qint64> sysNumber(const QString &path)
{
    const std::optional<QString> text = readSysText(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void insertNumber(QVariantMap &map, const char *key, std::optional<qint64> value)
{
    if (value)
        map.insert(QString::fromLatin1(key), *value);
}

QStringList supplies(const QString &sysRoot)
{
    const QDir folder(sysRoot + QLatin1String("/class/power_supply"));
    QStringList result;
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names)
        result.append(folder.filePath(name));
    return result;
}

} // namespace

LinuxInternalBattery::LinuxInternalBattery(QString sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

QString LinuxInternalBattery::batteryFolder() const
{
    for (const QString &folder : supplies(m_sysRoot)) {
        // Batteries of "Device" scope belong to peripherals such as a wireless mouse.
        if (readSysText(folder + QLatin1String("/type")) == QStringLiteral("Battery")
            && readSysText(folder + QLatin1String("/scope")) != QStringLiteral("Device"))
            return folder;
    }
    return {};
}

bool LinuxInternalBattery::onExternalPower(const QString &status) const
{
    for (const QString &folder : supplies(m_sysRoot)) {
        if (readSysText(folder + QLatin1String("/type")) == QStringLiteral("Mains")
            && sysNumber(folder + QLatin1String("/online")) == 1)
            return true;
    }
    return status == QLatin1String("Charging") || status == QLatin1String("Full")
           || status == QLatin1String("Not charging");
}

std::optional<QVariantMap> LinuxInternalBattery::powerSourceDescription() const
{
    const QString folder = batteryFolder();
    if (folder.isEmpty())
        return std::nullopt;
    QVariantMap description;
    description.insert(QStringLiteral("Type"), QStringLiteral("InternalBattery"));
    if (const std::optional<qint64> capacity = sysNumber(folder + QLatin1String("/capacity"))) {
        description.insert(QStringLiteral("Current Capacity"), *capacity);
        description.insert(QStringLiteral("Max Capacity"), qint64(100));
    }
    if (const std::optional<QString> status = readSysText(folder + QLatin1String("/status"))) {
        description.insert(QString::fromLatin1(kIsChargingKey), *status == QLatin1String("Charging"));
        description.insert(QStringLiteral("Power Source State"),
                           onExternalPower(*status) ? QStringLiteral("AC Power") : QStringLiteral("Battery Power"));
    }
    return description;
}

QVariantMap LinuxInternalBattery::registryProperties() const
{
    const QString folder = batteryFolder();
    if (folder.isEmpty())
        return {};
    const auto number = [&](const char *name) { return sysNumber(folder + QLatin1Char('/') + QLatin1String(name)); };
    QVariantMap properties;
    insertNumber(properties, "CycleCount", number("cycle_count"));
    // Energy (µWh) and charge (µAh) are alternatives; full and design always come in the same one.
    const bool energy = number("energy_full_design").has_value();
    insertNumber(properties, "DesignCapacity", energy ? number("energy_full_design") : number("charge_full_design"));
    insertNumber(properties, "AppleRawMaxCapacity", energy ? number("energy_full") : number("charge_full"));
    if (const std::optional<qint64> tenths = number("temp"))
        properties.insert(QStringLiteral("Temperature"), *tenths * 10);
    return properties;
}

} // namespace corbelan
