/*
 * Checks the warnings VitalsAdvisor::thermal draws from the latest sample, the recent history, the
 * slow readings and the Mac's thermal profile. Tests describe samples as short Reading rows,
 * samples() or repeated() turns them into a timed history, and check() passes that on with its
 * last entry as the latest. Four kinds of result are covered: the reported thermal state, a speed
 * limit, a CPU at its limit and a CPU hot at light load. Thresholds are tested from both sides,
 * and many texts are compared word for word, so a change of wording in the advisor has to be made
 * here too.
 */
#include "health/VitalsAdvisor.h"

#include "core/TestPrinters.h"
#include "health/SlowVitals.h"
#include "health/ThermalProfile.h"
#include "health/VitalsSample.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace corbelan {
// GoogleTest finds this through the namespace of VitalsWarning, so it has to stay in corbelan. A
// failed comparison then shows the full text; a warning without a next step prints a dash.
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

const QDateTime kStart = QDateTime(QDate(2025, 3, 1), QTime(9, 15), Qt::UTC);
// Starts with a space because it is appended straight after a finished sentence.
const QString kGpuSharesCooling = QStringLiteral(
    " The CPU and GPU share this Mac’s cooling, so graphics work — including driving several or high-resolution "
    "displays — can keep the CPU hot even when it’s idle.");
// Has no closing punctuation because the expected texts go on in different ways: with a full stop,
// a comma or a closing bracket.
const QString kGenericLimit =
    QStringLiteral("Intel processors are typically rated for a maximum junction temperature around 100 °C");

// One row of a history. An empty member means that the sample lacks that reading, which is not the
// same as zero.
struct Reading
{
    std::optional<double> cpu;
    std::optional<double> celsius;
    std::optional<ThermalLevel> level;
    // Reaches the sample only if level is set too, since both travel in one ThermalReading.
    std::optional<qint64> limit;
};

// Samples 1.5 s apart, as the sampler takes them.
QList<VitalsSample> samples(const QList<Reading> &readings)
{
    QList<VitalsSample> result;
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const Reading &reading = readings.at(i);
        VitalsSample sample;
        // Eight samples span seven gaps, 7 × 1.5 = 10.5 s, which the messages give as 11 seconds.
        sample.time = kStart.addMSecs(1500 * i);
        sample.cpu = reading.cpu;
        // A single CPU sensor, so the value in the row is also the hottest core of that sample.
        if (reading.celsius)
            sample.temperatures = {TemperatureReading{QStringLiteral("TC0P"), QStringLiteral("CPU"),
                                                      TemperatureReading::Kind::Cpu, *reading.celsius}};
        if (reading.level)
            sample.thermal = ThermalReading{*reading.level, reading.limit};
        result.append(sample);
    }
    return result;
}

// Eight equal samples are the shortest history used here that brings up the speed-limit and heat
// warnings; seven bring up none.
QList<VitalsSample> repeated(int count, const Reading &reading)
{
    return samples(QList<Reading>(count, reading));
}

QList<VitalsWarning> check(const QList<VitalsSample> &recent, const ThermalProfile &profile = ThermalProfile{},
                           const std::optional<SlowVitals> &slow = std::nullopt)
{
    // The last sample doubles as the latest one, and an empty history gives no latest. Mind the
    // order of arguments: this helper takes the profile before the slow readings, the advisor the
    // other way round.
    return VitalsAdvisor::thermal(recent.isEmpty() ? std::nullopt : std::optional(recent.last()), recent, slow,
                                  profile);
}

// The processor name is what leads to the 105 °C limit: the expected text further down names the
// Core i5-5257U and its rating.
ThermalProfile rated105()
{
    return ThermalProfile::from(QStringLiteral("Intel(R) Core(TM) i5-5257U CPU @ 2.70GHz"), false, false, true, 1);
}

// Sets the architecture alone, so what differs from the default profile in a test comes from that.
ThermalProfile appleSilicon()
{
    ThermalProfile profile;
    profile.architecture = ThermalProfile::Architecture::AppleSilicon;
    return profile;
}

