/*
 * Checks how the points of a session become findings about fans, graphics, throttling and heat.
 * Points carry only the readings a case needs, so the rest stay unset. The fan surge is tested
 * alone and then through the full analysis, while throttling, thermal state and heat go through
 * appendThermalFindings, which adds to a list the caller owns. Evidence is compared word for word,
 * so a changed threshold, rounding or phrase shows up here.
 */
#include "health/ThermalFindings.h"
#include "health/SessionAnalysis.h"

#include "core/TestPrinters.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

SessionPoint fan(double t, double rpm, std::optional<double> fraction = std::nullopt)
{
    SessionPoint point;
    point.t = t;
    point.fanRPM = rpm;
    point.fanFraction = fraction;
    return point;
}

TEST(FanSurge, FindsTheLargestRiseWithinThirtySeconds)
{
    // A rise of 1000 rpm counts and 999 does not, yet 2000 to 2300 rpm passes because the fraction
    // climbs by 0.6. Points 30 seconds apart are still compared, points 31 seconds apart are not.
    // With 2000, 2500 and 3000 rpm the pair at 0 and 30 wins, as its rise of 1000 beats the two
    // steps of 500. On a tie the earlier pair stays.
    const struct
    {
        const char *name;
        QList<SessionPoint> points;
        std::optional<FanSurge> expected;
    } cases[] = {
        {"thousand_rpm", {fan(0, 2000), fan(20, 3000)}, FanSurge{0, 20, 2000, 3000}},
        {"just_short", {fan(0, 2000), fan(20, 2999)}, std::nullopt},
        {"fraction_rise", {fan(0, 2000, 0.2), fan(10, 2300, 0.8)}, FanSurge{0, 10, 2000, 2300}},
        {"outside_look_back", {fan(0, 2000), fan(31, 3000)}, std::nullopt},
        {"inside_look_back", {fan(0, 2000), fan(10, 2500), fan(30, 3000)}, FanSurge{0, 30, 2000, 3000}},
        {"equal_rises_keep_the_first",
         {fan(0, 1000), fan(10, 2000), fan(50, 1000), fan(60, 2000)},
         FanSurge{0, 10, 1000, 2000}},
        {"no_fans", {SessionPoint{}}, std::nullopt},
    };
    for (const auto &row : cases)
        EXPECT_EQ(SessionAnalyzer::fanSurge(row.points), row.expected) << row.name;
}

TEST(FanFinding, WordsTheSurgeWithTheLoadBeforeIt)
{
    PerformanceSession session =
        PerformanceSession::create(QUuid::createUuid(), QStringLiteral("S"), QDateTime(), 2, {});
    // A lower reading follows the peak at 30 seconds, so the finding must end at 30 and not at the
    // last point, 40. The text cuts rpm down to whole numbers: 1899.7 reads 1899 and 3000.9 reads
    // 3000.
    session.points = {fan(0, 1899.7), fan(15, 2500), fan(30, 3000.9), fan(40, 2950)};
    // Only this point has a CPU reading, so the average is 50%; points without one are left out
    // instead of pulling it towards zero.
    session.points[1].cpu = 0.5;
    const SessionAnalysis analysis = SessionAnalyzer::analyze(session);
    ASSERT_FALSE(analysis.findings.isEmpty());
    const SessionFinding &finding = analysis.findings.first();
    EXPECT_EQ(finding.kind, SessionFinding::Kind::Fans);
    EXPECT_EQ(finding.evidence, QStringLiteral("Fan speed rose from 1899 to 3000 rpm. CPU averaged 50% in the 20 "
                                               "seconds before and during the rise."));
    EXPECT_EQ(finding.start, 0);
    EXPECT_EQ(finding.end, 30);
}

TEST(GpuEvidence, OnlyForHotBusyOrPowerHungryGraphics)
{
    const auto points = [](double celsius, double watts, double load) {
        SessionPoint point;
        point.t = 0;
        point.gpuCelsius = celsius;
        point.gpuWatts = watts;
        point.gpu = load;
        return QList<SessionPoint>{point};
    };
    EXPECT_EQ(SessionAnalyzer::gpuEvidence(points(79.9, 29.9, 0.49)), QString());
    // The 30 W is enough to produce the sentence, and the temperature is then told too, although
    // 70 °C is below the 79.9 °C that gave nothing above. The load of 1% is left out.
    EXPECT_EQ(SessionAnalyzer::gpuEvidence(points(70, 30, 0.01)),
              QStringLiteral(" The graphics processor reached 70 °C and drew about 30 W."));
    SessionPoint light;
    light.t = 0;
    light.gpuWatts = 0.6;
    light.gpu = 0.5;
    EXPECT_EQ(SessionAnalyzer::gpuEvidence(QList<SessionPoint>{light}),
              QStringLiteral(" The graphics processor averaged 50% utilization."));
}

