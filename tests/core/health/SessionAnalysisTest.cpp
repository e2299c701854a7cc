/*
 * Turns hand-built recordings into findings and checks their kind, order, severity and exact
 * wording. Small helpers put a session together from points, process frames and events, with times
 * in seconds from one fixed start. Some tests pass the whole session through
 * SessionAnalyzer::analyze, while others call windows, markerFinding, markWindow or contributors
 * directly to pin down one step. Points and marks decide which findings appear, and process frames
 * supply the names and shares quoted in them. Each test builds its own sessions, so their order
 * doesn't matter, though several tests change one session step by step and run it again.
 */
#include "health/SessionAnalysis.h"

#include "core/TestPrinters.h"
#include "platform/SystemNames.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// A fixed UTC instant, so that kStart.addSecs(n) as the end gives a recording of exactly n seconds
// in whatever time zone the tests run.
const QDateTime kStart = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

// Leaves endedAt alone. Tests that depend on the length set it themselves; in the others the last
// point marks where the recording stops.
PerformanceSession sessionOf(const QList<SessionPoint> &points)
{
    PerformanceSession session = PerformanceSession::create(QUuid::createUuid(), QStringLiteral("S"), kStart, 2, {});
    session.points = points;
    return session;
}

// Takes pairs of seconds and load, the load as a fraction of 1. Other readings stay absent rather
// than zero, so these points hold nothing to judge memory, heat or speed limits by.
QList<SessionPoint> cpuPoints(const QList<std::pair<double, double>> &loads)
{
    QList<SessionPoint> points;
    for (const auto &[t, cpu] : loads) {
        SessionPoint point;
        point.t = t;
        point.cpu = cpu;
        points.append(point);
    }
    return points;
}

// Keeps the order of the findings, so comparing the result with a list checks the sorting too, not
// just which kinds are present.
QList<SessionFinding::Kind> kindsOf(const SessionAnalysis &analysis)
{
    QList<SessionFinding::Kind> kinds;
    for (const SessionFinding &finding : analysis.findings)
        kinds.append(finding.kind);
    return kinds;
}

