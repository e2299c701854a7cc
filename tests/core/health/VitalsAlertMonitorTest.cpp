/*
 * Checks how a stream of vitals samples turns into alerts. Small builders make samples at chosen
 * seconds after a fixed start, and the tests pass them to ingest() and compare the alerts it
 * returns. The monitor carries state from call to call, namely when a condition began and when its
 * kind last alerted, so the order and times of the samples decide the outcome. Time comes from the
 * samples and not from a clock, so a cool-down of 900 s is tested without waiting. A fresh monitor
 * is built where a scenario must not inherit an earlier run or cool-down.
 */
#include "health/VitalsAlertMonitor.h"

#include "core/TestPrinters.h"
#include "health/SlowVitals.h"
#include "health/VitalsSample.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace corbelan;

namespace corbelan {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in namespace
// corbelan and not move into the anonymous namespace below. It makes a failed comparison show the
// kind, title and body as text.
inline void PrintTo(const VitalsAlert &alert, std::ostream *out)
{
    *out << vitalsAlertKindTable().toRaw(alert.kind).toStdString() << ": " << alert.title.toStdString() << " / "
         << alert.body.toStdString();
}
} // namespace corbelan

namespace {

using Kind = VitalsAlert::Kind;

// Fixed and in UTC, so neither the machine's time zone nor a daylight saving change can shift the
// intervals between samples.
const QDateTime kStart = QDateTime(QDate(2025, 3, 1), QTime(9, 15), Qt::UTC);

// The health model's own settings.
VitalsAlertMonitor::Settings standardSettings(std::optional<double> temperature = std::nullopt)
{
    // In order: the temperature threshold in °C, the hold in seconds for serious thermal state,
    // temperature and memory, the longer hold for the speed limit, and the cool-down between
    // alerts of one kind. Without a threshold the temperature rule is off.
    return VitalsAlertMonitor::Settings(temperature, 30, 60, 900);
}

// Gives a sample that carries a time and no readings. The other builders start from it, and tests
// also use it directly as a gap in the readings.
VitalsSample at(double seconds)
{
    VitalsSample sample;
    // The cast drops anything below a millisecond, but fractions of a second survive: 899.5
    // becomes 899,500 ms.
    sample.time = kStart.addMSecs(qint64(seconds * 1000));
    return sample;
}

// The limit is the processor speed in percent. Left out, it means that no limit was reported,
// which the speed rule does not treat as a limited processor.
VitalsSample thermal(double seconds, ThermalLevel level, std::optional<qint64> limit = std::nullopt)
{
    VitalsSample sample = at(seconds);
    sample.thermal = ThermalReading{level, limit};
    return sample;
}

VitalsSample hot(double seconds, double celsius)
{
    VitalsSample sample = at(seconds);
    // The kind matters here, because the temperature rule looks at CPU sensors.
    sample.temperatures = {
        TemperatureReading{QStringLiteral("TC0P"), QStringLiteral("CPU"), TemperatureReading::Kind::Cpu, celsius}};
    return sample;
}

// Passing std::nullopt still yields a memory reading, just one without a pressure level. That
// differs from at(), where the sample has no memory reading at all.
VitalsSample pressure(double seconds, std::optional<MemoryPressure> level)
{
    VitalsSample sample = at(seconds);
    MemoryReading memory;
    memory.pressure = level;
    sample.memory = memory;
    return sample;
}

SlowVitals disk(qint64 available)
{
    SlowVitals slow;
    // The total is constant because the storage rule goes by the free bytes, not by a share of the
    // disk.
    slow.startupDisk = StorageReading{QStringLiteral("Macintosh HD"), 500'000'000'000, available};
    return slow;
}

// Reduces alerts to their kinds, for tests where the timing or order matters and the texts do not.
QList<Kind> kinds(const QList<VitalsAlert> &alerts)
{
    QList<Kind> result;
    for (const VitalsAlert &alert : alerts)
        result.append(alert.kind);
    return result;
}

// Feeds one sample per entry and records, for each, the kinds that alerted.
QList<QList<Kind>> replay(VitalsAlertMonitor &monitor, const QList<VitalsSample> &samples)
{
    // A silent sample adds an empty list, so position n in the result belongs to sample n. No slow
    // vitals are passed, so the storage rule gets nothing to judge here.
    QList<QList<Kind>> result;
    for (const VitalsSample &sample : samples)
        result.append(kinds(monitor.ingest(sample, std::nullopt)));
    return result;
}

// The run starts at 0 s and is due at exactly 30 s, since the hold includes its end. That alert
// starts the cool-down: 929 s is 899 s later and silent, 930 s is 900 s later and alerts again
// although the state never lapsed.
TEST(VitalsAlertMonitor, SeriousStateAlertsAfterItsHoldThenOnlyAfterEachCooldown)
{
    VitalsAlertMonitor monitor(standardSettings());
    const QList<QList<Kind>> alerted =
        replay(monitor, {thermal(0, ThermalLevel::Serious), thermal(29, ThermalLevel::Serious),
                         thermal(30, ThermalLevel::Serious), thermal(31, ThermalLevel::Serious),
                         thermal(929, ThermalLevel::Serious), thermal(930, ThermalLevel::Serious)});
    const QList<QList<Kind>> expected = {{}, {}, {Kind::ThermalState}, {}, {}, {Kind::ThermalState}};
    EXPECT_EQ(alerted, expected);
}

TEST(VitalsAlertMonitor, SeriousStateThatEndsBeforeItsHoldRaisesNothing)
{
    // At 60 s the second run has lasted 29 s, one second short. If the fair sample had not ended
    // the first run, the alert would already have come at 31 s.
    VitalsAlertMonitor monitor(standardSettings());
    const QList<QList<Kind>> alerted =
        replay(monitor, {thermal(0, ThermalLevel::Serious), thermal(29, ThermalLevel::Serious),
                         thermal(30, ThermalLevel::Fair), thermal(31, ThermalLevel::Serious),
                         thermal(60, ThermalLevel::Serious), thermal(61, ThermalLevel::Serious)});
    // The lapse at 30 s restarts the hold: the new run starts at 31 s and is due at 61 s.
    const QList<QList<Kind>> expected = {{}, {}, {}, {}, {}, {Kind::ThermalState}};
    EXPECT_EQ(alerted, expected);
}

TEST(VitalsAlertMonitor, CriticalStateAlertsAtOnceAndKeepsTheSeriousRun)
{
    // A critical state skips the 30 s hold, so the very first sample alerts.
    VitalsAlertMonitor monitor(standardSettings());
    const QList<VitalsAlert> first = monitor.ingest(thermal(0, ThermalLevel::Critical), std::nullopt);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first(),
              (VitalsAlert{Kind::ThermalState, QStringLiteral("Mac needs to cool down"),
                           QStringLiteral("macOS reports a critical thermal state. Save your work, stop heavy tasks "
                                          "and make sure the vents aren’t blocked.")}));

    // A run that starts serious and turns critical keeps its start; the texts follow the sample that alerts.
    VitalsAlertMonitor other(standardSettings());
    EXPECT_TRUE(other.ingest(thermal(0, ThermalLevel::Serious), std::nullopt).isEmpty());
    EXPECT_TRUE(other.ingest(thermal(10, ThermalLevel::Critical), std::nullopt).size() == 1);
    // Silent for two reasons: the run is 20 s old, short of the hold for a serious state, and the
    // alert at 10 s has started the cool-down.
    EXPECT_TRUE(other.ingest(thermal(20, ThermalLevel::Serious), std::nullopt).isEmpty());
    VitalsAlertMonitor third(standardSettings());
    EXPECT_TRUE(third.ingest(thermal(0, ThermalLevel::Critical), std::nullopt).size() == 1);
    // This alert needs the run to have kept its start at 0 s. A new run beginning with the serious
    // sample at 900 s would not be due before 930 s. The cool-down from the critical alert ends at
    // exactly 900 s.
    const QList<VitalsAlert> serious = third.ingest(thermal(900, ThermalLevel::Serious), std::nullopt);
    ASSERT_EQ(serious.size(), 1);
    EXPECT_EQ(serious.first().title, QStringLiteral("Mac is reducing performance to cool down"));
    EXPECT_EQ(serious.first().body, QStringLiteral("macOS reports a serious thermal state, so it’s slowing things "
                                                   "down until the Mac cools."));
}

// A state from the kernel's thermal zones (Linux) is put down to them, not to macOS.
TEST(VitalsAlertMonitor, AStateFromTheKernelsZonesNamesThem)
{
    const auto kernel = [](double seconds, ThermalLevel level) {
        VitalsSample sample = thermal(seconds, level);
        // thermal() has filled the optional, so the arrow has a reading to change. Samples that
        // skip this step get the macOS wording.
        sample.thermal->source = ThermalSource::KernelThermalZones;
        return sample;
    };
    VitalsAlertMonitor monitor(standardSettings());
    const QList<VitalsAlert> critical = monitor.ingest(kernel(0, ThermalLevel::Critical), std::nullopt);
    ASSERT_EQ(critical.size(), 1);
    EXPECT_EQ(critical.first().body, QStringLiteral("The kernel’s thermal zones report a critical thermal state. Save "
                                                    "your work, stop heavy tasks and make sure the vents aren’t "
                                                    "blocked."));
    // Taken 900 s after the critical alert, when the cool-down is over and the run from 0 s has
    // long passed its hold, so one sample is enough to get the serious text.
    const QList<VitalsAlert> serious = monitor.ingest(kernel(900, ThermalLevel::Serious), std::nullopt);
    ASSERT_EQ(serious.size(), 1);
    EXPECT_EQ(serious.first().body, QStringLiteral("The kernel’s thermal zones report a serious thermal state, so the "
                                                   "processor is slowed until the Mac cools."));
}

// The nominal sample at 100 s ends the run but not the cool-down. The critical state at 101 s
// would otherwise alert at once; it stays silent until 900 s, counted from the alert at 0 s.
TEST(VitalsAlertMonitor, CooldownCountsFromTheLastAlertAcrossALapse)
{
    VitalsAlertMonitor monitor(standardSettings());
    const QList<QList<Kind>> alerted =
        replay(monitor, {thermal(0, ThermalLevel::Critical), thermal(100, ThermalLevel::Nominal),
                         thermal(101, ThermalLevel::Critical), thermal(899, ThermalLevel::Critical),
                         thermal(900, ThermalLevel::Critical)});
    const QList<QList<Kind>> expected = {{Kind::ThermalState}, {}, {}, {}, {Kind::ThermalState}};
    EXPECT_EQ(alerted, expected);
}

TEST(VitalsAlertMonitor, SpeedLimitWaitsWhileTheThermalStateIsSeriousOrCritical)
{
    // With the hold starting at 59 s, the sample at 118 s is 59 s in and still silent, and 119 s
    // completes the 60 s. A limit of 100 at 200 s and a missing limit at 300 s both count as full
    // speed.
    VitalsAlertMonitor monitor(standardSettings());
    const QList<QList<Kind>> alerted =
        replay(monitor, {thermal(0, ThermalLevel::Serious, 80), thermal(59, ThermalLevel::Fair, 80),
                         thermal(118, ThermalLevel::Fair, 80), thermal(119, ThermalLevel::Nominal, 80),
                         thermal(200, ThermalLevel::Nominal, 100), thermal(300, ThermalLevel::Nominal)});
    // Serious at 0 s keeps the hold from starting; it starts on the fair sample at 59 s.
    const QList<QList<Kind>> expected = {{}, {}, {}, {Kind::SpeedLimit}, {}, {}};
    EXPECT_EQ(alerted, expected);

    // A speed hold of 0 lets a single sample alert, which is all that is needed to check the
    // texts.
    VitalsAlertMonitor titled(VitalsAlertMonitor::Settings(std::nullopt, 30, 0, 900));
    const QList<VitalsAlert> alerts = titled.ingest(thermal(0, ThermalLevel::Nominal, 85), std::nullopt);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().title, QStringLiteral("CPU limited to 85%"));
    EXPECT_EQ(alerts.first().body, QStringLiteral("macOS has kept the processor below full speed for a minute, "
                                                  "usually to manage heat or power. Heavy tasks will run slower."));
}