TEST(ThrottlingFinding, ExplainsTheLimitByHeatOrNot)
{
    ThermalProfile laptop = ThermalProfile::unknownIntel();
    laptop.hasBattery = true;
    ThermalProfile appleSilicon;
    appleSilicon.architecture = ThermalProfile::Architecture::AppleSilicon;
    // At 92 °C an Intel profile blames heat, while Apple Silicon at 105 °C gets the neutral reason
    // because its profile has no working limit to compare with. Fans at 0.9 are still given as a
    // percentage; at 0.91 the text changes to near their maximum. The battery brings the laptop
    // row its third step.
    const struct
    {
        const char *name;
        std::optional<ThermalProfile> profile;
        std::optional<double> hottest;
        double fans;
        QString evidenceEnd;
        QString whyEnd;
        qsizetype steps;
    } cases[] = {
        {"heat",
         {},
         92,
         0.9,
         QStringLiteral(" The hottest core reached 92 °C. The fans were at about 90% of their range."),
         QStringLiteral("Temperatures near the processor’s limit make heat the likely reason."),
         2},
        {"no_temperature",
         {},
         std::nullopt,
         0.91,
         QStringLiteral(" The fans were near their maximum."),
         QStringLiteral("macOS doesn’t say why; heat or power are the usual reasons."),
         2},
        {"apple_silicon", appleSilicon, 105, 0.5,
         QStringLiteral(" The hottest core reached 105 °C. The fans were at about 50% of their range."),
         QStringLiteral("macOS doesn’t say why; heat or power are the usual reasons."), 2},
        {"laptop", laptop, 50, 0.5,
         QStringLiteral(" The hottest core reached 50 °C. The fans were at about 50% of their range."),
         QStringLiteral("macOS doesn’t say why; heat or power are the usual reasons."), 3},
    };
    for (const auto &row : cases) {
        PerformanceSession session =
            PerformanceSession::create(QUuid::createUuid(), QStringLiteral("S"), QDateTime(), 2, {});
        session.context.profile = row.profile;
        for (const double t : {0.0, 2.0, 4.0}) {
            SessionPoint point;
            point.t = t;
            // The limits are 99, 97 and 95, so the lowest gives 95%, and the times 0 to 4 give 4
            // seconds.
            point.speedLimit = 99 - static_cast<qint64>(t);
            point.cpu = 0.2;
            point.cpuCelsius = row.hottest;
            point.fanFraction = row.fans;
            session.points.append(point);
        }
        QList<SessionFinding> findings;
        SessionAnalyzer::appendThermalFindings(
            session, session.context.profile.value_or(ThermalProfile::unknownIntel()), findings);
        ASSERT_EQ(findings.size(), 1) << row.name;
        const SessionFinding &finding = findings.first();
        EXPECT_EQ(finding.evidence, QStringLiteral("macOS limited the CPU to as low as 95% of its speed for 4 seconds, "
                                                   "while the CPU averaged 20% busy.")
                                        + row.evidenceEnd)
            << row.name << ": " << finding.evidence.toStdString();
        EXPECT_TRUE(finding.why->endsWith(row.whyEnd)) << row.name;
        EXPECT_EQ(finding.nextSteps.size(), row.steps) << row.name;
    }
}

TEST(ThermalFindings, ThermalStateAndHeatWindows)
{
    PerformanceSession session =
        PerformanceSession::create(QUuid::createUuid(), QStringLiteral("S"), QDateTime(), 2, {});
    for (int index = 0; index <= 5; ++index) {
        SessionPoint point;
        point.t = index * 2.0;
        // State 2 holds at 0, 2 and 4 seconds and state 1 afterwards, which must not add a finding
        // of its own.
        point.thermal = index <= 2 ? 2 : 1;
        point.cpuCelsius = 95; // exactly the working limit − 5 of an unknown Intel Mac
        point.cpu = 0.5;
        session.points.append(point);
    }
    QList<SessionFinding> findings;
    SessionAnalyzer::appendThermalFindings(session, ThermalProfile::unknownIntel(), findings);
    ASSERT_EQ(findings.size(), 2);
    EXPECT_EQ(findings.at(0).title, QStringLiteral("macOS reported a serious thermal state"));
    EXPECT_EQ(findings.at(0).level, HealthLevel::Limited);
    EXPECT_EQ(findings.at(1).kind, SessionFinding::Kind::Heat);
    EXPECT_EQ(findings.at(1).level, HealthLevel::Info); // 0.5 counts as heavy work
    EXPECT_EQ(findings.at(1).title, QStringLiteral("CPU ran near its temperature limit under load"));

    // One reading of 3 among the 2s is enough to raise the level from Limited to Urgent.
    session.points[1].thermal = 3;
    // The call appends, so without clearing, first() would still return the finding of the earlier
    // run.
    findings.clear();
    SessionAnalyzer::appendThermalFindings(session, ThermalProfile::unknownIntel(), findings);
    EXPECT_EQ(findings.first().level, HealthLevel::Urgent);

    ThermalProfile appleSilicon;
    appleSilicon.architecture = ThermalProfile::Architecture::AppleSilicon;
    findings.clear();
    SessionAnalyzer::appendThermalFindings(session, appleSilicon, findings);
    EXPECT_EQ(findings.size(), 1); // no heat finding without a working limit
}

} // namespace