TEST(VitalsThermalWarnings, CriticalStateNeedsNoHistory)
{
    VitalsSample latest;
    latest.time = kStart;
    latest.thermal = ThermalReading{ThermalLevel::Critical, std::nullopt};
    // The history is empty, so the latest sample alone has to bring up the warning. With no CPU
    // temperature the measured sentence ends after the state.
    const QList<VitalsWarning> warnings = VitalsAdvisor::thermal(latest, {}, std::nullopt, ThermalProfile{});
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(
        warnings.first(),
        (VitalsWarning{Topic::Thermal, HealthLevel::Urgent, QStringLiteral("macOS reports a critical thermal state"),
                       QStringLiteral("macOS’s own thermal state is critical."),
                       QStringLiteral("Apple describes this state as significantly reducing performance until the "
                                      "Mac cools down."),
                       Confidence::ReportedByMacOS,
                       QStringLiteral("Save your work and stop heavy tasks. Make sure the vents aren’t blocked "
                                      "and the room isn’t hot. If it stays critical while idle, shut down, let "
                                      "the Mac cool, then run Apple Diagnostics.")}));
    // With temperatures in the window the clause quotes their mean.
    const QList<VitalsSample> recent =
        samples({{0.9, 96.2, ThermalLevel::Serious, {}}, {0.9, 97.0, ThermalLevel::Critical, {}}});
    // The mean is (96.2 + 97.0) / 2 = 96.6, printed as 97. The earlier sample is merely serious,
    // so one critical sample is enough.
    EXPECT_EQ(check(recent).value(0).measured,
              QStringLiteral("macOS’s own thermal state is critical, with the hottest CPU core at 97 °C."));
}

// A state from the kernel's thermal zones (Linux) is put down to them, with the basis to match.
TEST(VitalsThermalWarnings, AStateFromTheKernelsZonesNamesThem)
{
    const struct
    {
        ThermalLevel level;
        const char *title;
        const char *measured;
    } cases[] = {
        {ThermalLevel::Critical, "The kernel’s thermal zones report a critical thermal state",
         "The kernel’s thermal zones rate the thermal state as critical."},
        {ThermalLevel::Serious, "The kernel is slowing the processor to cool down",
         "The kernel’s thermal zones rate the thermal state as serious while the CPU was about 90% busy."},
    };
    for (const auto &c : cases) {
        // No temperature is given, so neither sentence has a clause about the hottest core. The
        // load of 0.9 appears as 90% in the serious case alone.
        QList<VitalsSample> recent = repeated(4, {0.9, std::nullopt, c.level, {}});
        // samples() does not set a source, so it is set afterwards. Every row has a level, which
        // makes the dereference of thermal valid.
        for (VitalsSample &sample : recent)
            sample.thermal->source = ThermalSource::KernelThermalZones;
        const QList<VitalsWarning> warnings = check(recent);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings.first().title, QString::fromUtf8(c.title));
        EXPECT_EQ(warnings.first().measured, QString::fromUtf8(c.measured));
        EXPECT_EQ(warnings.first().confidence, Confidence::ReportedByKernel);
        EXPECT_FALSE(warnings.first().meaning.contains(QStringLiteral("macOS")));
    }
}