TEST(VitalsAlertMonitor, TemperatureAlertsOnlyWithAThreshold)
{
    // Even 120 °C for 60 s, twice the hold, raises nothing while there is no threshold.
    VitalsAlertMonitor off(standardSettings());
    EXPECT_EQ(replay(off, {hot(0, 120), hot(30, 120), hot(60, 120)}), (QList<QList<Kind>>{{}, {}, {}}));

    // The gap at 10 s moves the start to 20 s, so 49 s is 29 s in and silent, and 50 s alerts. The
    // title rounds 91.5 to 92, while the body quotes the threshold of 90.
    VitalsAlertMonitor monitor(standardSettings(90));
    // A sample without CPU temperatures counts as 0 °C and restarts the hold.
    EXPECT_EQ(replay(monitor, {hot(0, 91.5), at(10), hot(20, 91.5), hot(49, 91.5)}),
              (QList<QList<Kind>>{{}, {}, {}, {}}));
    const QList<VitalsAlert> alerts = monitor.ingest(hot(50, 91.5), std::nullopt);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(),
              (VitalsAlert{Kind::Temperature, QStringLiteral("CPU at 92 °C"),
                           QStringLiteral("The hottest CPU sensor has been at or above your 90 °C alert for 30 "
                                          "seconds. During heavy work this can be normal.")}));
}

