/*
 * Checks when vital signs of the Mac turn into warnings and what those warnings say. Storage and
 * battery are judged from one slow reading, swap from the latest sample, and memory pressure and
 * fans from a run of recent samples, so that a short spike raises nothing. The helpers build
 * samples on a fixed start time with only the needed readings set. Each check returns a list,
 * empty when there is nothing to report, and warnings() joins them by level. Most tests try the
 * values on both sides of a limit.
 */
#include "health/VitalsAdvisor.h"

#include "CaseName.h"
#include "core/TestPrinters.h"
#include "health/SessionAnalyzerWording.h"
#include "health/SlowVitals.h"
#include "health/ThermalProfile.h"
#include "health/VitalsSample.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace corbelan {
// GoogleTest looks for this function in the namespace of VitalsWarning, so it can’t move into the
// unnamed namespace below. A missing next step prints as a dash, which keeps it apart from an
// empty one.
inline void PrintTo(const VitalsWarning &warning, std::ostream *out)
{
    *out << "{" << warning.id().toStdString() << " level " << rawValue(warning.level) << " \""
         << warning.title.toStdString() << "\" \"" << warning.measured.toStdString() << "\" \""
         << warning.meaning.toStdString() << "\" " << confidenceTable().toRaw(warning.confidence).toStdString() << " \""
         << warning.nextStep.value_or(QStringLiteral("-")).toStdString() << "\"}";
}
} // namespace corbelan

namespace {

using Topic = VitalsWarning::Topic;

// A fixed time in UTC keeps the samples independent of the clock and the time zone of the machine.
const QDateTime kStart = QDateTime(QDate(2025, 3, 1), QTime(9, 15), Qt::UTC);
const QString kCleanup = QStringLiteral("Empty the Trash and remove large files you don’t need; System Settings › "
                                        "General › Storage shows what’s using space.");

// The seconds are scaled before the cast, so 0.3 becomes 300 ms; casting first would cut it to
// zero.
VitalsSample at(double seconds)
{
    VitalsSample sample;
    sample.time = kStart.addMSecs(qint64(seconds * 1000));
    return sample;
}

// The memory reading is set even when the pressure is not. That gives a sample which knows its
// swap but not its pressure, a different case from at(), which has no memory reading at all.
VitalsSample withPressure(double seconds, std::optional<MemoryPressure> pressure, quint64 swap = 0)
{
    VitalsSample sample = at(seconds);
    MemoryReading memory;
    memory.pressure = pressure;
    memory.swapUsedBytes = swap;
    sample.memory = memory;
    return sample;
}

SlowVitals disk(qint64 total, qint64 available)
{
    SlowVitals slow;
    slow.startupDisk = StorageReading{QStringLiteral("Macintosh HD"), total, available};
    return slow;
}

// An empty expectation means that the disk must raise no warning.
struct StorageCase
{
    const char *name;
    qint64 total;
    qint64 available;
    std::optional<VitalsWarning> expected;
};

void PrintTo(const StorageCase &storageCase, std::ostream *out)
{
    *out << storageCase.name;
}

class StorageTable : public testing::TestWithParam<StorageCase>
{
};

TEST_P(StorageTable, WarnsByGigabytesAndShare)
{
    const StorageCase &row = GetParam();
    const QList<VitalsWarning> warnings = VitalsAdvisor::storage(disk(row.total, row.available));
    // Rows without a warning end here, since the comparison below reads both the expectation and
    // the first list entry.
    if (!row.expected) {
        EXPECT_TRUE(warnings.isEmpty());
        return;
    }
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(), *row.expected);
}

const QString kUrgentMeaning = QStringLiteral("With this little room, macOS can’t install updates and apps may fail to "
                                              "save files or slow down when memory needs to swap.");
const QString kUnderFivePercent = QStringLiteral("That’s under 5% of this disk. macOS needs free space for updates, "
                                                 "swap and caches, and slows down or fails to update when it runs "
                                                 "short.");
const QString kBelowTen = QStringLiteral("macOS needs free space for updates, swap and caches; below about 10 GB it "
                                         "can slow down or fail to update.");
const QString kUpgradeRoom = QStringLiteral("A macOS upgrade typically needs 25 GB or more of free space.");