TEST(VitalsThermalWarnings, SeriousStateNeedsTwoOfTheLastFour)
{
    // Both rows keep 20% load and 80 °C, so the state is the one thing that differs between them.
    const Reading fair{0.2, 80, ThermalLevel::Fair, {}};
    const Reading serious{0.2, 80, ThermalLevel::Serious, {}};
    // Only the latest is serious: no thermal-state warning (nor a heat warning on two samples).
    EXPECT_TRUE(check(samples({serious, fair, fair, fair, serious})).isEmpty());

    // Two of four are serious, which meets the rule exactly. In the history above, the first
    // serious sample lies outside the last four.
    const QList<VitalsWarning> warnings = check(samples({fair, fair, serious, serious}));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(),
              (VitalsWarning{Topic::Thermal, HealthLevel::Limited,
                             QStringLiteral("macOS is reducing performance to cool down"),
                             QStringLiteral("macOS’s thermal state is serious while the CPU was about 20% busy, with "
                                            "the hottest CPU core at 80 °C."),
                             QStringLiteral("Apple describes this as a high thermal state in which macOS reduces "
                                            "performance and runs the fans at maximum."),
                             Confidence::ReportedByMacOS,
                             QStringLiteral("At light load this is unusual. Close apps using graphics or disconnect "
                                            "extra displays to see if it eases; if it continues, run Apple Diagnostics "
                                            "or have the Mac checked.")}));
    // Two samples are enough for this warning. At 50% load the advice treats the state as expected
    // from heavy work, while at 20% it calls it unusual.
    const Reading busy{0.5, 80, ThermalLevel::Serious, {}};
    EXPECT_EQ(check(samples({busy, busy})).value(0).nextStep,
              QStringLiteral("Expected during long heavy work on some Macs; it finishes more slowly. Keep the vents "
                             "clear and the room cool."));
}

TEST(VitalsThermalWarnings, SpeedLimitNeedsThreeQuartersOfTheWindow)
{
    const Reading free{0.3, 70, ThermalLevel::Nominal, 100};
    const Reading limited{0.3, 70, ThermalLevel::Nominal, 85};
    // The lists are named after their number of limited samples. The free ones come first so that
    // the latest sample stays limited, which the warning needs.
    QList<Reading> nine(3, free);
    nine += QList<Reading>(9, limited);
    // Nine of twelve is exactly 0.75. value(0) gives a default-built warning for an empty list, so
    // a missing warning does not lead to access out of range.
    EXPECT_EQ(check(samples(nine)).value(0).topic, Topic::SpeedLimit);
    QList<Reading> eight(4, free);
    eight += QList<Reading>(8, limited);
    // Eight of twelve is about 0.67 and falls short.
    EXPECT_TRUE(check(samples(eight)).isEmpty());
    // Older samples beyond the window of twelve do not count.
    QList<Reading> older = QList<Reading>(5, limited) + eight;
    // Counted over all 17 samples, 13 limited ones would be 0.76 and enough. The last twelve still
    // hold eight.
    EXPECT_TRUE(check(samples(older)).isEmpty());
    // A latest limit of 100 rules it out whatever the history shows.
    QList<Reading> lifted(11, limited);
    lifted.append(free);
    // Eleven of twelve are limited, far above three quarters, so the latest value alone decides
    // this.
    EXPECT_TRUE(check(samples(lifted)).isEmpty());
    // Seven samples are too few.
    EXPECT_TRUE(check(repeated(7, limited)).isEmpty());
}