TEST(VitalsAlertMonitor, SwitchingTemperatureOffLeavesItsRunForLater)
{
    VitalsAlertMonitor monitor(standardSettings(90));
    EXPECT_TRUE(monitor.ingest(hot(0, 95), std::nullopt).isEmpty());
    // While the threshold is missing the rule is skipped entirely, so the 50 °C sample at 10 s
    // does not end the run that began at 0 s. Once the threshold is back, the sample at 30 s
    // completes the 30 s hold and alerts.
    monitor.setSettings(standardSettings());
    EXPECT_TRUE(monitor.ingest(hot(10, 50), std::nullopt).isEmpty());
    monitor.setSettings(standardSettings(90));
    EXPECT_EQ(kinds(monitor.ingest(hot(30, 95), std::nullopt)), QList<Kind>{Kind::Temperature});
}

TEST(VitalsAlertMonitor, MemoryNeedsCriticalPressureForTheWholeHold)
{
    // Critical readings are interrupted by a warning at 20 s, a reading without a level at 40 s
    // and a sample without memory at 50 s. A run counted from 21 s through the later gaps would be
    // due at 51 s, where silence is expected. The alert comes at 81 s, 30 s after the last
    // interruption was over.
    VitalsAlertMonitor monitor(standardSettings());
    const QList<QList<Kind>> alerted =
        replay(monitor, {pressure(0, MemoryPressure::Critical), pressure(20, MemoryPressure::Warning),
                         pressure(21, MemoryPressure::Critical), pressure(40, std::nullopt),
                         pressure(41, MemoryPressure::Critical), at(50), pressure(51, MemoryPressure::Critical),
                         pressure(81, MemoryPressure::Critical)});
    const QList<QList<Kind>> expected = {{}, {}, {}, {}, {}, {}, {}, {Kind::Memory}};
    EXPECT_EQ(alerted, expected);
}

