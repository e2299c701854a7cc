/*
 * Builds the user-facing warnings from the newest sample, the recent history and the slow
 * readings. warnings() runs the storage, memory, thermal, fan and battery checks in that order,
 * joins their lists and sorts the result by level. Within storage, memory and battery the cases
 * are alternatives tested from most to least pressing, so each of these adds at most one warning.
 * The memory pressure and fan checks judge persistence by counting samples at the end of the
 * history, not by elapsed time, so how often samples arrive decides how long a condition must
 * last.
 */
#include "health/VitalsAdvisor.h"

#include "health/SessionAnalyzerWording.h"
#include "health/SlowVitals.h"
#include "health/ThermalProfile.h"
#include "health/VitalsSample.h"

#include <algorithm>
#include <cmath>

namespace corbelan::VitalsAdvisor {
namespace {

using Topic = VitalsWarning::Topic;

// 8 GiB: a swap file this large outlives the pressure that made it.
constexpr quint64 kLargeSwapBytes = 8ULL * 1024 * 1024 * 1024;

// Shared by the urgent and the nearly-full storage warnings so both give the same advice; the
// mildest storage warning carries no next step.
const QString kCleanupStep = QStringLiteral("Empty the Trash and remove large files you don’t need; System Settings › "
                                            "General › Storage shows what’s using space.");

// Clamps the start at 0, so a history shorter than count comes back whole: 10 samples with a count
// of 4 start at index 6, 3 samples start at 0. Order is kept, so the last element is still the
// newest.
QList<VitalsSample> lastSamples(const QList<VitalsSample> &samples, qsizetype count)
{
    return samples.mid(std::max<qsizetype>(0, samples.size() - count));
}

// Folds two kinds of absence into one: no memory reading, and a memory reading without a pressure
// level. Callers compare the result directly with a level; an empty optional equals none of them,
// so unknown pressure never counts as normal, warning or critical.
std::optional<MemoryPressure> pressureOf(const VitalsSample &sample)
{
    return sample.memory ? sample.memory->pressure : std::nullopt;
}

// Needs both a critical newest sample and at least three critical ones among the last four of the
// history. The first makes the warning vanish once pressure drops, the second keeps a single spike
// from raising it.
std::optional<VitalsWarning> criticalPressure(const std::optional<VitalsSample> &latest,
                                              const QList<VitalsSample> &recent)
{
    // An empty optional compares unequal to Critical, so unknown pressure leaves here as well.
    if (!latest || pressureOf(*latest) != MemoryPressure::Critical)
        return std::nullopt;
    const QList<VitalsSample> lastFour = lastSamples(recent, 4);
    const auto critical = std::count_if(lastFour.cbegin(), lastFour.cend(), [](const VitalsSample &sample) {
        return pressureOf(sample) == MemoryPressure::Critical;
    });
    // One miss in four is tolerated: critical, warning, critical, critical counts 3 and passes. A
    // history of fewer than three samples cannot reach the count.
    if (critical < 3)
        return std::nullopt;
    return VitalsWarning{Topic::Memory,
                         HealthLevel::Limited,
                         QStringLiteral("Memory is limiting performance"),
                         QStringLiteral("macOS reports critical memory pressure."),
                         QStringLiteral("Apps can pause while macOS compresses memory and moves it to disk."),
                         Confidence::ReportedByMacOS,
                         QStringLiteral("Quit apps or browser tabs you aren’t using. If this happens with only a few "
                                        "apps open, this Mac may need more memory for this work.")};
}

// Looks at the history alone, not at the latest sample. Critical samples count as elevated too, so
// a mix of warning and critical still qualifies, but one normal or unknown sample among the last
// eight rules it out.
std::optional<VitalsWarning> elevatedPressure(const QList<VitalsSample> &recent)
{
    // Without this check a short history would pass too easily: all_of is true for an empty list,
    // and a single warning sample would satisfy it.
    if (recent.size() < 8)
        return std::nullopt;
    const QList<VitalsSample> lastEight = lastSamples(recent, 8);
    const bool elevated = std::all_of(lastEight.cbegin(), lastEight.cend(), [](const VitalsSample &sample) {
        const auto pressure = pressureOf(sample);
        return pressure == MemoryPressure::Warning || pressure == MemoryPressure::Critical;
    });
    if (!elevated)
        return std::nullopt;
    // The stated time runs from the first to the last of the eight samples, which is seven
    // intervals: samples 5 seconds apart give 35 seconds, not 40.
    return VitalsWarning{Topic::Memory,
                         HealthLevel::Investigate,
                         QStringLiteral("Memory pressure is elevated"),
                         QStringLiteral("macOS has reported elevated memory pressure for the last ")
                             + seconds(lastEight) + QLatin1Char('.'),
                         QStringLiteral("Memory is getting tight; apps may start to pause if it rises to critical."),
                         Confidence::ReportedByMacOS,
                         QStringLiteral("If the Mac feels slow, quit apps you aren’t using.")};
}

std::optional<VitalsWarning> largeSwap(const std::optional<VitalsSample> &latest)
{
    // The text says pressure is normal now, so the level must be known and Normal; an unknown
    // level compares unequal and gives no warning. Exactly 8 GiB of swap is enough.
    if (!latest || !latest->memory || latest->memory->swapUsedBytes < kLargeSwapBytes
        || latest->memory->pressure != MemoryPressure::Normal)
        return std::nullopt;
    return VitalsWarning{Topic::Swap,
                         HealthLevel::Info,
                         QStringLiteral("Large swap file"),
                         SessionAnalyzer::bytes(latest->memory->swapUsedBytes) + QStringLiteral(" is swapped to disk."),
                         QStringLiteral("It’s left over from earlier memory pressure; memory pressure is normal now."),
                         Confidence::Measured,
                         QStringLiteral("A restart clears it.")};
}

// A sample whose fans run near the top of their range while the processor is cool and idle.
bool coolWithFansHigh(const VitalsSample &sample)
{
    // The comparisons here are negated rather than reversed so that a NaN reading fails the test
    // instead of slipping through. A missing load also disqualifies the sample, since idleness
    // cannot be shown without it.
    if (!sample.cpu || !(*sample.cpu < 0.2))
        return false;
    // Takes the highest fraction among the fans that can report one, so a single fast fan is
    // enough: 0.40 and 0.95 give 0.95, which passes the 0.9 limit. Fans without a fraction are
    // skipped, and if none has one the sample does not qualify.
    std::optional<double> highest;
    for (const FanReading &fan : sample.fans) {
        if (const auto fraction = fan.fractionOfRange(); fraction && (!highest || *fraction > *highest))
            highest = fraction;
    }
    if (!highest || !(*highest > 0.9))
        return false;
    // A CPU temperature is required, because the warning quotes it and claims the Mac is cool.
    const auto cpu = sample.cpuCelsius();
    if (!cpu || !(*cpu < 65))
        return false;
    // The GPU temperature is optional: a missing one does not block the warning, but a known one
    // of 70 or more does.
    const auto gpu = sample.gpuCelsius();
    return !gpu || *gpu < 70;
}

} // namespace

QList<VitalsWarning> warnings(const std::optional<VitalsSample> &latest, const QList<VitalsSample> &recent,
                              const std::optional<SlowVitals> &slow, const std::optional<ThermalProfile> &profile)
{
    // The fallback profile also steers wording: with it, fans() offers the Intel advice about an
    // SMC reset.
    const ThermalProfile &thermalProfile = profile ? *profile : ThermalProfile::unknownIntel();
    // The order of these calls is the tie-break of the stable sort below: a disk and a memory
    // warning both at Investigate list the disk first. The sort puts greater HealthLevel values in
    // front, so that enum has to stay ordered by severity.
    QList<VitalsWarning> result = storage(slow);
    result += memory(latest, recent);
    result += thermal(latest, recent, slow, thermalProfile);
    result += fans(recent, thermalProfile);
    result += battery(slow);
    // Equal levels keep the order of the checks.
    std::stable_sort(result.begin(), result.end(),
                     [](const VitalsWarning &a, const VitalsWarning &b) { return a.level > b.level; });
    return result;
}

// Tests three tiers from worst to mildest and returns at the first match. Each tier has an
// absolute limit and a share limit joined by "or", so small disks tend to trip the first and large
// disks the second.
QList<VitalsWarning> storage(const std::optional<SlowVitals> &slow)
{
    // A total of zero or less would make the share below meaningless, so such a disk gives no
    // warning.
    if (!slow || !slow->startupDisk || slow->startupDisk->totalBytes <= 0)
        return {};
    const StorageReading &disk = *slow->startupDisk;
    const double gigabytes = static_cast<double>(disk.availableBytes) / 1e9;
    const double fraction = static_cast<double>(disk.availableBytes) / static_cast<double>(disk.totalBytes);
    const QString measured =
        format(gigabytes) + QStringLiteral(" GB available on ") + disk.volumeName + QLatin1Char('.');
    // With 15 GB available on a 1 TB disk the share is 0.015, so the warning is urgent although 15
    // GB is well above the absolute limit.
    if (gigabytes < 5 || fraction < 0.02) {
        return {VitalsWarning{Topic::Storage, HealthLevel::Urgent,
                              QStringLiteral("Startup disk is almost out of space"), measured,
                              QStringLiteral("With this little room, macOS can’t install updates and apps may fail to "
                                             "save files or slow down when memory needs to swap."),
                              Confidence::Measured, kCleanupStep}};
    }
    // With 20 GB available on a 500 GB disk the share is 0.04, which lands here through the share
    // limit alone.
    if (gigabytes < 10 || fraction < 0.05) {
        // Explains the limit that applied. When gigabytes is 10 or more, only the share test can
        // have matched, so the 5% wording is true; below 10 GB the absolute wording is used even
        // if the share is low as well.
        const QString meaning =
            gigabytes < 10
                ? QStringLiteral("macOS needs free space for updates, swap and caches; below about 10 GB it "
                                 "can slow down or fail to update.")
                : QStringLiteral("That’s under 5% of this disk. macOS needs free space for updates, swap and "
                                 "caches, and slows down or fails to update when it runs short.");
        return {VitalsWarning{Topic::Storage, HealthLevel::Investigate, QStringLiteral("Startup disk is nearly full"),
                              measured, meaning, Confidence::Measured, kCleanupStep}};
    }
    // Either limit can match alone: 24 GB on a 200 GB disk is a share of 0.12 but under 25 GB,
    // while 90 GB on a 1 TB disk is a share of 0.09.
    if (fraction < 0.10 || gigabytes < 25) {
        return {VitalsWarning{Topic::Storage, HealthLevel::Info, QStringLiteral("Startup disk is getting full"),
                              measured, QStringLiteral("A macOS upgrade typically needs 25 GB or more of free space."),
                              Confidence::Measured, std::nullopt}};
    }
    return {};
}

// Returns the first match only. Critical pressure must come before elevated pressure, because
// eight critical samples satisfy both and the milder text would otherwise hide the severe one.
QList<VitalsWarning> memory(const std::optional<VitalsSample> &latest, const QList<VitalsSample> &recent)
{
    if (auto warning = criticalPressure(latest, recent))
        return {*warning};
    if (auto warning = elevatedPressure(recent))
        return {*warning};
    if (auto warning = largeSwap(latest))
        return {*warning};
    return {};
}

QList<VitalsWarning> fans(const QList<VitalsSample> &recent, const ThermalProfile &profile)
{
    const QList<VitalsSample> window = lastSamples(recent, 12);
    // Between 8 and 12 samples are judged and all must qualify. One sample that does not, such as
    // a brief load, silences the check until twelve newer samples have pushed it out of the
    // window.
    if (window.size() < 8 || !std::all_of(window.cbegin(), window.cend(), coolWithFansHigh))
        return {};
    // The window holds at least 8 samples here, so last() has an element to return.
    const VitalsSample &newest = window.last();
    // Shows the fastest fan by rpm. This need not be the fan with the highest share of its range,
    // which is what qualified the sample.
    double rpm = 0;
    for (const FanReading &fan : newest.fans)
        rpm = std::max(rpm, fan.rpm);
    const QString nextStep =
        profile.architecture == ThermalProfile::Architecture::Intel
            ? QStringLiteral("Restart first. On Intel Macs an SMC reset is safe, and Apple Diagnostics checks fans and "
                             "sensors.")
            : QStringLiteral("Restart first; Apple Diagnostics checks fans and sensors.");
    // The fallback of 0 for the CPU temperature is not reached: every sample in the window passed
    // coolWithFansHigh, which requires that reading.
    return {VitalsWarning{
        Topic::Fans, HealthLevel::Investigate, QStringLiteral("Fans are near maximum while the Mac is cool"),
        QStringLiteral("The fans are at %1 rpm, near their maximum, while the CPU reads %2 and is mostly idle.")
            .arg(QString::number(std::llround(rpm)), SessionAnalyzer::celsius(newest.cpuCelsius().value_or(0))),
        QStringLiteral("The fan controller follows temperature sensors, so full speed with cool readings can point to "
                       "a sensor that isn’t reporting correctly — for example after a repair."),
        Confidence::Possible, nextStep}};
}

// A service recommendation takes precedence over low capacity, so a battery with both gets the
// service warning alone.
QList<VitalsWarning> battery(const std::optional<SlowVitals> &slow)
{
    if (!slow || !slow->battery)
        return {};
    const BatteryReading &reading = *slow->battery;
    // Either a fragment with its own leading space or an empty string, so the sentences below read
    // correctly with and without a cycle count.
    const QString cycles = reading.cycleCount
                               ? QStringLiteral(" after %1 charge cycles").arg(QString::number(*reading.cycleCount))
                               : QString();
    if (reading.needsService()) {
        return {VitalsWarning{
            Topic::Battery, HealthLevel::Investigate, QStringLiteral("macOS recommends battery service"),
            QStringLiteral("macOS reports the battery condition as “") + reading.condition.value_or(QString())
                + QStringLiteral("”") + cycles + QLatin1Char('.'),
            QStringLiteral("This is macOS’s own assessment of the battery."), Confidence::ReportedByMacOS,
            QStringLiteral("See System Settings › Battery › Battery Health. Apple or an Apple Authorized Service "
                           "Provider can replace it.")}};
    }
    // An unknown capacity gives no warning. The limit is exclusive: 80 stays silent, 79 warns.
    if (!reading.maximumCapacityPercent || *reading.maximumCapacityPercent >= 80)
        return {};
    const QString percent = QString::number(*reading.maximumCapacityPercent);
    // Assembled in pieces, and the order matters: the optional cycle count in parentheses must
    // come before the clause that ends the sentence, and the condition follows as a sentence of
    // its own.
    QString meaning = QStringLiteral("Apple designs Mac notebook batteries to retain up to 80% of their original "
                                     "capacity at their maximum cycle count");
    if (reading.designCycleCount)
        meaning += QStringLiteral(" (%1 for this battery)").arg(QString::number(*reading.designCycleCount));
    meaning += QStringLiteral("; expect shorter battery life.");
    if (reading.condition)
        meaning += QStringLiteral(" macOS reports its condition as “") + *reading.condition + QStringLiteral("”.");
    return {VitalsWarning{
        Topic::Battery, HealthLevel::Info, QStringLiteral("Battery holds %1% of its original capacity").arg(percent),
        QStringLiteral("Full-charge capacity is %1% of the design capacity").arg(percent) + cycles + QLatin1Char('.'),
        meaning, Confidence::Measured, std::nullopt}};
}

QString seconds(const QList<VitalsSample> &samples)
{
    if (samples.isEmpty())
        return QStringLiteral("few seconds");
    // Relies on oldest-first order. A single sample spans 0 seconds and a reversed list would give
    // a negative span; the minimum of 1 below covers both.
    const double span = static_cast<double>(samples.first().time.msecsTo(samples.last().time)) / 1000.0;
    return SessionAnalyzer::duration(std::max(span, 1.0));
}

QString format(double gigabytes)
{
    // The branch tests the unrounded value: 9.96 reads "10.0" and 10.5 reads "11". Neither branch
    // consults the user's locale.
    if (gigabytes < 10)
        return QString::asprintf("%.1f", gigabytes);
    return QString::number(std::llround(gigabytes));
}

} // namespace corbelan::VitalsAdvisor
