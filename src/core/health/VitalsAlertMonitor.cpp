/*
 * Runs every sample through five rules and returns the alerts that fall due. For each rule
 * ingest() tests the condition and calls hold() while it is met or clear() once it is not. hold()
 * keeps the start of the run in m_since and the time of the last alert in m_lastAlert, and adds an
 * alert when the run is long enough and the cool-down has passed. Samples should arrive in time
 * order, since both checks subtract stored sample times from the current one.
 */
#include "health/VitalsAlertMonitor.h"

#include "health/SessionAnalyzerWording.h"
#include "health/SlowVitals.h"
#include "health/VitalsSample.h"

#include <QLocale>

#include <cmath>

namespace corbelan {
namespace {

// Ten decimal gigabytes: below this a startup disk is almost full.
constexpr qint64 kStorageAlertBytes = 10'000'000'000;

// Signed: negative when the second time is the earlier one, which hold() treats as not yet due.
double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

// The hold in whole seconds, cut toward zero; a hold no count can show reads as a dash.
QString wholeSeconds(double seconds)
{
    // This is 2^63, one past the largest qint64. The range check must come before the cast,
    // because converting a double outside the range is undefined.
    constexpr double kLimit = 9223372036854775808.0;
    const double whole = std::trunc(seconds);
    if (!std::isfinite(whole) || whole >= kLimit || whole < -kLimit)
        return QStringLiteral("—");
    return QString::number(static_cast<qint64>(whole));
}

// Free space in decimal multiples, as file sizes are shown.
QString fileBytes(qint64 count)
{
    return QLocale().formattedDataSize(count, 1, QLocale::DataSizeSIFormat);
}

} // namespace

const EnumTable<VitalsAlert::Kind> &vitalsAlertKindTable()
{
    // Built on the first call and shared by reference afterwards. A new Kind needs an entry here
    // to have a string.
    static const EnumTable<VitalsAlert::Kind> table{
        {VitalsAlert::Kind::Temperature, "temperature"},   {VitalsAlert::Kind::SpeedLimit, "speedLimit"},
        {VitalsAlert::Kind::ThermalState, "thermalState"}, {VitalsAlert::Kind::Memory, "memory"},
        {VitalsAlert::Kind::Storage, "storage"},
    };
    return table;
}

VitalsAlertMonitor::Settings::Settings(std::optional<double> temperatureCelsius_, double sustainSeconds_,
                                       double speedLimitSeconds_, double cooldown_)
    : temperatureCelsius(temperatureCelsius_)
    , sustainSeconds(sustainSeconds_)
    , speedLimitSeconds(speedLimitSeconds_)
    , cooldown(cooldown_)
{
}

VitalsAlertMonitor::VitalsAlertMonitor(Settings settings)
    : m_settings(std::move(settings))
{
}

void VitalsAlertMonitor::setSettings(const Settings &settings)
{
    m_settings = settings;
}

// Each rule uses its own Kind, so runs and cool-downs do not affect one another. The temperature
// rule is skipped without a threshold and the storage rule without a disk reading; the other three
// end in either hold() or clear() on every sample.
QList<VitalsAlert> VitalsAlertMonitor::ingest(const VitalsSample &sample, const std::optional<SlowVitals> &slow)
{
    using Kind = VitalsAlert::Kind;
    const QDateTime &now = sample.time;
    // A sample without a thermal reading counts as nominal and so ends a thermal-state run.
    const ThermalLevel level = sample.thermal ? sample.thermal->level : ThermalLevel::Nominal;
    // The body names where the state came from.
    const ThermalSource source = sample.thermal ? sample.thermal->source : ThermalSource::MacOS;
    const QString reports = sentenceSubject(source) + QLatin1Char(' ') + reportsVerb(source);
    QList<VitalsAlert> alerts;

    // One run covers serious and critical: a serious run that turns critical keeps its start.
    if (level == ThermalLevel::Critical) {
        // A hold of 0 makes this due on the first critical sample. It shares its Kind with the
        // serious alert below, so the cool-down started by one also applies to the other.
        hold(Kind::ThermalState, now, 0, QStringLiteral("Mac needs to cool down"),
             reports
                 + QStringLiteral(" a critical thermal state. Save your work, stop heavy tasks and make sure the "
                                  "vents aren’t blocked."),
             alerts);
    } else if (level == ThermalLevel::Serious) {
        hold(Kind::ThermalState, now, m_settings.sustainSeconds,
             QStringLiteral("Mac is reducing performance to cool down"),
             reports
                 + (source == ThermalSource::KernelThermalZones
                        ? QStringLiteral(" a serious thermal state, so the processor is slowed until the Mac cools.")
                        : QStringLiteral(" a serious thermal state, so it’s slowing things down until the Mac cools.")),
             alerts);
    } else {
        clear(Kind::ThermalState);
    }

    // A limit during a serious or critical state is the thermal-state rule's business.
    const qint64 limit = sample.thermal ? sample.thermal->cpuSpeedLimit.value_or(100) : 100;
    // Entering a serious or critical state ends the speed-limit run, so a limit that outlasts that
    // state has to hold for the full time again.
    if ((level == ThermalLevel::Nominal || level == ThermalLevel::Fair) && limit < 100) {
        hold(Kind::SpeedLimit, now, m_settings.speedLimitSeconds,
             QStringLiteral("CPU limited to %1%").arg(QString::number(limit)),
             QStringLiteral("macOS has kept the processor below full speed for a minute, usually to manage heat or "
                            "power. Heavy tasks will run slower."),
             alerts);
    } else {
        clear(Kind::SpeedLimit);
    }

    if (const auto threshold = m_settings.temperatureCelsius) {
        // A missing temperature counts as 0, which ends the run for any threshold above 0.
        const double current = sample.cpuCelsius().value_or(0);
        if (current >= *threshold) {
            hold(Kind::Temperature, now, m_settings.sustainSeconds,
                 QStringLiteral("CPU at ") + SessionAnalyzer::celsius(current),
                 QStringLiteral("The hottest CPU sensor has been at or above your %1 alert for %2 seconds. During "
                                "heavy work this can be normal.")
                     .arg(SessionAnalyzer::celsius(*threshold), wholeSeconds(m_settings.sustainSeconds)),
                 alerts);
        } else {
            clear(Kind::Temperature);
        }
    }

    // Only a known critical level keeps the run going; warning, unknown pressure or a missing
    // memory reading ends it.
    if (sample.memory && sample.memory->pressure == MemoryPressure::Critical) {
        hold(Kind::Memory, now, m_settings.sustainSeconds, QStringLiteral("Memory pressure is critical"),
             QStringLiteral("Apps may pause while macOS compresses and swaps memory. Quitting an app you aren’t using "
                            "helps."),
             alerts);
    } else {
        clear(Kind::Memory);
    }

    // Updates without slow readings say nothing about the disk, so they leave its run alone.
    if (slow && slow->startupDisk) {
        const StorageReading &disk = *slow->startupDisk;
        // Strictly below: exactly 10 GB clears the run. With a hold of 0 the first low reading is
        // due at once.
        if (disk.availableBytes < kStorageAlertBytes) {
            hold(Kind::Storage, now, 0, QStringLiteral("Startup disk almost full"),
                 fileBytes(disk.availableBytes) + QStringLiteral(" left on ") + disk.volumeName + QLatin1Char('.'),
                 alerts);
        } else {
            clear(Kind::Storage);
        }
    }
    return alerts;
}

// With a hold of 30, a cool-down of 600 and samples every 10 seconds from time 0, the start stays
// 0, the alert comes at 30 and, if the condition lasts, the next one at 630.
void VitalsAlertMonitor::hold(VitalsAlert::Kind kind, const QDateTime &now, double holdSeconds, const QString &title,
                              const QString &body, QList<VitalsAlert> &into)
{
    // Falls back to now when no run is under way; storing it on the next line is what lets later
    // samples measure from the same start.
    const QDateTime start = m_since.value(kind, now);
    m_since.insert(kind, start);
    if (secondsBetween(start, now) < holdSeconds)
        return;
    // The run is not reset by an alert: a lasting condition alerts again after each cool-down.
    if (const auto last = m_lastAlert.constFind(kind);
        last != m_lastAlert.constEnd() && secondsBetween(*last, now) < m_settings.cooldown)
        return;
    // Recorded only when an alert is really added, so suppressed ones do not prolong the
    // cool-down.
    m_lastAlert.insert(kind, now);
    into.append(VitalsAlert{kind, title, body});
}

void VitalsAlertMonitor::clear(VitalsAlert::Kind kind)
{
    // Removing a kind that has no run does nothing, so ingest() can call this on every quiet
    // sample.
    m_since.remove(kind);
}

} // namespace corbelan