// A window runs from the first busy sample to the last and has to reach minimumWindow: 0 to 10 s
// passes, 0 to 8 s does not. One quiet sample at 6 s leaves 4 s between its busy neighbours and is
// bridged, so one_gap gives 0 to 12 s. Two quiet samples leave 6 s, which splits two_gaps into
// runs of 4 s and 2 s, both too short to report.
TEST(SessionWindows, RunsBridgeOneMissedSampleOnly)
{
    // The reading is tested before it is dereferenced, so a point without a CPU value counts as
    // not busy. The comparison includes the limit itself, which exactly_busy relies on.
    const auto busy = [](const SessionPoint &p) { return p.cpu && *p.cpu >= SessionAnalyzer::busyCPU; };
    const struct
    {
        const char *name;
        QList<std::pair<double, double>> loads;
        QList<TimeWindow> expected;
    } cases[] = {
        {"ten_seconds", {{0, 0.8}, {2, 0.8}, {4, 0.8}, {6, 0.8}, {8, 0.8}, {10, 0.8}}, {{0, 10}}},
        {"eight_seconds", {{0, 0.8}, {2, 0.8}, {4, 0.8}, {6, 0.8}, {8, 0.8}}, {}},
        {"one_gap", {{0, 0.9}, {2, 0.9}, {4, 0.9}, {6, 0.5}, {8, 0.9}, {10, 0.9}, {12, 0.9}}, {{0, 12}}},
        {"two_gaps", {{0, 0.9}, {2, 0.9}, {4, 0.9}, {6, 0.5}, {8, 0.5}, {10, 0.9}, {12, 0.9}}, {}},
        {"exactly_busy", {{0, 0.75}, {4, 0.75}, {8, 0.75}, {10, 0.75}}, {{0, 10}}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(SessionAnalyzer::windows(cpuPoints(row.loads), SessionAnalyzer::minimumWindow, busy), row.expected)
            << row.name;
}

// The closing finding is added when nothing else explains the session, and its title depends on
// the length. A mark doesn't count as an explanation, so the closing finding follows it; a
// root-patches finding does, and replaces it even in a recording of 10 seconds.
TEST(SessionAnalysis, ShortOrQuietSessionsGetOneClosingFinding)
{
    PerformanceSession session = sessionOf({});
    // There are no points, so the 12 seconds in the evidence can come from endedAt alone.
    session.endedAt = kStart.addSecs(12);
    SessionAnalysis analysis = SessionAnalyzer::analyze(session);
    ASSERT_EQ(analysis.findings.size(), 1);
    const SessionFinding &finding = analysis.findings.first();
    EXPECT_EQ(finding.kind, SessionFinding::Kind::Quiet);
    EXPECT_EQ(finding.level, HealthLevel::Info);
    EXPECT_EQ(finding.title, QStringLiteral("Too short to tell"));
    EXPECT_EQ(finding.evidence, QStringLiteral("This recording is 12 seconds long — too short to show sustained load, "
                                               "heat or speed limits. Record for at least a minute while the problem "
                                               "happens."));
    EXPECT_EQ(finding.end, 0);
    EXPECT_TRUE(finding.nextSteps.isEmpty());
    EXPECT_EQ(finding.why, std::nullopt);
    // Without readings the summary values are absent, not zero; a zero would read as an idle CPU.
    EXPECT_EQ(analysis.averageCPU, std::nullopt);
    EXPECT_EQ(analysis.worstPressure, std::nullopt);
    EXPECT_TRUE(analysis.topProcesses.isEmpty());

    // The same session again, now long enough for the other title and with a mark in it.
    session.endedAt = kStart.addSecs(30);
    session.events.append({4, SessionEvent::Kind::Marker, QStringLiteral("slow")});
    analysis = SessionAnalyzer::analyze(session);
    EXPECT_EQ(kindsOf(analysis),
              (QList<SessionFinding::Kind>{SessionFinding::Kind::Marker, SessionFinding::Kind::Quiet}));
    EXPECT_EQ(analysis.findings.last().title, QStringLiteral("Nothing stood out"));

    // The mark has to go first, or it would be listed beside the root-patches finding.
    session.events.clear();
    session.endedAt = kStart.addSecs(10);
    session.context.rootPatchesMatch = false;
    EXPECT_EQ(kindsOf(SessionAnalyzer::analyze(session)),
              QList<SessionFinding::Kind>{SessionFinding::Kind::RootPatches});
}

// A quiet session's closing card vouches only for what it holds. A recording always reads the
// CPU; a session file written by hand may hold anything, or nothing.
TEST(SessionAnalysis, AQuietSessionNamesOnlyTheReadingsItHolds)
{
    // The ending shared by the two cases that hold some reading. A session without points gets its
    // own sentence and not this one.
    const QString outside = QStringLiteral(" If the slowdown happened, it may be outside what Tessary can measure "
                                           "(network services, a specific app’s own delays, or system processes).");
    // Each of these points carries a single reading and no CPU value, so the sentence has to sort
    // the kinds of reading into held and missing.
    SessionPoint pressure;
    pressure.t = 0;
    pressure.pressure = 1;
    SessionPoint graphicsHeat;
    graphicsHeat.t = 0;
    // A graphics temperature is enough for the session to count as holding temperature readings,
    // and 50 °C is too low to raise a finding.
    graphicsHeat.gpuCelsius = 50;
    const struct
    {
        const char *name;
        QList<SessionPoint> points;
        QString evidence;
    } cases[] = {
        {"no_points",
         {},
         QStringLiteral("This session holds no CPU, memory-pressure, speed-limit or temperature readings, so Tessary "
                        "had nothing to judge it by.")},
        {"pressure_alone",
         {pressure},
         QStringLiteral("No memory pressure was recorded in this session; it holds no CPU, speed-limit or temperature "
                        "readings.")
             + outside},
        {"graphics_heat_alone",
         {graphicsHeat},
         QStringLiteral("No unusual heat was recorded in this session; it holds no CPU, memory-pressure or speed-limit "
                        "readings.")
             + outside},
    };
    for (const auto &row : cases) {
        PerformanceSession session = sessionOf(row.points);
        // The points sit at 0 s and give no length. Ending at 40 s avoids the "Too short to tell"
        // finding, which would replace the sentences checked here.
        session.endedAt = kStart.addSecs(40);
        const SessionAnalysis analysis = SessionAnalyzer::analyze(session);
        ASSERT_EQ(analysis.findings.size(), 1) << row.name;
        EXPECT_EQ(analysis.findings.first().title, QStringLiteral("Nothing stood out")) << row.name;
        EXPECT_EQ(analysis.findings.first().evidence, row.evidence) << row.name;
    }
}

// Safari has 300 of the 300 + 100 = 400 in each frame, hence "about 75% of it". That is its share
// of the work and unrelated to the 75% busy limit quoted in the same sentence.
TEST(SessionAnalysis, SustainedLoadNamesTheBusiestProcessAndNearbyMarks)
{
    PerformanceSession session = sessionOf(cpuPoints({{0, 0.9}, {2, 0.9}, {4, 0.9}, {6, 0.9}, {8, 0.9}, {10, 0.9}}));
    // A frame holds its time, the measured processes with their CPU percent and memory, the CPU no
    // process accounts for, and how many processes went unmeasured.
    session.processes = {{2, {{7, QStringLiteral("Safari"), 300, 100}}, 100, 0},
                         {6, {{7, QStringLiteral("Safari"), 300, 100}}, 100, 0}};
    SessionAnalysis analysis = SessionAnalyzer::analyze(session);
    ASSERT_EQ(analysis.findings.size(), 1);
    const SessionFinding cpu = analysis.findings.first();
    // The id joins the kind and the start of the window with one decimal, so CPU findings that
    // start at different times have different ids.
    EXPECT_EQ(cpu.id(), QStringLiteral("cpu-0.0"));
    EXPECT_EQ(cpu.level, HealthLevel::Info);
    EXPECT_EQ(cpu.evidence,
              QStringLiteral(
                  "CPU stayed at or above 75% for 10 seconds, averaging 90%. Safari accounted for about 75% of it."));
    EXPECT_EQ(cpu.nextSteps.first(), QStringLiteral("If you don’t need Safari right now, quit it and see whether the "
                                                    "slowdown stops."));
    // One row for Safari and one for the 100 that no process accounts for.
    EXPECT_EQ(cpu.contributors.size(), 2);
    EXPECT_EQ(analysis.topProcesses.first().name, QStringLiteral("Safari"));
    EXPECT_EQ(analysis.averageCPU, 0.9);

    // A mark near the load raises the finding from Info to Investigate. The load lasts from 0 to
    // 10 s: a mark 30 s before its start or 10 s after its end still counts, one at 20.1 s is too
    // late.
    for (const auto &[markAt, level] :
         {std::pair{-30.0, HealthLevel::Investigate}, std::pair{20.0, HealthLevel::Investigate},
          std::pair{20.1, HealthLevel::Info}}) {
        // Assigning the list drops the mark of the previous round, so there is one mark each time.
        session.events = {{markAt, SessionEvent::Kind::Marker, {}}};
        analysis = SessionAnalyzer::analyze(session);
        // The mark sorts first, which puts the CPU finding at index 1.
        ASSERT_EQ(analysis.findings.size(), 2);
        EXPECT_EQ(analysis.findings.at(1).level, level) << markAt;
    }
}

// Work no measured process accounts for is put down to processes hidden from Tessary only when
// some really went unmeasured; with every process measured (or a recording that did not keep the
// count) the finding says nothing about why.
TEST(SessionAnalysis, UnattributedWorkIsBlamedOnHiddenProcessesOnlyWhenSomeWereHidden)
{
    // The system that hides them is the one the program runs on, not macOS wherever it runs.
    const QString hidden = QStringLiteral(" Most of that work came from system or other users’ processes, which ")
                           + SystemNames::current().system
                           + QStringLiteral(" doesn’t let apps measure individually without administrator rights.");
    const struct
    {
        std::optional<qint64> unmeasured;
        bool said;
    } cases[] = {{274, true}, {0, false}, {std::nullopt, false}};
    for (const auto &c : cases) {
        // The trace shows -1 for an absent count, which a real count can't be.
        SCOPED_TRACE(c.unmeasured ? *c.unmeasured : -1);
        PerformanceSession session =
            sessionOf(cpuPoints({{0, 0.9}, {2, 0.9}, {4, 0.9}, {6, 0.9}, {8, 0.9}, {10, 0.9}}));
        // Safari has 30 of 530, about 6%, which is too little for the sentence to name it. The
        // cases differ only in the last value, the unmeasured count, so nothing else can explain a
        // change in the text.
        session.processes = {{2, {{7, QStringLiteral("Safari"), 30, 100}}, 500, 0, c.unmeasured},
                             {6, {{7, QStringLiteral("Safari"), 30, 100}}, 500, 0, c.unmeasured}};
        const SessionFinding cpu = SessionAnalyzer::analyze(session).findings.first();
        ASSERT_EQ(cpu.kind, SessionFinding::Kind::Cpu);
        EXPECT_EQ(cpu.evidence, QStringLiteral("CPU stayed at or above 75% for 10 seconds, averaging 90%.")
                                    + (c.said ? hidden : QString()));
    }
}

// Twelve samples from 0 to 22 s set off three findings at once. Two small edits then raise the
// memory finding and remove the swap finding, while the disk finding stays.
TEST(SessionAnalysis, MemorySwapAndDiskFindings)
{
    QList<SessionPoint> points;
    for (int index = 0; index < 12; ++index) {
        SessionPoint point;
        point.t = index * 2.0;
        // Elevated at indexes 0 to 2, that is from 0 to 4 s, which gives the "4 seconds" in the
        // evidence.
        point.pressure = index <= 2 ? 2 : 1;
        // Swap ends exactly 1,073,741,824 bytes above its first reading. The dip to 0 at index 5
        // must not become the baseline: growth measured from there would be 1,000,000 bytes
        // larger, and taking one byte off the last reading further down would no longer remove the
        // finding.
        point.swap = index == 5 ? 0 : 1'000'000 + (index == 11 ? 1'073'741'824ull : 0);
        point.diskWrite = 40'000'000;
        points.append(point);
    }
    SessionAnalysis analysis = SessionAnalyzer::analyze(sessionOf(points));
    EXPECT_EQ(kindsOf(analysis), (QList<SessionFinding::Kind>{SessionFinding::Kind::Memory, SessionFinding::Kind::Swap,
                                                              SessionFinding::Kind::Disk}));
    // The running system's own readings are put down to it.
    const QString &system = SystemNames::current().system;
    EXPECT_EQ(analysis.findings.first().evidence,
              system + QStringLiteral(" reported elevated memory pressure for 4 seconds."));
    EXPECT_EQ(analysis.findings.first().why,
              QStringLiteral("Reported by ") + system + QStringLiteral(" (memory pressure level)."));
    EXPECT_TRUE(analysis.findings.at(1).evidence.endsWith(QStringLiteral(", so ") + system
                                                          + QStringLiteral(" was moving memory to disk.")))
        << analysis.findings.at(1).evidence.toStdString();
    EXPECT_EQ(analysis.findings.first().level, HealthLevel::Investigate);
    // The writing goes on through the last sample, at 11 × 2 = 22 s.
    EXPECT_EQ(analysis.findings.at(2).end, 22);

    // One critical sample inside the elevated run raises the whole finding to Limited instead of
    // adding a second one.
    points[1].pressure = 4;
    // Growth is now one byte short of what the swap finding needs.
    points.last().swap = *points.last().swap - 1;
    analysis = SessionAnalyzer::analyze(sessionOf(points));
    EXPECT_EQ(kindsOf(analysis),
              (QList<SessionFinding::Kind>{SessionFinding::Kind::Memory, SessionFinding::Kind::Disk}));
    EXPECT_EQ(analysis.findings.first().level, HealthLevel::Limited);
    EXPECT_EQ(analysis.worstPressure, MemoryPressure::Critical);
}

// The thermal state starts at 20 s and still comes ahead of memory and throttling, which both
// start at 0 s, so severity outranks time. The mark leads although it was set last, at 30 s.
TEST(SessionAnalysis, MarksComeFirstThenSeverityThenTime)
{
    QList<SessionPoint> points;
    for (int index = 0; index <= 20; ++index) {
        SessionPoint point;
        point.t = index * 2.0;
        point.pressure = index <= 2 ? 4 : 1;
        point.speedLimit = index <= 2 ? 80 : 100;
        point.thermal = index >= 10 && index <= 12 ? 3 : 0;
        points.append(point);
    }
    PerformanceSession session = sessionOf(points);
    session.events = {{30, SessionEvent::Kind::Marker, {}}};
    EXPECT_EQ(kindsOf(SessionAnalyzer::analyze(session)),
              (QList<SessionFinding::Kind>{SessionFinding::Kind::Marker, SessionFinding::Kind::ThermalState,
                                           SessionFinding::Kind::Memory, SessionFinding::Kind::Throttling}));
}

// The thermal-state finding names where the state came from: the kernel's thermal zones when the
// recording kept that, macOS for recordings that kept no source.
TEST(SessionAnalysis, AThermalStateFindingNamesItsSource)
{
    QList<SessionPoint> points;
    for (int index = 0; index <= 10; ++index) {
        SessionPoint point;
        point.t = index * 2.0;
        // The state is raised from index 2 to 6, that is from 4 to 12 s, and the titles below word
        // a 3 as critical.
        point.thermal = index >= 2 && index <= 6 ? 3 : 0;
        points.append(point);
    }
    const struct
    {
        std::optional<ThermalSource> source;
        const char *title;
        const char *why;
    } cases[] = {
        {ThermalSource::KernelThermalZones, "The kernel’s thermal zones reported a critical thermal state",
         "Reported by the kernel’s thermal zones (system thermal state)."},
        {std::nullopt, "macOS reported a critical thermal state", "Reported by macOS (system thermal state)."},
    };
    for (const auto &c : cases) {
        PerformanceSession session = sessionOf(points);
        session.context.thermalSource = c.source;
        const QList<SessionFinding> findings = SessionAnalyzer::analyze(session).findings;
        ASSERT_FALSE(findings.isEmpty());
        EXPECT_EQ(findings.first().kind, SessionFinding::Kind::ThermalState);
        EXPECT_EQ(findings.first().title, QString::fromUtf8(c.title));
        EXPECT_EQ(findings.first().why, QString::fromUtf8(c.why));
        // Without a stored source the text says macOS on whatever system the test runs, unlike the
        // memory finding, which names the running system. With a source that word must not appear
        // at all.
        EXPECT_EQ(findings.first().evidence.contains(QStringLiteral("macOS")), !c.source.has_value());
    }
}

// One row for a mark at 12 s. An empty profile means the processor type isn't known, which changes
// the temperature that counts as hot.
struct MarkCase
{
    const char *name;
    QList<SessionPoint> points;
    std::optional<ThermalProfile> profile;
    QString evidence;
    // The next step of a quiet mark, which names what was read; none when something stood out.
    const char *ordinary;
};

// Sets a CPU value each time; a point without one has to be built by hand, as pressureOnly is.
SessionPoint point(double t, double cpu)
{
    SessionPoint result;
    result.t = t;
    result.cpu = cpu;
    return result;
}

// Changes its own copy and returns it, so a point can be adjusted inside a table row. A plain
// function pointer accepts only lambdas that capture nothing.
SessionPoint with(SessionPoint base, void (*change)(SessionPoint &))
{
    change(base);
    return base;
}

TEST(MarkerFinding, DescribesTheMomentBeforeTheMark)
{
    // Decides how heat is judged: 95 °C without a profile stands out and drops the next step,
    // while 105 °C with this one still passes as ordinary.
    ThermalProfile appleSilicon;
    appleSilicon.architecture = ThermalProfile::Architecture::AppleSilicon;
    // The recording's last point is at 5 s, so the mark at 12 s looks back 12 s and on no further.
    const QString before = QStringLiteral("In the 12 seconds before your mark, ");
    const auto step = [](const char *read) {
        return QString::fromUtf8(read)
               + QStringLiteral(" looked ordinary here, so the delay may come from the network, a single "
                                "app, or the disk.");
    };
    SessionPoint pressureOnly;
    pressureOnly.t = 5;
    pressureOnly.pressure = 1;
    // The "nothing" row has its point at 100 s, outside the reach of a mark at 12 s. In the others
    // the clauses keep one order, with CPU load first, then pressure, then temperature or speed
    // limit, then graphics. A clause that stands out, such as elevated pressure, takes away the
    // next step, since the moment was not ordinary.
    const MarkCase cases[] = {
        {"nothing",
         {point(100, 0.3)},
         {},
         QStringLiteral("Tessary didn’t record measurements around this moment."),
         nullptr},
        {"ordinary", {point(5, 0.3)}, {}, before + QStringLiteral("CPU averaged 30%."), "CPU"},
        {"elevated",
         {with(point(5, 0.3), [](SessionPoint &p) { p.pressure = 2; })},
         {},
         before + QStringLiteral("CPU averaged 30% and memory pressure was elevated."),
         nullptr},
        {"normal_pressure",
         {with(point(5, 0.3), [](SessionPoint &p) { p.pressure = 1; })},
         {},
         before + QStringLiteral("CPU averaged 30% and memory pressure was normal."),
         "CPU and memory"},
        {"pressure_only", {pressureOnly}, {}, before + QStringLiteral("memory pressure was normal."), "Memory"},
        {"all_three_ordinary",
         {with(point(5, 0.3),
               [](SessionPoint &p) {
                   p.pressure = 1;
                   p.cpuCelsius = 70;
               })},
         {},
         before + QStringLiteral("CPU averaged 30%, memory pressure was normal and the CPU reached 70 °C."),
         "CPU, memory and temperature"},
        {"hot_without_profile",
         {with(point(5, 0.3), [](SessionPoint &p) { p.cpuCelsius = 95; })},
         {},
         before + QStringLiteral("CPU averaged 30% and the CPU reached 95 °C."),
         nullptr},
        {"hot_on_apple_silicon",
         {with(point(5, 0.3), [](SessionPoint &p) { p.cpuCelsius = 105; })},
         appleSilicon,
         before + QStringLiteral("CPU averaged 30% and the CPU reached 105 °C."),
         "CPU and temperature"},
        {"limited_and_graphics",
         {with(point(5, 0.3),
               [](SessionPoint &p) {
                   // A limit just 1% below full speed is already named.
                   p.speedLimit = 99;
                   // The power reading leaves no trace in the sentence; graphics appears by its
                   // utilization.
                   p.gpuWatts = 29.9;
                   p.gpu = 0.6;
               })},
         {},
         before
             + QStringLiteral("CPU averaged 30%, the CPU was limited to 99% speed and the graphics processor averaged "
                              "60% utilization."),
         nullptr},
    };
    for (const MarkCase &row : cases) {
        PerformanceSession session = sessionOf(row.points);
        session.context.profile = row.profile;
        // The mark is passed in directly and needn't be among the session's events.
        const SessionFinding finding =
            SessionAnalyzer::markerFinding({12, SessionEvent::Kind::Marker, QStringLiteral("x")}, session);
        EXPECT_EQ(finding.evidence, row.evidence) << row.name;
        EXPECT_EQ(finding.nextSteps, row.ordinary ? QStringList{step(row.ordinary)} : QStringList()) << row.name;
        // The id and the end keep the nominal window, 12 − 30 = −18 and 12 + 10 = 22, although the
        // sentence speaks of just the 12 s recorded. The double hyphen is the separator followed
        // by a minus sign.
        EXPECT_EQ(finding.id(), QStringLiteral("marker--18.0"));
        EXPECT_EQ(finding.end, 22);
    }
}

// The sentences name the window really measured, both in one wording: up to 30 s before the mark
// and 10 s after, cut by the start and the end of the recording. The recording card promises the
// whole window in the same words.
TEST(MarkerFinding, StatesTheWindowActuallyUsed)
{
    // Each side is cut separately. A mark at 25 s in a 28 s recording has 25 s before it, less
    // than 30, and 28 − 25 = 3 s after it, less than 10. A side of zero length drops out of the
    // sentence, and a side of 1 takes the singular.
    const struct
    {
        double mark;
        qint64 length;
        const char *opening;
        const char *why;
    } cases[] = {
        {17, 28, "In the 17 seconds before and 10 seconds after your mark, ",
         "Measurements from the 17 seconds before and 10 seconds after your mark."},
        {45, 60, "In the 30 seconds before and 10 seconds after your mark, ",
         "Measurements from the 30 seconds before and 10 seconds after your mark."},
        {25, 28, "In the 25 seconds before and 3 seconds after your mark, ",
         "Measurements from the 25 seconds before and 3 seconds after your mark."},
        {27, 28, "In the 27 seconds before and 1 second after your mark, ",
         "Measurements from the 27 seconds before and 1 second after your mark."},
        {28, 28, "In the 28 seconds before your mark, ", "Measurements from the 28 seconds before your mark."},
        {0, 28, "In the 10 seconds after your mark, ", "Measurements from the 10 seconds after your mark."},
    };
    for (const auto &c : cases) {
        QList<SessionPoint> points;
        // The lengths are even, so the last point falls exactly on the end of the recording.
        for (qint64 t = 0; t <= c.length; t += 2)
            points.append(point(double(t), 0.3));
        PerformanceSession session = sessionOf(points);
        session.endedAt = kStart.addSecs(c.length);
        const SessionFinding finding =
            SessionAnalyzer::markerFinding({c.mark, SessionEvent::Kind::Marker, QStringLiteral("x")}, session);
        EXPECT_EQ(finding.evidence, QString::fromUtf8(c.opening) + QStringLiteral("CPU averaged 30%.")) << c.mark;
        EXPECT_EQ(finding.why, QString::fromUtf8(c.why)) << c.mark;
    }
    // The last argument supplies the closing words, which lets "each mark" and "your mark" share
    // one phrasing.
    EXPECT_EQ(SessionAnalyzer::markWindow(30, 10, QStringLiteral("each mark")),
              QStringLiteral("the 30 seconds before and 10 seconds after each mark"));
    // With nothing on either side there is no length to state, so the text falls back to the
    // moment itself.
    EXPECT_EQ(SessionAnalyzer::markWindow(0, 0, QStringLiteral("your mark")),
              QStringLiteral("the moment of your mark"));
}

TEST(MarkerFinding, BusyMarkNamesTheLeadingProcess)
{
    // A load of 60% is enough to name a process near a mark, though it lies below the 75% of a
    // sustained CPU finding.
    PerformanceSession session = sessionOf({point(0, 0.6)});
    // The two values add up to 100, so the first is Xcode's share in percent: 25 gets it named, 20
    // does not. The unattributed 75 is larger but is passed over, since it names no process to
    // check.
    const auto frame = [](double named, double unattributed) {
        return SessionProcessFrame{0, {{1, QStringLiteral("Xcode"), named, 1}}, unattributed, 0};
    };
    session.processes = {frame(25, 75)};
    SessionFinding finding = SessionAnalyzer::markerFinding({0, SessionEvent::Kind::Marker, {}}, session);
    EXPECT_TRUE(finding.evidence.endsWith(
        QStringLiteral(" Xcode was using the most CPU then — a candidate to check, not a confirmed cause.")));
    EXPECT_EQ(finding.contributors.size(), 2);
    session.processes = {frame(20, 80)};
    finding = SessionAnalyzer::markerFinding({0, SessionEvent::Kind::Marker, {}}, session);
    EXPECT_FALSE(finding.evidence.contains(QStringLiteral("Xcode")));
}

TEST(Contributors, SharesAndAggregates)
{
    PerformanceSession session = sessionOf({});
    session.processes = {{0, {{1, QStringLiteral("A"), 50, 10}}, 50, std::nullopt}};
    QList<SessionContributor> rows = SessionAnalyzer::contributors(session, {0, 0}, 8);
    ASSERT_EQ(rows.size(), 2);
    // Both halves are 50 of 100, a share of 0.5. The unattributed half gets a row of its own with
    // both flags set and no memory, because a frame keeps just a CPU figure for it.
    EXPECT_EQ(rows.at(0), (SessionContributor{QStringLiteral("A"), 0.5, 50, 10, false, false}));
    EXPECT_EQ(rows.at(1), (SessionContributor{QStringLiteral("System & other users"), 0.5, 50, 0, true, true}));

    // Processes with the same name merge into one row. Their CPU is averaged over all four frames,
    // including the three without them: (30 + 20) / 4 = 12.5. The window includes its end, or the
    // frame at 3 s would be left out and the divisor would be 3.
    session.processes = {{0, {{1, QStringLiteral("B"), 30, 1'000}, {2, QStringLiteral("B"), 20, 2'000}}, 0, 0},
                         {1, {}, 0, 0},
                         {2, {}, 0, 0},
                         {3, {}, 0, 0}};
    rows = SessionAnalyzer::contributors(session, {0, 3}, 8);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().averageCPUPercent, 12.5);
    // The peak here is that of the largest single process. memoryContributors adds up processes of
    // one name instead: 1,000 + 2,000 = 3,000.
    EXPECT_EQ(rows.first().peakMemoryBytes, 2'000u);
    EXPECT_EQ(SessionAnalyzer::memoryContributors(session, {0, 3}).first().peakMemoryBytes, 3'000u);

    // The total is 95.1 + 0.9 = 96, which leaves "tiny" about 0.94%. The four unmeasured processes
    // add no row while the unattributed CPU is 0.
    session.processes = {{0, {{1, QStringLiteral("C"), 95.1, 0}, {2, QStringLiteral("tiny"), 0.9, 0}}, 0, 4}};
    rows = SessionAnalyzer::contributors(session, {0, 0}, 8);
    ASSERT_EQ(rows.size(), 1); // "tiny" under 1 %, "Other apps" under 5 %
    // The one frame is at 0 s, outside this window, so the list is empty.
    EXPECT_TRUE(SessionAnalyzer::contributors(session, {1, 2}, 8).isEmpty());
}

} // namespace