TEST(VitalsThermalWarnings, SpeedLimitWordsTheRangeAndItsLikelyCause)
{
    // All eight samples are limited, at 85, 80 and 91. The message gives the lowest and highest as
    // a range; with equal limits it gives a single figure, as in the next case.
    QList<Reading> readings(8, Reading{0.3, 70, ThermalLevel::Nominal, 85});
    readings[1].limit = 80;
    readings[2].limit = 91;
    const QList<VitalsWarning> warnings = check(samples(readings));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(
        warnings.first(),
        (VitalsWarning{Topic::SpeedLimit, HealthLevel::Limited, QStringLiteral("CPU speed is being limited"),
                       QStringLiteral("macOS has held the processor at 80–91% of full speed for the last 11 "
                                      "seconds while the CPU was about 30% busy, with the hottest CPU core at "
                                      "70 °C."),
                       QStringLiteral("macOS limits speed for heat or power reasons it doesn’t report in detail."),
                       Confidence::Possible,
                       QStringLiteral("Speed limits at light load are worth a look: check the GPU readings below "
                                      "and connected displays, and that the vents aren’t blocked. If it "
                                      "continues, run Apple Diagnostics.")}));

    // Near the limit (100 − 8), busy, fans at their maximum.
    QList<VitalsSample> hot = repeated(8, Reading{0.8, 92, ThermalLevel::Nominal, 85});
    // 5900 of 6000 rpm is about 98% and already counts as the maximum, so the fan does not have to
    // reach the exact figure.
    FanReading fan;
    fan.rpm = 5900;
    fan.maximumRPM = 6000;
    fan.maximumIsReliable = true;
    // Fans on the latest sample are enough for the clause about them.
    hot.last().fans = {fan};
    const VitalsWarning nearLimit = check(hot).value(0);
    EXPECT_EQ(nearLimit.measured, QStringLiteral("macOS has held the processor at 85% of full speed for the last 11 "
                                                 "seconds while the CPU was about 80% busy, with the hottest CPU core "
                                                 "at 92 °C; the fans were at their maximum."));
    EXPECT_EQ(nearLimit.meaning, QStringLiteral("The processor is close to its temperature limit (") + kGenericLimit
                                     + QStringLiteral("), so macOS slows it to stay within it. That protects the "
                                                      "hardware; heavy work just runs slower."));
    // The mean of 92 °C just reaches the near-limit mark, which turns a possible cause into a
    // likely one. At 70 °C above it stayed possible.
    EXPECT_EQ(nearLimit.confidence, Confidence::Likely);
    EXPECT_EQ(nearLimit.nextStep,
              QStringLiteral("This is expected during sustained heavy work with this Mac’s cooling. Keeping the vents "
                             "clear and the room cool helps; there’s nothing to fix unless it also happens at light "
                             "load."));

    // On battery at light load, with a hot GPU.
    ThermalProfile notebook;
    // The wording about power needs a profile with a battery and a battery reading that is not on
    // external power. The default reading counts as running on battery.
    notebook.hasBattery = true;
    SlowVitals slow;
    slow.battery = BatteryReading{};
    QList<VitalsSample> graphics = repeated(8, Reading{0.1, 60, ThermalLevel::Fair, 70});
    // One power reading among eight is enough to bring in the shared-cooling sentence, so samples
    // without one do not drag it down as zeros.
    graphics.last().gpuPowerWatts = 35;
    const VitalsWarning onBattery = check(graphics, notebook, slow).value(0);
    EXPECT_EQ(onBattery.meaning,
              QStringLiteral("On battery, macOS can limit speed to manage power; heat can also play a part.")
                  + kGpuSharesCooling);
    EXPECT_EQ(onBattery.confidence, Confidence::Possible);
    EXPECT_EQ(onBattery.nextStep, QStringLiteral("Connect the power adapter and see whether the limit lifts."));
    // Changes the power source and nothing else: the battery sentence goes, the one about the GPU
    // stays.
    slow.battery->onExternalPower = true;
    EXPECT_EQ(check(graphics, notebook, slow).value(0).meaning,
              QStringLiteral("macOS limits speed for heat or power reasons it doesn’t report in detail.")
                  + kGpuSharesCooling);
}