// Fills in the topic and the confidence, which are the same for each storage row, so the table
// shows only what differs.
VitalsWarning storageWarning(HealthLevel level, const char *title, const char *measured, const QString &meaning,
                             std::optional<QString> nextStep)
{
    return VitalsWarning{Topic::Storage,       level,   QString::fromUtf8(title), QString::fromUtf8(measured), meaning,
                         Confidence::Measured, nextStep};
}

// Both size and share count. 15 GB of 1 TB is 1.5% and urgent, while 8 GB of 250 GB is 3.2% and
// only worth a look. Those 8 GB are also under 5%, but the text about 10 GB takes precedence; 40
// GB of 1 TB, 4%, gets the one about the share. 24 GB of 200 GB is 12% and is still told, because
// it is under 25 GB. 4,999,999,999 bytes read as 5.0 GB yet are urgent, so the limit is applied
// before rounding. A total of zero has no share and gives no warning.
INSTANTIATE_TEST_SUITE_P(
    VitalsAdvisor, StorageTable,
    testing::Values(StorageCase{"tb_15_gb_free_is_urgent", 1'000'000'000'000, 15'000'000'000,
                                storageWarning(HealthLevel::Urgent, "Startup disk is almost out of space",
                                               "15 GB available on Macintosh HD.", kUrgentMeaning, kCleanup)},
                    StorageCase{"tb_40_gb_free_under_five_percent", 1'000'000'000'000, 40'000'000'000,
                                storageWarning(HealthLevel::Investigate, "Startup disk is nearly full",
                                               "40 GB available on Macintosh HD.", kUnderFivePercent, kCleanup)},
                    StorageCase{"tb_80_gb_free_is_info", 1'000'000'000'000, 80'000'000'000,
                                storageWarning(HealthLevel::Info, "Startup disk is getting full",
                                               "80 GB available on Macintosh HD.", kUpgradeRoom, std::nullopt)},
                    StorageCase{"tb_300_gb_free_is_fine", 1'000'000'000'000, 300'000'000'000, std::nullopt},
                    StorageCase{"small_disk_8_gb_below_ten", 250'000'000'000, 8'000'000'000,
                                storageWarning(HealthLevel::Investigate, "Startup disk is nearly full",
                                               "8.0 GB available on Macintosh HD.", kBelowTen, kCleanup)},
                    StorageCase{"under_25_gb_though_12_percent", 200'000'000'000, 24'000'000'000,
                                storageWarning(HealthLevel::Info, "Startup disk is getting full",
                                               "24 GB available on Macintosh HD.", kUpgradeRoom, std::nullopt)},
                    StorageCase{"just_under_5_gb", 100'000'000'000, 4'999'999'999,
                                storageWarning(HealthLevel::Urgent, "Startup disk is almost out of space",
                                               "5.0 GB available on Macintosh HD.", kUrgentMeaning, kCleanup)},
                    StorageCase{"zero_total", 0, 0, std::nullopt}),
    CaseName());

TEST(VitalsAdvisor, StorageNeedsADiskReading)
{
    // Having no slow vitals at all and having them without a disk must both end in an empty list.
    EXPECT_TRUE(VitalsAdvisor::storage(std::nullopt).isEmpty());
    EXPECT_TRUE(VitalsAdvisor::storage(SlowVitals{}).isEmpty());
}

TEST(VitalsAdvisor, FormatsGigabytes)
{
    // Values below 10 get one decimal and larger ones none. The choice is made before rounding, so
    // 9.96 prints as “10.0” while 10.4 prints as “10”. A half is rounded up: 10.5 gives “11”.
    EXPECT_EQ(VitalsAdvisor::format(4.2), QStringLiteral("4.2"));
    EXPECT_EQ(VitalsAdvisor::format(9.96), QStringLiteral("10.0"));
    EXPECT_EQ(VitalsAdvisor::format(10.4), QStringLiteral("10"));
    EXPECT_EQ(VitalsAdvisor::format(10.5), QStringLiteral("11"));
}

TEST(VitalsAdvisor, SecondsSpansTheSamples)
{
    // The text completes “for the last …”, so an empty list still needs words that fit there. A
    // span of 0.3 seconds is raised to 1, and the span runs from the first sample to the last: 0
    // to 90 gives 1 min 30 s.
    EXPECT_EQ(VitalsAdvisor::seconds({}), QStringLiteral("few seconds"));
    EXPECT_EQ(VitalsAdvisor::seconds({at(0), at(0.3)}), QStringLiteral("1 seconds"));
    EXPECT_EQ(VitalsAdvisor::seconds({at(0), at(5), at(90)}), QStringLiteral("1 min 30 s"));
}

// Samples lie 1.5 seconds apart, so eight of them span 7 × 1.5 = 10.5 seconds. An empty level
// makes a sample without a pressure reading.
QList<VitalsSample> pressures(const QList<std::optional<MemoryPressure>> &levels)
{
    QList<VitalsSample> samples;
    for (qsizetype i = 0; i < levels.size(); ++i)
        samples.append(withPressure(1.5 * double(i), levels.at(i)));
    return samples;
}

constexpr auto kNormal = MemoryPressure::Normal;
constexpr auto kWarning = MemoryPressure::Warning;
constexpr auto kCritical = MemoryPressure::Critical;

TEST(VitalsAdvisor, CriticalMemoryNeedsThreeOfTheLastFour)
{
    const VitalsSample latest = withPressure(10, kCritical);
    // The last four are critical, critical, warning, critical, which makes three of four; the
    // normal one at the front is too old to count. The latest sample is passed on its own and is
    // not part of this list.
    const QList<VitalsWarning> critical =
        VitalsAdvisor::memory(latest, pressures({kNormal, kCritical, kCritical, kWarning, kCritical}));
    ASSERT_EQ(critical.size(), 1);
    EXPECT_EQ(critical.first(),
              (VitalsWarning{Topic::Memory, HealthLevel::Limited, QStringLiteral("Memory is limiting performance"),
                             QStringLiteral("macOS reports critical memory pressure."),
                             QStringLiteral("Apps can pause while macOS compresses memory and moves it to disk."),
                             Confidence::ReportedByMacOS,
                             QStringLiteral("Quit apps or browser tabs you aren’t using. If this happens with only a "
                                            "few apps open, this Mac may need more memory for this work.")}));
    // Two of four are not enough, and four samples are also too few for the elevated warning, so
    // nothing takes its place.
    EXPECT_TRUE(VitalsAdvisor::memory(latest, pressures({kCritical, kWarning, kWarning, kCritical})).isEmpty());
    // Samples without a pressure reading are left out of the four, not counted against it.
    EXPECT_TRUE(VitalsAdvisor::memory(latest, pressures({kCritical, std::nullopt, kCritical, kCritical})).size() == 1);
    // The latest sample must be critical itself.
    EXPECT_TRUE(
        VitalsAdvisor::memory(withPressure(10, kWarning), pressures({kCritical, kCritical, kCritical})).isEmpty());
}

TEST(VitalsAdvisor, ElevatedMemoryNeedsEightSamples)
{
    // Seven samples, one short of the eight the elevated warning needs. It does not need a latest
    // sample, so none is given.
    QList<std::optional<MemoryPressure>> levels(7, kWarning);
    EXPECT_TRUE(VitalsAdvisor::memory(std::nullopt, pressures(levels)).isEmpty());
    // The critical sample counts as elevated too and makes the eighth. The 10.5 seconds they span
    // appear as 11 in the text.
    levels.prepend(kCritical);
    const QList<VitalsWarning> elevated = VitalsAdvisor::memory(std::nullopt, pressures(levels));
    ASSERT_EQ(elevated.size(), 1);
    EXPECT_EQ(elevated.first(),
              (VitalsWarning{
                  Topic::Memory, HealthLevel::Investigate, QStringLiteral("Memory pressure is elevated"),
                  QStringLiteral("macOS has reported elevated memory pressure for the last 11 seconds."),
                  QStringLiteral("Memory is getting tight; apps may start to pause if it rises to critical."),
                  Confidence::ReportedByMacOS, QStringLiteral("If the Mac feels slow, quit apps you aren’t using.")}));
    // A critical latest sample without three critical of four falls through to the elevated test.
    const QList<VitalsWarning> fallthrough = VitalsAdvisor::memory(withPressure(20, kCritical), pressures(levels));
    // Only the oldest of the eight is critical, so the critical test fails on the last four and
    // the milder warning is returned, not an empty list.
    ASSERT_EQ(fallthrough.size(), 1);
    EXPECT_EQ(fallthrough.first().level, HealthLevel::Investigate);
    // One missing reading leaves seven known ones among the eight samples, which is one too few.
    levels[4] = std::nullopt;
    EXPECT_TRUE(VitalsAdvisor::memory(std::nullopt, pressures(levels)).isEmpty());
}

TEST(VitalsAdvisor, LargeSwapFromEightGibibytesAtNormalPressure)
{
    constexpr quint64 kEightGiB = 8'589'934'592;
    // Exactly 8 × 1024³ bytes already count. The list of samples is empty because swap is judged
    // from the latest sample alone.
    const QList<VitalsWarning> swap = VitalsAdvisor::memory(withPressure(0, kNormal, kEightGiB), {});
    ASSERT_EQ(swap.size(), 1);
    // The size is formatted by the same function the sessions use, so a change in how bytes are
    // written does not break this test.
    EXPECT_EQ(
        swap.first(),
        (VitalsWarning{Topic::Swap, HealthLevel::Info, QStringLiteral("Large swap file"),
                       SessionAnalyzer::bytes(kEightGiB) + QStringLiteral(" is swapped to disk."),
                       QStringLiteral("It’s left over from earlier memory pressure; memory pressure is normal now."),
                       Confidence::Measured, QStringLiteral("A restart clears it.")}));
    // One byte less gives no warning. Neither does full swap at raised or unknown pressure, since
    // the text says that memory pressure is normal now.
    EXPECT_TRUE(VitalsAdvisor::memory(withPressure(0, kNormal, kEightGiB - 1), {}).isEmpty());
    EXPECT_TRUE(VitalsAdvisor::memory(withPressure(0, kWarning, kEightGiB), {}).isEmpty());
    EXPECT_TRUE(VitalsAdvisor::memory(withPressure(0, std::nullopt, kEightGiB), {}).isEmpty());
}

FanReading fan(double rpm)
{
    FanReading reading;
    reading.rpm = rpm;
    reading.minimumRPM = 1200;
    reading.maximumRPM = 6000;
    reading.maximumIsReliable = true;
    return reading;
}

// One fan runs at half its maximum and the other close to it; the faster one is enough and is the
// one named in the text. 5800.5 rpm is shown as 5801 and 48.4 °C as 48 °C.
VitalsSample coolWithFansHigh(double seconds)
{
    VitalsSample sample = at(seconds);
    sample.cpu = 0.05;
    sample.temperatures = {
        TemperatureReading{QStringLiteral("TC0P"), QStringLiteral("CPU"), TemperatureReading::Kind::Cpu, 48.4}};
    sample.fans = {fan(3000), fan(5800.5)};
    return sample;
}

QList<VitalsSample> coolWindow(int count)
{
    QList<VitalsSample> samples;
    for (int i = 0; i < count; ++i)
        samples.append(coolWithFansHigh(1.5 * i));
    return samples;
}

TEST(VitalsAdvisor, FansNearMaximumWhileCool)
{
    // A profile left at its defaults gets the Intel advice, so the Apple Silicon case further down
    // has to set the architecture.
    const ThermalProfile intel;
    // Seven samples are too few and eight are enough, even though all of them meet every
    // condition.
    EXPECT_TRUE(VitalsAdvisor::fans(coolWindow(7), intel).isEmpty());
    const QList<VitalsWarning> fans = VitalsAdvisor::fans(coolWindow(8), intel);
    ASSERT_EQ(fans.size(), 1);
    EXPECT_EQ(fans.first(),
              (VitalsWarning{Topic::Fans, HealthLevel::Investigate,
                             QStringLiteral("Fans are near maximum while the Mac is cool"),
                             QStringLiteral("The fans are at 5801 rpm, near their maximum, while the CPU reads 48 °C "
                                            "and is mostly idle."),
                             QStringLiteral("The fan controller follows temperature sensors, so full speed with cool "
                                            "readings can point to a sensor that isn’t reporting correctly — for "
                                            "example after a repair."),
                             Confidence::Possible,
                             QStringLiteral("Restart first. On Intel Macs an SMC reset is safe, and Apple Diagnostics "
                                            "checks fans and sensors.")}));
    ThermalProfile silicon;
    silicon.architecture = ThermalProfile::Architecture::AppleSilicon;
    // Only the advice is compared for this architecture; it has no SMC reset. value(0) returns a
    // default warning on an empty list, so a missing warning fails the comparison without reading
    // past the end.
    EXPECT_EQ(VitalsAdvisor::fans(coolWindow(8), silicon).value(0).nextStep,
              QStringLiteral("Restart first; Apple Diagnostics checks fans and sensors."));

    // One sample that breaks a condition cancels the warning; older samples beyond twelve do not count.
    const std::function<void(VitalsSample &)> breakers[] = {
        [](VitalsSample &s) { s.cpu = 0.2; },
        [](VitalsSample &s) { s.cpu.reset(); },
        [](VitalsSample &s) { s.temperatures.clear(); },
        [](VitalsSample &s) { s.temperatures.first().celsius = 65; },
        [](VitalsSample &s) {
            // The CPU stays cool here; a GPU at 70 °C alone is enough to break the condition,
            // while 69.9 °C passes at the end of this test.
            s.temperatures.append(
                TemperatureReading{QStringLiteral("TG0P"), QStringLiteral("GPU"), TemperatureReading::Kind::Gpu, 70});
        },
        [](VitalsSample &s) { s.fans = {fan(5500)}; },
        [](VitalsSample &s) {
            // Both flags are cleared so that no fan is left with a maximum to measure against.
            s.fans.last().maximumIsReliable = false;
            s.fans.first().maximumIsReliable = false;
        },
    };
    for (std::size_t i = 0; i < std::size(breakers); ++i) {
        // With twelve samples, index 5 is inside the window, so one bad sample must silence the
        // warning even though eleven others are fine.
        QList<VitalsSample> window = coolWindow(12);
        breakers[i](window[5]);
        EXPECT_TRUE(VitalsAdvisor::fans(window, intel).isEmpty()) << "breaker " << i;
        // With thirteen samples, index 0 is the oldest and falls outside the last twelve. The same
        // change must have no effect there.
        QList<VitalsSample> older = coolWindow(13);
        breakers[i](older[0]);
        EXPECT_EQ(VitalsAdvisor::fans(older, intel).size(), 1) << "breaker " << i;
    }
    // A GPU below 70 °C passes.
    QList<VitalsSample> withGpu = coolWindow(8);
    for (VitalsSample &sample : withGpu)
        sample.temperatures.append(
            TemperatureReading{QStringLiteral("TG0P"), QStringLiteral("GPU"), TemperatureReading::Kind::Gpu, 69.9});
    EXPECT_EQ(VitalsAdvisor::fans(withGpu, intel).size(), 1);
}

SlowVitals batteryOf(BatteryReading reading)
{
    SlowVitals slow;
    slow.battery = reading;
    return slow;
}

TEST(VitalsAdvisor, BatteryServiceBeforeCapacity)
{
    // This reading would qualify twice, by its condition and by its 60% capacity. A single warning
    // is expected, and the one from macOS wins.
    BatteryReading reading;
    reading.condition = QStringLiteral("Service Recommended");
    reading.maximumCapacityPercent = 60;
    reading.cycleCount = 1012;
    const QList<VitalsWarning> service = VitalsAdvisor::battery(batteryOf(reading));
    ASSERT_EQ(service.size(), 1);
    EXPECT_EQ(
        service.first(),
        (VitalsWarning{Topic::Battery, HealthLevel::Investigate, QStringLiteral("macOS recommends battery service"),
                       QStringLiteral("macOS reports the battery condition as “Service Recommended” after 1012 "
                                      "charge cycles."),
                       QStringLiteral("This is macOS’s own assessment of the battery."), Confidence::ReportedByMacOS,
                       QStringLiteral("See System Settings › Battery › Battery Health. Apple or an Apple "
                                      "Authorized Service Provider can replace it.")}));

    // The same reading is changed step by step, so the 1012 cycles from above still appear in the
    // text. The design cycle count adds the “(1000 for this battery)” part.
    reading.condition = QStringLiteral("Normal");
    reading.maximumCapacityPercent = 79;
    reading.designCycleCount = 1000;
    const QList<VitalsWarning> capacity = VitalsAdvisor::battery(batteryOf(reading));
    ASSERT_EQ(capacity.size(), 1);
    EXPECT_EQ(
        capacity.first(),
        (VitalsWarning{Topic::Battery, HealthLevel::Info, QStringLiteral("Battery holds 79% of its original capacity"),
                       QStringLiteral("Full-charge capacity is 79% of the design capacity after 1012 charge "
                                      "cycles."),
                       QStringLiteral("Apple designs Mac notebook batteries to retain up to 80% of their original "
                                      "capacity at their maximum cycle count (1000 for this battery); expect "
                                      "shorter battery life. macOS reports its condition as “Normal”."),
                       Confidence::Measured, std::nullopt}));

    // Without a condition and cycle counts, the parts of the sentences that depend on them are
    // dropped and no gap or zero is shown.
    BatteryReading bare;
    bare.maximumCapacityPercent = 79;
    EXPECT_EQ(VitalsAdvisor::battery(batteryOf(bare)).value(0).meaning,
              QStringLiteral("Apple designs Mac notebook batteries to retain up to 80% of their original capacity at "
                             "their maximum cycle count; expect shorter battery life."));
    EXPECT_EQ(VitalsAdvisor::battery(batteryOf(bare)).value(0).measured,
              QStringLiteral("Full-charge capacity is 79% of the design capacity."));
    // Exactly 80% is still fine; 79% above was the first value to warn.
    reading.maximumCapacityPercent = 80;
    EXPECT_TRUE(VitalsAdvisor::battery(batteryOf(reading)).isEmpty());
    EXPECT_TRUE(VitalsAdvisor::battery(SlowVitals{}).isEmpty());
}

TEST(VitalsAdvisor, WarningsAreOrderedByLevelThenByCheck)
{
    // 15 GB of 1 TB is urgent and a capacity of 70% is only information, so the battery has to
    // come last.
    VitalsSample critical = at(0);
    critical.thermal = ThermalReading{ThermalLevel::Critical, std::nullopt};
    SlowVitals slow = disk(1'000'000'000'000, 15'000'000'000);
    BatteryReading reading;
    reading.maximumCapacityPercent = 70;
    slow.battery = reading;
    const QList<VitalsWarning> ordered = VitalsAdvisor::warnings(critical, {critical}, slow, std::nullopt);
    QStringList ids;
    for (const VitalsWarning &warning : ordered)
        ids.append(warning.id());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("storage"), QStringLiteral("thermal"), QStringLiteral("battery")}));

    // Equal levels keep the order of the checks: storage, swap, then battery.
    slow.startupDisk = StorageReading{QStringLiteral("Macintosh HD"), 1'000'000'000'000, 80'000'000'000};
    // 9,000,000,000 bytes are just above the 8,589,934,592 where the swap warning starts. The
    // disk, now with 80 GB free, and the battery are also at Info, so the three levels are equal
    // and a sort that does not keep equal items in place would fail here.
    const VitalsSample swapped = withPressure(0, kNormal, 9'000'000'000);
    ids.clear();
    for (const VitalsWarning &warning : VitalsAdvisor::warnings(swapped, {swapped}, slow, std::nullopt))
        ids.append(warning.id());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("storage"), QStringLiteral("swap"), QStringLiteral("battery")}));
    // Having no readings at all is a normal case and gives an empty list.
    EXPECT_TRUE(VitalsAdvisor::warnings(std::nullopt, {}, std::nullopt, std::nullopt).isEmpty());
}

TEST(VitalsWarning, DerivedValues)
{
    VitalsWarning warning{
        Topic::SpeedLimit,          HealthLevel::Urgent, QStringLiteral("T"), QStringLiteral("Measured."),
        QStringLiteral("Meaning."), Confidence::Likely,  std::nullopt};
    // The id is the raw string of the topic, so two warnings on the same topic share it. The tone
    // on the next line follows from the level.
    EXPECT_EQ(warning.id(), QStringLiteral("speedLimit"));
    EXPECT_EQ(warning.tone(), Tone::Critical);
    EXPECT_EQ(warning.detail(), QStringLiteral("Measured. Meaning."));
    // Measured and meaning are joined by one space only when both have text, so clearing one
    // leaves no stray blank at the start.
    warning.measured.clear();
    EXPECT_EQ(warning.detail(), QStringLiteral("Meaning."));
    warning.meaning.clear();
    EXPECT_EQ(warning.detail(), QString());
    EXPECT_EQ(vitalsWarningTopicTable().fromRaw(QStringLiteral("idleHeat")), Topic::IdleHeat);
    EXPECT_EQ(vitalsWarningTopicTable().fromRaw(QStringLiteral("IdleHeat")), std::nullopt);
}

} // namespace
