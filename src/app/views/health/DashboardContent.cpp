/*
 * Turns vitals samples, the sensor inventory and the slower disk and battery readings into plain
 * values that the dashboard can draw. Nothing is kept between calls, so a result follows from the
 * arguments alone. For the dials, clusterDials() chooses which builders run: the latest sample
 * gives the needle, value, caption and spoken text, while the history goes through series() to
 * become the line. The remaining functions each serve one other part of the screen, such as the
 * header, the activity rows or the battery panel. layout() needs only the width and the number of
 * dials that clusterDials() returned.
 */
#include "views/health/DashboardContent.h"

#include "compat/advice/MacNaming.h"
#include "health/ThermalProfile.h"
#include "health/VitalsFormat.h"

#include <algorithm>

namespace corbelan::DashboardContent {

namespace {

// A fraction of full load. The test is strictly greater, so a load of exactly 0.9 keeps the normal
// tone.
constexpr double kHighCPU = 0.9;
// Degrees at full scale when the inventory gives no working limit.
constexpr double kDefaultTemperatureScale = 105;
constexpr double kTemperatureFloor = 20;
constexpr double kFanFloorFactor = 0.9;
// One quarter of the dial per thermal level.
constexpr double kThermalStep = 0.25;
constexpr qreal kCompactDial = 112;
constexpr qsizetype kFirstCompactRow = 2;
// An absolute amount in decimal bytes, whatever the size of the disk; the used fraction below is
// judged separately.
constexpr qint64 kCautionAvailableBytes = 25'000'000'000;
constexpr double kCautionUsedFraction = 0.9;
constexpr qint64 kCautionCapacityPercent = 80;
const QString kWaiting = QStringLiteral("Waiting for first reading");

Dial named(const QString &id, const QString &title)
{
    Dial dial;
    dial.id = id;
    dial.title = title;
    return dial;
}

// Keeps the order of the history but drops samples where `read` finds nothing. The result can
// therefore be shorter than the history, and its indexes don't match sample indexes: readings of
// 0.2, none and 0.4 give {0.2, 0.4}.
template <typename Read> QList<double> series(const QList<VitalsSample> &history, Read read)
{
    QList<double> values;
    for (const VitalsSample &sample : history)
        if (const std::optional<double> value = read(sample))
            values.append(*value);
    return values;
}

Dial cpuDial(const std::optional<VitalsSample> &s, const QList<VitalsSample> &history, qint64 activeProcessors)
{
    Dial dial = named(QStringLiteral("cpu"), QStringLiteral("CPU"));
    const std::optional<double> cpu = s ? s->cpu : std::nullopt;
    dial.fraction = cpu;
    dial.value = VitalsFormat::percent(cpu);
    dial.unit = QStringLiteral("%");
    dial.history = series(history, [](const VitalsSample &x) { return x.cpu; });
    dial.ceiling = 1;
    // Present only when there is a sample, it has a thermal reading and that reading carries a
    // limit.
    const std::optional<qint64> limit = s && s->thermal ? s->thermal->cpuSpeedLimit : std::nullopt;
    // A limit of 100 or more counts as not limited. At 80 the caption becomes "Speed limited to
    // 80%" and the tone is Caution even at low load; returning here keeps the core count and the
    // load-based tone from replacing them.
    if (limit && *limit <= 99) {
        dial.caption = QStringLiteral("Speed limited to %1%").arg(*limit);
        dial.tone = Tone::Caution;
        dial.spoken = cpu ? VitalsFormat::percent(cpu) + QStringLiteral(" percent, speed limited") : kWaiting;
        return dial;
    }
    // The per-core loads are counted when the sample has them, so the caption agrees with the
    // loads shown elsewhere from that sample; `activeProcessors` only fills the gap.
    const qint64 cores = s && !s->perCore.isEmpty() ? s->perCore.size() : activeProcessors;
    dial.caption = QStringLiteral("%1 logical cores").arg(cores);
    // Without a reading the tone stays Info. A load of 0.95 gives Caution.
    dial.tone = cpu && *cpu > kHighCPU ? Tone::Caution : Tone::Info;
    dial.spoken = cpu ? VitalsFormat::percent(cpu) + QStringLiteral(" percent") : kWaiting;
    return dial;
}

Dial memoryDial(const std::optional<VitalsSample> &s, const QList<VitalsSample> &history)
{
    Dial dial = named(QStringLiteral("memory"), QStringLiteral("Memory"));
    dial.unit = QStringLiteral("%");
    dial.ceiling = 1;
    // Filled before the early return below, so the line still shows earlier samples when the
    // latest one has no memory reading.
    dial.history = series(history, [](const VitalsSample &x) {
        return x.memory ? std::optional<double>(x.memory->usedFraction()) : std::nullopt;
    });
    // Leaves `fraction` unset, which draws the dial without a needle instead of one resting at
    // zero.
    if (!s || !s->memory) {
        dial.caption = QStringLiteral("Reading…");
        dial.spoken = kWaiting;
        return dial;
    }
    const MemoryReading &m = *s->memory;
    const double used = m.usedFraction();
    // These two values stand when the sample reports no pressure: the use is still shown, and the
    // tone stays Info. The tone comes from the pressure alone, so high use by itself raises no
    // caution.
    QString pressure = QStringLiteral("unknown");
    Tone tone = Tone::Info;
    if (m.pressure) {
        switch (*m.pressure) {
        case MemoryPressure::Normal:
            pressure = QStringLiteral("Normal");
            break;
        case MemoryPressure::Warning:
            pressure = QStringLiteral("Elevated");
            tone = Tone::Caution;
            break;
        case MemoryPressure::Critical:
            pressure = QStringLiteral("Critical");
            tone = Tone::Critical;
            break;
        }
    }
    dial.fraction = used;
    dial.value = VitalsFormat::percent(used);
    dial.caption = VitalsFormat::bytes(m.usedBytes) + QStringLiteral(" of ") + VitalsFormat::bytes(m.totalBytes)
                   + QStringLiteral(" · Pressure ") + pressure.toLower();
    dial.spoken = VitalsFormat::percent(used) + QStringLiteral(" percent used, pressure ") + pressure;
    dial.tone = tone;
    return dial;
}

// `celsius` is the CPU temperature the caller has already found in `s`, so this builder has no
// waiting state.
Dial temperatureDial(const VitalsSample &s, double celsius, const QList<VitalsSample> &history,
                     const SensorInventory &inventory)
{
    const std::optional<double> limit = inventory.profile ? inventory.profile->workingLimitCelsius() : std::nullopt;
    const double scale = limit.value_or(kDefaultTemperatureScale);
    Dial dial = named(QStringLiteral("temperature"), QStringLiteral("CPU Temp"));
    // With the default scale of 105, 84 °C puts the needle at 0.8. A temperature above the scale
    // is held at the end of the dial, while the value still shows the real figure.
    dial.fraction = std::min(1.0, celsius / scale);
    dial.value = VitalsFormat::celsius(celsius);
    dial.unit = QStringLiteral("°C");
    dial.tone = VitalsFormat::temperatureTone(celsius, inventory.profile);
    dial.spoken = VitalsFormat::celsius(celsius) + QStringLiteral(" degrees Celsius");
    dial.history = series(history, [](const VitalsSample &x) { return x.cpuCelsius(); });
    // The line shares its top with the needle's scale, but its range starts at the 20 degree floor
    // whereas the needle counts from 0.
    dial.ceiling = scale;
    dial.floor = kTemperatureFloor;
    const qsizetype sensors = cpuSensorCount(s);
    // The first CPU sensor in the sample supplies the wording for all of them.
    const auto first = std::find_if(s.temperatures.begin(), s.temperatures.end(), [](const TemperatureReading &t) {
        return t.kind == TemperatureReading::Kind::Cpu;
    });
    const QString name = first != s.temperatures.end() ? first->label : QStringLiteral("CPU");
    // A single sensor is named by its own label. With eight, the caption reads "Hottest of 8 core
    // sensors" if the first label starts with "CPU core", else "Hottest of 8 CPU sensors".
    dial.caption = sensors < 2 ? name
                               : QStringLiteral("Hottest of %1 %2 sensors")
                                     .arg(sensors)
                                     .arg(name.startsWith(QStringLiteral("CPU core")) ? QStringLiteral("core")
                                                                                      : QStringLiteral("CPU"));
    return dial;
}

Dial thermalDial(const std::optional<VitalsSample> &s, const QList<VitalsSample> &history)
{
    Dial dial = named(QStringLiteral("thermal"), QStringLiteral("Thermal"));
    dial.caption = s && s->thermal && s->thermal->source == ThermalSource::KernelThermalZones
                       ? QStringLiteral("Kernel thermal state · temperatures unavailable")
                       : QStringLiteral("macOS thermal state · temperatures unavailable");
    // Plots the level's number, not the quarter steps used for the needle, which is why the
    // ceiling is 3 and not 1.
    dial.history = series(history, [](const VitalsSample &x) {
        return x.thermal ? std::optional<double>(double(int(x.thermal->level))) : std::nullopt;
    });
    dial.ceiling = 3;
    if (!s) {
        dial.spoken = QStringLiteral("Waiting");
        return dial;
    }
    // A sample without a thermal reading comes from a system that reports no thermal state.
    if (!s->thermal) {
        dial.caption = QStringLiteral("Not available on this system");
        dial.spoken = QStringLiteral("Thermal state not available");
        return dial;
    }
    const ThermalLevel level = s->thermal->level;
    // The added one keeps the lowest level visible: level 0 fills a quarter of the dial and level
    // 3 fills it completely.
    dial.fraction = (int(level) + 1) * kThermalStep;
    dial.value = title(level);
    dial.spoken = QStringLiteral("Thermal state ") + dial.value;
    // Levels other than Serious and Critical keep the Info tone.
    dial.tone = level == ThermalLevel::Critical  ? Tone::Critical
                : level == ThermalLevel::Serious ? Tone::Caution
                                                 : Tone::Info;
    return dial;
}

// Needs at least one fan, because first() must not be called on an empty list; clusterDials()
// checks this. The dial describes the fastest fan, including its own minimum and maximum.
Dial fanDial(const VitalsSample &s, const QList<VitalsSample> &history)
{
    // The earlier fan wins a tie.
    const FanReading *f = &s.fans.first();
    for (const FanReading &fan : s.fans)
        if (fan.rpm > f->rpm)
            f = &fan;
    Dial dial = named(QStringLiteral("fan"), s.fans.size() < 2 ? QStringLiteral("Fan") : QStringLiteral("Fans"));
    dial.value = VitalsFormat::rpm(f->rpm);
    dial.unit = QStringLiteral("rpm");
    dial.caption = VitalsFormat::fanRange(*f).value_or(QStringLiteral("Current speed"));
    dial.spoken = VitalsFormat::rpm(f->rpm) + QStringLiteral(" RPM");
    // Without a reliable maximum both `fraction` and `ceiling` stay unset, so the dial has no
    // needle and the line scales itself.
    if (f->maximumIsReliable && f->maximumRPM) {
        const double max = *f->maximumRPM;
        // With a minimum below the maximum the needle shows the place within that range: 3600 rpm
        // between 1200 and 6000 is 2400 / 4800 = 0.5. Clamping covers a fan running below its
        // minimum, which would give a negative fraction. Without such a minimum the same speed is
        // 3600 / 6000 = 0.6.
        if (f->minimumRPM && *f->minimumRPM < max)
            dial.fraction = std::clamp((f->rpm - *f->minimumRPM) / (max - *f->minimumRPM), 0.0, 1.0);
        else if (max > 0)
            dial.fraction = std::min(1.0, f->rpm / max);
        dial.ceiling = max;
    }
    // Takes the fastest fan of each sample, so the line may pass from one fan to another over
    // time. The return type is spelled out because the two returns have different types.
    dial.history = series(history, [](const VitalsSample &x) -> std::optional<double> {
        if (x.fans.isEmpty())
            return std::nullopt;
        return std::max_element(x.fans.begin(), x.fans.end(),
                                [](const FanReading &a, const FanReading &b) { return a.rpm < b.rpm; })
            ->rpm;
    });
    // Leaves a little room under the slowest rated speed: a minimum of 1200 rpm puts the floor at
    // 1080.
    dial.floor = f->minimumRPM ? kFanFloorFactor * *f->minimumRPM : 0;
    return dial;
}

Dial gpuDial(const VitalsSample &s, const QList<VitalsSample> &history)
{
    Dial dial = named(QStringLiteral("gpu"), QStringLiteral("GPU"));
    dial.fraction = s.gpuUtilization;
    dial.value = VitalsFormat::percent(s.gpuUtilization);
    dial.unit = QStringLiteral("%");
    // A graphics temperature, when the sample has one, takes the caption's place; the needle shows
    // utilization either way.
    const std::optional<double> g = s.gpuCelsius();
    dial.caption = g ? VitalsFormat::celsius(g) + QStringLiteral(" °C") : QStringLiteral("Graphics utilization");
    dial.spoken = VitalsFormat::percent(s.gpuUtilization) + QStringLiteral(" percent");
    dial.history = series(history, [](const VitalsSample &x) { return x.gpuUtilization; });
    dial.ceiling = 1;
    return dial;
}

bool available(const MetricAvailability &metric)
{
    return metric.state == MetricAvailability::State::Available;
}

} // namespace

QString subtitle(const std::optional<HardwareProfile> &thisMac, const std::optional<QString> &name)
{
    QStringList parts;
    // The version is added only after a name, so a profile without a name contributes nothing.
    if (thisMac && name) {
        parts << *name;
        if (thisMac->osVersion)
            parts << QStringLiteral("macOS ") + *thisMac->osVersion;
    }
    // The interval is fixed text, so a change to the sampling rate has to be repeated here.
    parts << QStringLiteral("Updates every 1.5 seconds while this screen is open");
    return parts.join(QStringLiteral(" · "));
}

QString readName(const HardwareProfile &profile, const QList<MacModel> &catalog)
{
    if (profile.modelIdentifier) {
        // Identifiers must match exactly, and the first match in the catalog wins.
        const auto listed = std::find_if(catalog.cbegin(), catalog.cend(), [&profile](const MacModel &model) {
            return model.id == *profile.modelIdentifier;
        });
        if (listed != catalog.cend())
            return MacNaming::display(listed->name);
    }
    if (profile.modelName)
        return MacNaming::display(*profile.modelName);
    // The identifier is returned as read, without the display form. The fixed text appears only
    // when neither a name nor an identifier was read.
    return profile.modelIdentifier.value_or(QStringLiteral("Mac not identified"));
}

QList<Dial> clusterDials(const std::optional<VitalsSample> &latest, const QList<VitalsSample> &history,
                         const SensorInventory &inventory, qint64 activeProcessors)
{
    QList<Dial> dials{cpuDial(latest, history, activeProcessors), memoryDial(latest, history)};
    const std::optional<double> celsius = latest ? latest->cpuCelsius() : std::nullopt;
    // Both conditions matter: the inventory may list temperatures while this sample holds none.
    // The thermal dial then takes the slot, so there are always at least three dials, even before
    // the first sample.
    if (available(inventory.temperatures) && celsius)
        dials.append(temperatureDial(*latest, *celsius, history, inventory));
    else
        dials.append(thermalDial(latest, history));
    // Fans win over graphics, and the two never appear together. The cluster thus has three or
    // four dials.
    if (latest && available(inventory.fans) && !latest->fans.isEmpty())
        dials.append(fanDial(*latest, history));
    else if (latest && latest->gpuUtilization)
        dials.append(gpuDial(*latest, history));
    return dials;
}

qsizetype cpuSensorCount(const std::optional<VitalsSample> &latest)
{
    if (!latest)
        return 0;
    return std::count_if(latest->temperatures.begin(), latest->temperatures.end(),
                         [](const TemperatureReading &t) { return t.kind == TemperatureReading::Kind::Cpu; });
}

Layout layout(qreal width, qsizetype dialCount)
{
    Layout result;
    // A width of exactly 760 is still wide. The wide layout keeps the defaults of the struct for
    // dial size and panel columns.
    result.compact = width < kBreakpoint;
    if (!result.compact) {
        result.dialRows = {dialCount};
        return result;
    }
    result.dialSize = kCompactDial;
    result.panelColumns = 1;
    // Four dials become rows of 2 and 2, three become 2 and 1. The minimum keeps a single dial
    // from being counted as two, and the check below avoids an empty second row.
    const qsizetype first = std::min(dialCount, kFirstCompactRow);
    result.dialRows = {first};
    if (dialCount > first)
        result.dialRows.append(dialCount - first);
    return result;
}

// Only the free amount sets the tone. A 1 TB disk with 50 GB free is Neutral here, since 50 is not
// below 25, while diskMeter() finds 0.95 used and asks for caution.
ReadingRow::Content startupDiskRow(const StorageReading &disk)
{
    return {disk.volumeName, VitalsFormat::diskBytes(disk.availableBytes) + QStringLiteral(" available"),
            disk.availableBytes < kCautionAvailableBytes ? Tone::Caution : Tone::Neutral,
            QStringLiteral("of ") + VitalsFormat::diskBytes(disk.totalBytes)};
}

DiskMeter diskMeter(const StorageReading &disk)
{
    // An unknown or zero size would make the division meaningless, so the meter stays empty and
    // without caution.
    if (disk.totalBytes <= 0)
        return {};
    // Available space larger than the total would give a negative share; the clamp turns that into
    // an empty meter.
    const double used = 1.0 - double(disk.availableBytes) / double(disk.totalBytes);
    return {std::clamp(used, 0.0, 1.0), used > kCautionUsedFraction};
}

QList<Activity> activities(const std::optional<VitalsSample> &latest, const QList<VitalsSample> &history)
{
    using Rate = std::optional<double> VitalsSample::*;
    // Each row names a member of the sample, so one loop reads the same rate from the latest
    // sample and from the history. The rows exist even without a sample, with no value.
    const QList<std::pair<QString, Rate>> rows{
        {QStringLiteral("Disk read"), &VitalsSample::diskReadBytesPerSecond},
        {QStringLiteral("Disk write"), &VitalsSample::diskWriteBytesPerSecond},
        {QStringLiteral("Network in"), &VitalsSample::networkInBytesPerSecond},
        {QStringLiteral("Network out"), &VitalsSample::networkOutBytesPerSecond},
    };
    QList<Activity> result;
    for (const auto &row : rows) {
        const Rate rate = row.second;
        result.append({row.first, latest ? (*latest).*rate : std::nullopt,
                       series(history, [rate](const VitalsSample &x) { return x.*rate; })});
    }
    return result;
}

QList<SleepBlocker> listedBlockers(const QList<SleepBlocker> &blockers)
{
    // mid() stops at the end of a shorter list, so no size check is needed.
    return blockers.mid(0, kMaximumSleepBlockers);
}

QString blockerStatus(SleepBlocker::Kind kind)
{
    return kind == SleepBlocker::Kind::Display ? QStringLiteral("Keeps display on") : QStringLiteral("Prevents sleep");
}

Chip batteryChip(const BatteryReading &battery)
{
    // A reported condition takes the title, and the power source is only a substitute. The tone
    // comes from needsService() whichever title is used.
    const QString title = battery.condition         ? *battery.condition
                          : battery.onExternalPower ? QStringLiteral("On power")
                                                    : QStringLiteral("On battery");
    return {title, battery.needsService() ? Tone::Caution : Tone::Positive};
}

QList<ReadingRow::Content> batteryRows(const BatteryReading &battery)
{
    QList<ReadingRow::Content> rows;
    if (battery.percent) {
        // Charging is tested first because a charging battery is normally on external power too
        // and would otherwise read "On power".
        const QString state = battery.isCharging        ? QStringLiteral("Charging")
                              : battery.onExternalPower ? QStringLiteral("On power")
                                                        : QStringLiteral("On battery");
        rows.append({QStringLiteral("Charge"), QStringLiteral("%1%").arg(*battery.percent), Tone::Neutral, state});
    }
    // 79 percent gives Caution, 80 stays Neutral.
    if (battery.maximumCapacityPercent)
        rows.append({QStringLiteral("Full-charge capacity"), QStringLiteral("%1%").arg(*battery.maximumCapacityPercent),
                     *battery.maximumCapacityPercent < kCautionCapacityPercent ? Tone::Caution : Tone::Neutral,
                     QStringLiteral("of design capacity")});
    if (battery.cycleCount)
        rows.append({QStringLiteral("Charge cycles"), QString::number(*battery.cycleCount), Tone::Neutral,
                     battery.designCycleCount
                         ? std::optional<QString>(QStringLiteral("rated %1").arg(*battery.designCycleCount))
                         : std::nullopt});
    if (battery.celsius)
        rows.append({QStringLiteral("Temperature"), VitalsFormat::celsius(battery.celsius) + QStringLiteral(" °C"),
                     Tone::Neutral, std::nullopt});
    // Empty when the battery reported none of these fields.
    return rows;
}

} // namespace corbelan::DashboardContent