TEST(VitalsThermalWarnings, AtTheLimitWithAnUnknownJunctionLimit)
{
    // Without a thermal state or speed limit in the samples, the temperature is all there is to
    // judge.
    const QList<VitalsWarning> busy = check(repeated(8, Reading{0.8, 99.0, {}, {}}));
    ASSERT_EQ(busy.size(), 1);
    EXPECT_EQ(busy.first(),
              (VitalsWarning{Topic::Heat, HealthLevel::Info, QStringLiteral("CPU is at its temperature limit"),
                             QStringLiteral("The hottest core averaged 99 °C over the last 11 seconds while the CPU "
                                            "was about 80% busy."),
                             kGenericLimit
                                 + QStringLiteral(". At this point the processor slows itself to stay within "
                                                  "it, even when macOS reports no speed limit; during heavy "
                                                  "work that’s normal behavior, not damage."),
                             Confidence::Measured, std::nullopt}));
    // The mark is one degree below the generic 100 °C: 99.0 counts, 98.9 does not.
    EXPECT_TRUE(check(repeated(8, Reading{0.8, 98.9, {}, {}})).isEmpty());

    // The CPU load is missing here. The message then leaves out the load, drops the remark about
    // heavy work, rises from Info to Investigate and gains a next step.
    const QList<VitalsWarning> idle = check(repeated(8, Reading{{}, 99.0, {}, {}}));
    ASSERT_EQ(idle.size(), 1);
    EXPECT_EQ(idle.first().level, HealthLevel::Investigate);
    EXPECT_EQ(idle.first().measured, QStringLiteral("The hottest core averaged 99 °C over the last 11 seconds."));
    EXPECT_TRUE(idle.first().meaning.endsWith(QStringLiteral("even when macOS reports no speed limit.")));
    EXPECT_EQ(idle.first().nextStep,
              QStringLiteral("Close apps you don’t need and check that the vents aren’t blocked."));

    // Every sample of the window needs a CPU temperature.
    QList<Reading> gap(8, Reading{0.8, 99.5, {}, {}});
    // The seven temperatures left still average 99.5 °C, above the mark, so it is the gap that
    // rules the warning out.
    gap[3].celsius.reset();
    EXPECT_TRUE(check(samples(gap)).isEmpty());
    EXPECT_TRUE(check(repeated(7, Reading{0.8, 99.5, {}, {}})).isEmpty());
}

TEST(VitalsThermalWarnings, HotAtLightLoad)
{
    // The value is chosen so that one sample at 80 still leaves the mean just above 88: (80 + 7 ×
    // 89.143) / 8 = 88.0001. Both bounds, a mean of 88 and a coolest sample of 80, are met by the
    // narrowest margin.
    QList<Reading> readings(8, Reading{0.2, 89.143, {}, {}});
    readings[0].celsius = 80;
    const QList<VitalsWarning> warnings = check(samples(readings));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(),
              (VitalsWarning{Topic::IdleHeat, HealthLevel::Info, QStringLiteral("CPU is running hot at light load"),
                             QStringLiteral("At about 20% CPU load, the hottest core averaged 88 °C over the last 11 "
                                            "seconds."),
                             kGenericLimit
                                 + QStringLiteral(", and the processor slows itself before reaching it, so "
                                                  "this isn’t a danger to the hardware. It does leave little "
                                                  "headroom: during sustained work, macOS is likely to limit "
                                                  "CPU speed."),
                             Confidence::Possible,
                             QStringLiteral("Check that the vents aren’t blocked and look for apps using graphics. If "
                                            "it stays this hot at idle, run Apple Diagnostics or consider a service "
                                            "check (including cleaning) — a possibility, not a proven cause.")}));
    // The coolest sample drops below 80 and the mean to about 87.99, so both bounds fail together.
    // The test for the 105 °C limit tries them one at a time.
    readings[0].celsius = 79.9;
    EXPECT_TRUE(check(samples(readings)).isEmpty());
}