TEST(VitalsAlertMonitor, StorageAlertsBelowTenDecimalGigabytes)
{
    // A default-constructed QLocale copies the current default, so this keeps the setting to
    // restore. The C locale fixes the decimal point in the expected "10.0 GB".
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    VitalsAlertMonitor monitor(standardSettings());
    const QList<VitalsAlert> alerts = monitor.ingest(at(0), disk(9'999'999'999));
    // Restored before the first ASSERT, because a failed ASSERT leaves the function at once and
    // later tests would then run with the C locale.
    QLocale::setDefault(previous);
    // One reading is enough, as the storage rule has no hold. The free space is one byte below the
    // limit, yet it rounds to 10.0 GB in the text.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), (VitalsAlert{Kind::Storage, QStringLiteral("Startup disk almost full"),
                                           QStringLiteral("10.0 GB left on Macintosh HD.")}));

    // The limit itself is not low: exactly 10,000,000,000 bytes free raises nothing.
    VitalsAlertMonitor exact(standardSettings());
    EXPECT_TRUE(exact.ingest(at(0), disk(10'000'000'000)).isEmpty());
}

TEST(VitalsAlertMonitor, UpdatesWithoutSlowReadingsLeaveTheStorageRuleAlone)
{
    // Updates without a disk reading neither alert nor clear; 10 GB free clears without alerting, and
    // the cool-down still counts from the first alert.
    VitalsAlertMonitor monitor(standardSettings());
    EXPECT_EQ(kinds(monitor.ingest(at(0), disk(1'000))), QList<Kind>{Kind::Storage});
    EXPECT_TRUE(monitor.ingest(at(10), std::nullopt).isEmpty());
    // Here slow vitals are present but hold no startup disk, which must act like passing none.
    EXPECT_TRUE(monitor.ingest(at(20), SlowVitals{}).isEmpty());
    EXPECT_TRUE(monitor.ingest(at(899), disk(1'000)).isEmpty());
    EXPECT_TRUE(monitor.ingest(at(899.5), disk(10'000'000'000)).isEmpty());
    EXPECT_EQ(kinds(monitor.ingest(at(900), disk(1'000))), QList<Kind>{Kind::Storage});
}

TEST(VitalsAlertMonitor, SeveralAlertsComeInRuleOrder)
{
    // Holds of 0 make every condition due on its first sample, so one ingest() call can return
    // several alerts. An alert of one kind does not hold back the others.
    VitalsAlertMonitor monitor(VitalsAlertMonitor::Settings(80, 0, 0, 900));
    VitalsSample sample = hot(0, 95);
    // Fair is chosen because a serious or critical state would suppress the speed limit alert.
    sample.thermal = ThermalReading{ThermalLevel::Fair, 70};
    MemoryReading memory;
    memory.pressure = MemoryPressure::Critical;
    sample.memory = memory;
    EXPECT_EQ(kinds(monitor.ingest(sample, disk(5))),
              (QList<Kind>{Kind::SpeedLimit, Kind::Temperature, Kind::Memory, Kind::Storage}));

    // A new monitor is needed, since the first one is now in its cool-down for temperature, memory
    // and storage. With a critical state the thermal alert takes the place of the speed limit
    // alert, although the limit is still 70.
    VitalsAlertMonitor critical(VitalsAlertMonitor::Settings(80, 0, 0, 900));
    sample.thermal = ThermalReading{ThermalLevel::Critical, 70};
    EXPECT_EQ(kinds(critical.ingest(sample, disk(5))),
              (QList<Kind>{Kind::ThermalState, Kind::Temperature, Kind::Memory, Kind::Storage}));
}

TEST(VitalsAlertMonitor, ShorterHoldMakesARunningConditionDueAtOnce)
{
    VitalsAlertMonitor monitor(standardSettings());
    EXPECT_TRUE(monitor.ingest(thermal(0, ThermalLevel::Serious), std::nullopt).isEmpty());
    EXPECT_TRUE(monitor.ingest(thermal(10, ThermalLevel::Serious), std::nullopt).isEmpty());
    // New settings apply to the run already in progress and do not reset it. The run from 0 s is
    // 11 s old at the next sample, which is past the new hold of 10 s but short of the old 30 s.
    monitor.setSettings(VitalsAlertMonitor::Settings(std::nullopt, 10, 60, 900));
    EXPECT_EQ(kinds(monitor.ingest(thermal(11, ThermalLevel::Serious), std::nullopt)), QList<Kind>{Kind::ThermalState});
}

TEST(VitalsAlertMonitor, KindRawStringsAreTheCaseNames)
{
    // This is the order of the table, which differs from the order of alerts: ingest() puts the
    // speed limit before the temperature.
    const QStringList raw = {QStringLiteral("temperature"), QStringLiteral("speedLimit"),
                             QStringLiteral("thermalState"), QStringLiteral("memory"), QStringLiteral("storage")};
    QStringList tableOrder;
    for (const auto &[kind, text] : vitalsAlertKindTable().entries()) {
        tableOrder.append(text);
        EXPECT_EQ(vitalsAlertKindTable().fromRaw(text), kind);
    }
    EXPECT_EQ(tableOrder, raw);
    // Lookup is case-sensitive, and an unknown string gives no value instead of a default kind.
    EXPECT_EQ(vitalsAlertKindTable().fromRaw(QStringLiteral("Memory")), std::nullopt);
}

} // namespace