TEST(VitalsThermalWarnings, HotAtLightLoadRaisedByStateOrHistory)
{
    QList<Reading> readings(8, Reading{0.1, 90, ThermalLevel::Nominal, {}});
    // A fair state in the latest sample is enough to raise the level from Info to Investigate and
    // to add the clause about it.
    readings.last().level = ThermalLevel::Fair;
    const VitalsWarning fair = check(samples(readings)).value(0);
    EXPECT_EQ(fair.level, HealthLevel::Investigate);
    EXPECT_EQ(fair.measured, QStringLiteral("At about 10% CPU load, the hottest core averaged 90 °C over the last 11 "
                                            "seconds, and macOS rates the thermal state as fair (slightly elevated)."));

    // Three limited samples anywhere in the history, even outside the window.
    QList<Reading> history(3, Reading{0.1, 90, ThermalLevel::Nominal, 90});
    // Twelve samples without a limit fill the window and push the three limited ones out of it.
    // The latest has no limit, so no speed-limit warning comes up, yet the older ones still raise
    // the level.
    history += QList<Reading>(12, Reading{0.1, 90, ThermalLevel::Nominal, {}});
    const VitalsWarning limited = check(samples(history)).value(0);
    EXPECT_EQ(limited.topic, Topic::IdleHeat);
    EXPECT_EQ(limited.level, HealthLevel::Investigate);
    EXPECT_FALSE(limited.measured.contains(QStringLiteral("thermal state")));
    // A limit of 100 is no limit, so two limited samples are left, one short of the three needed.
    history[0].limit = 100;
    EXPECT_EQ(check(samples(history)).value(0).level, HealthLevel::Info);

    // A serious state seen once reaches this check; it is named as serious, not as fair.
    QList<Reading> serious(8, Reading{0.1, 90, ThermalLevel::Nominal, {}});
    // One serious sample of the last four is too few for a thermal-state warning, so the
    // light-load check gets its turn.
    serious.last().level = ThermalLevel::Serious;
    const VitalsWarning named = check(samples(serious)).value(0);
    EXPECT_EQ(named.level, HealthLevel::Investigate);
    EXPECT_TRUE(named.measured.endsWith(QStringLiteral(", and macOS rates the thermal state as serious.")));
}

TEST(VitalsThermalWarnings, RatedLimitOf105MovesEveryThreshold)
{
    // Each mark keeps its distance from the limit: 105 − 12 = 93 for the mean at light load, 105 −
    // 20 = 85 for the coolest sample, 105 − 1 = 104 for being at the limit and 105 − 8 = 97 for
    // being near it.
    const ThermalProfile profile = rated105();
    // Gives no value when there is no warning, so one comparison covers both outcomes.
    const auto topicOf = [&profile](const QList<Reading> &readings) {
        const QList<VitalsWarning> warnings = check(samples(readings), profile);
        return warnings.isEmpty() ? std::nullopt : std::optional(warnings.first().topic);
    };
    // A mean of exactly 93 °C with the coolest sample at 85 °C.
    QList<Reading> idle(8, Reading{0.1, 93, {}, {}});
    // 85 and 101 average 93, as do the other six samples, so the mean stays exactly on the mark.
    idle[0].celsius = 85;
    idle[1].celsius = 101;
    EXPECT_EQ(topicOf(idle), Topic::IdleHeat);
    // The mean stays above 93 °C; the coolest sample rules it out.
    idle[0].celsius = 84.9;
    // The mean is now 744.1 / 8 = 93.01, so the coolest sample at 84.9 is the one bound missed.
    idle[1].celsius = 101.2;
    EXPECT_EQ(topicOf(idle), std::nullopt);
    // The reverse case: each sample is well above 85, but the mean falls short of 93.
    EXPECT_EQ(topicOf(QList<Reading>(8, Reading{0.1, 92.9, {}, {}})), std::nullopt);

    EXPECT_EQ(topicOf(QList<Reading>(8, Reading{0.8, 104, {}, {}})), Topic::Heat);
    EXPECT_EQ(topicOf(QList<Reading>(8, Reading{0.8, 103.9, {}, {}})), std::nullopt);

    // Near the limit from 97 °C: the speed-limit meaning names the rated limit.
    const QString rated =
        QStringLiteral("Intel specifies a maximum junction temperature of 105 °C for the Core i5-5257U");
    const VitalsWarning near = check(repeated(8, Reading{0.8, 97, ThermalLevel::Nominal, 90}), profile).value(0);
    EXPECT_EQ(near.confidence, Confidence::Likely);
    EXPECT_TRUE(near.meaning.startsWith(QStringLiteral("The processor is close to its temperature limit (") + rated));
    // A tenth of a degree below the mark the speed-limit warning remains, but heat is no longer
    // called the likely cause.
    EXPECT_EQ(check(repeated(8, Reading{0.8, 96.9, ThermalLevel::Nominal, 90}), profile).value(0).confidence,
              Confidence::Possible);
}

TEST(VitalsThermalWarnings, AppleSiliconHasNoHeatWarnings)
{
    // With the default profile these two histories would pass the marks for a CPU at its limit and
    // for one hot at light load.
    EXPECT_TRUE(check(repeated(12, Reading{0.8, 105, {}, {}}), appleSilicon()).isEmpty());
    EXPECT_TRUE(check(repeated(12, Reading{0.1, 95, {}, {}}), appleSilicon()).isEmpty());
    // A speed limit is still reported, but without a junction limit to compare with, even 105 °C
    // does not make heat the likely cause.
    const VitalsWarning limited =
        check(repeated(8, Reading{0.8, 105, ThermalLevel::Nominal, 80}), appleSilicon()).value(0);
    EXPECT_EQ(limited.topic, Topic::SpeedLimit);
    EXPECT_EQ(limited.confidence, Confidence::Possible);
}

TEST(VitalsThermalWarnings, GpuAndFanSentences)
{
    // 90 °C at 10% load brings up the light-load warning, whose measured text then carries the GPU
    // and fan sentences.
    QList<VitalsSample> recent = repeated(8, Reading{0.1, 90, {}, {}});
    // Alternating 30 and 33 W average 31.5 W, which the text rounds to 32. The latest sample alone
    // would read 33.
    for (qsizetype i = 0; i < recent.size(); ++i)
        recent[i].gpuPowerWatts = i % 2 == 0 ? 30.0 : 33.0;
    // Appended after the CPU sensor, and removeLast() further down relies on that order. The
    // reading of 84.6 is printed as 85.
    recent.last().temperatures.append(
        TemperatureReading{QStringLiteral("TG0P"), QStringLiteral("GPU"), TemperatureReading::Kind::Gpu, 84.6});
    FanReading slowFan;
    // The half checks rounding: 2998.5 is printed as 2999.
    slowFan.rpm = 2998.5;
    slowFan.maximumRPM = 6000;
    slowFan.maximumIsReliable = true;
    FanReading slower = slowFan;
    slower.rpm = 1200;
    // The slower fan comes first, so a message that took the first fan instead of the fastest
    // would say 1200 rpm.
    recent.last().fans = {slower, slowFan};
    SlowVitals slow;
    slow.displayCount = 3;
    const VitalsWarning warning = check(recent, ThermalProfile{}, slow).value(0);
    EXPECT_TRUE(warning.measured.endsWith(
        QStringLiteral("seconds. The graphics processor reads 85 °C and draws about 32 W while driving 3 displays. The "
                       "fan is at 2999 rpm.")))
        << warning.measured.toStdString();
    // The same warning without GPU readings is rated as possible; a hot GPU raises it to likely.
    EXPECT_EQ(warning.confidence, Confidence::Likely);
    EXPECT_TRUE(warning.meaning.endsWith(kGpuSharesCooling));

    // Under a watt only the temperature is given; one display adds nothing; the profile's count stands in.
    for (VitalsSample &sample : recent)
        sample.gpuPowerWatts = 0.6;
    ThermalProfile oneDisplay;
    // These calls pass no slow readings, so the display count comes from the profile.
    oneDisplay.displayCount = 1;
    EXPECT_TRUE(check(recent, oneDisplay)
                    .value(0)
                    .measured.contains(QStringLiteral(" The graphics processor reads 85 °C. The fan")));
    // Without a GPU temperature, 30 W on average still makes the GPU hot.
    for (VitalsSample &sample : recent)
        sample.gpuPowerWatts = 30;
    // Takes off the GPU sensor added earlier and leaves the CPU one, which the warning itself
    // depends on.
    recent.last().temperatures.removeLast();
    // The last fan is the faster one, now at 5900 of 6000 rpm. It is enough for the maximum
    // wording although the other still turns at 1200.
    recent.last().fans.last().rpm = 5900;
    EXPECT_TRUE(check(recent, oneDisplay)
                    .value(0)
                    .measured.endsWith(
                        QStringLiteral(" The graphics processor draws about 30 W. The fans are at their maximum.")));
}

} // namespace
