/*
 * Runs small shell scripts and system tools through AppleToolProcess and checks the events that
 * come back: output lines, ticks and a closing event. ToolRun pairs a runner with the log its
 * callback fills; a test starts a script, waits for the final event, ends the runner and then
 * judges the recorded list. The watchdog cases shorten one limit and leave the others at 30
 * seconds, so the failure sentence tells which rule fired. Two tests bypass ToolRun: one to check
 * the delivering thread, one to count a flood of lines without storing them.
 */
#include "media/AppleToolProcess.h"

#include "CaseName.h"
#include "EventLog.h"

#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>

namespace corbelan {
namespace {

using Event = AppleToolProcess::Event;
using Kind = Event::Kind;
using Timing = AppleToolProcess::Timing;

const QString kShell = QStringLiteral("/bin/sh");

// Scaled down: the watchdog's rules fire within fractions of a second.
constexpr Timing kFast{0.3, 0.3, 30, 0.02, 0.3};

class ToolRun
{
public:
    explicit ToolRun(Timing timing = kFast, QString executable = kShell)
        : tool(std::make_unique<AppleToolProcess>(std::move(executable), timing, deliverAtOnce))
    {
    }

    bool start(const QStringList &arguments)
    {
        // The callback points back at this object, so a ToolRun must stay alive and in place while
        // its tool is running.
        return tool->start(arguments, [this](const Event &event) { log.append(event); });
    }
    // Relies on the executable being a shell, because -c is a shell option. Tests that run env or
    // cat call start() directly.
    bool startScript(const QString &script) { return start({QStringLiteral("-c"), script}); }

    // Waits for the final event, then ends the runner so that no later event could still come.
    QList<Event> finish()
    {
        log.waitFor([](const Event &event) { return event.isFinal(); });
        tool.reset();
        return log.events();
    }

    std::unique_ptr<AppleToolProcess> tool;
    EventLog<Event> log;
};

// Keeps the order of arrival and drops ticks, whose number depends on timing and would make an
// exact comparison unstable.
QStringList outputs(const QList<Event> &events)
{
    QStringList lines;
    for (const Event &event : events) {
        if (event.kind == Kind::Output)
            lines.append(event.text);
    }
    return lines;
}

qsizetype finalCount(const QList<Event> &events)
{
    return std::count_if(events.cbegin(), events.cend(), [](const Event &event) { return event.isFinal(); });
}

struct StopCase
{
    std::string name;
    // As the cases below use them, the first three values limit the wait for first progress, the
    // wait after progress, and the whole run.
    Timing timing;
    QString script;
    QString sentence;
};

class AppleToolProcessStops : public testing::TestWithParam<StopCase>
{
};

TEST_P(AppleToolProcessStops, EndsWithItsSentence)
{
    const StopCase &stop = GetParam();
    ToolRun run(stop.timing);
    ASSERT_TRUE(run.startScript(stop.script));
    const QList<Event> events = run.finish();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last(), Event::failed(stop.sentence));
    EXPECT_EQ(finalCount(events), 1);
    // The final event was just shown to be last, so a tick found here came while the tool was
    // still running.
    EXPECT_TRUE(
        std::any_of(events.cbegin(), events.cend(), [](const Event &event) { return event.kind == Kind::Tick; }));
}

// "Preparing" does not count as progress, so the first limit fires; "Downloading: 10%" does, which
// hands over to the second. The third script prints a new percentage about every 0.02 seconds, so
// neither progress limit can run out and the 0.4 second total ends it. With exec, sleep takes the
// place of the shell, so the signal reaches the sleeping process itself and no child is left
// holding the output open.
INSTANTIATE_TEST_SUITE_P(
    Watchdog, AppleToolProcessStops,
    testing::Values(StopCase{"NoProgressAtFirst",
                             {0.3, 30, 30, 0.02, 0.3},
                             QStringLiteral("echo Preparing; exec sleep 30"),
                             AppleToolProcess::kNoProgressSentence},
                    StopCase{"StalledAfterProgress",
                             {30, 0.3, 30, 0.02, 0.3},
                             QStringLiteral("echo 'Downloading: 10%'; exec sleep 30"),
                             AppleToolProcess::kStallSentence},
                    StopCase{"TimeLimitDespiteProgress",
                             {30, 30, 0.4, 0.02, 0.3},
                             QStringLiteral("i=0; while :; do i=$((i+1)); echo \"Downloading: $i%\"; sleep 0.02; done"),
                             AppleToolProcess::kTimeLimitSentence}),
    CaseName());

TEST(AppleToolProcess, AToolThatIgnoresTermIsKilledAfterTheGrace)
{
    ToolRun run({0.2, 30, 30, 0.02, 0.3});
    // The trap replaces the default reaction to TERM, so the shell reports the signal and loops
    // on. The sleeps are short because a shell runs a trap only after its foreground command
    // returns. $$ prints the shell's own pid, which the checks below need.
    ASSERT_TRUE(
        run.startScript(QStringLiteral("trap 'echo term-received' TERM; echo $$; while :; do sleep 0.02; done")));
    const QList<Event> events = run.finish();
    const QStringList lines = outputs(events);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("term-received"))) << "asked to terminate first";
    EXPECT_EQ(events.last(), Event::failed(AppleToolProcess::kNoProgressSentence));
    bool isNumber = false;
    const pid_t pid = lines.first().toInt(&isNumber);
    ASSERT_TRUE(isNumber);
    // Signal 0 delivers nothing and only asks whether the pid exists. A dead but unreaped child
    // would still be found. errno has to be read right after this call, before anything else can
    // change it.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "the tool was killed and reaped";
}

TEST(AppleToolProcess, OneRunAtATimeThenReusable)
{
    ToolRun run;
    ASSERT_TRUE(run.startScript(QStringLiteral("echo Preparing; exec sleep 30")));
    EXPECT_TRUE(run.tool->isRunning());
    // Goes straight to the tool with an empty callback, so a refusal shows in the return value,
    // and the missing "second" line below confirms that the script never ran.
    EXPECT_FALSE(run.tool->start({QStringLiteral("-c"), QStringLiteral("echo second")}, {}));
    // Waiting for a line proves the script is under way, so cancel() meets a live process and not
    // one still starting.
    run.log.waitFor([](const Event &event) { return event.kind == Kind::Output; });
    run.tool->cancel();
    run.log.waitFor([](const Event &event) { return event.isFinal(); });
    // Demands that the running state is already cleared by the time the final event can be seen.
    EXPECT_FALSE(run.tool->isRunning());
    EXPECT_EQ(run.log.events().last(), Event::stopped());
    EXPECT_FALSE(outputs(run.log.events()).contains(QStringLiteral("second")));

    ToolRun again;
    // Moves the used runner, not a fresh one, into a new log. Its earlier callback is finished,
    // and the next start() supplies one that writes to this log.
    again.tool = std::move(run.tool);
    ASSERT_TRUE(again.startScript(QStringLiteral("printf 'one\\ntwo'; exit 3")));
    const QList<Event> events = again.finish();
    EXPECT_EQ(outputs(events), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(events.last(), Event::exited(3, QStringLiteral("one\ntwo")));
}

TEST(AppleToolProcess, SplitsLinesAtLineFeedsAndCarriageReturns)
{
    ToolRun run;
    // The carriage return, the CR LF pair and the line feed each end a line, and the empty lines
    // between "Title: a" and "rest" produce no event. That leaves four lines, while the closing
    // event keeps the text with its separators untouched.
    const QString printed = QStringLiteral("Downloading: 10%\rDownloading: 11%\r\nTitle: a\n\n\r\nrest");
    ASSERT_TRUE(run.startScript(QStringLiteral("printf 'Downloading: 10%%\\rDownloading: 11%%\\r\\nTitle: "
                                               "a\\n\\n\\r\\nrest'")));
    const QList<Event> events = run.finish();
    EXPECT_EQ(outputs(events), (QStringList{QStringLiteral("Downloading: 10%"), QStringLiteral("Downloading: 11%"),
                                            QStringLiteral("Title: a"), QStringLiteral("rest")}));
    EXPECT_EQ(events.last(), Event::exited(0, printed));
}

TEST(AppleToolProcess, ToolSeesOnlyTheFixedEnvironmentAndNullInput)
{
    qputenv("TESSARY_SHOULD_NOT_LEAK", "1");
    ToolRun env(kFast, QStringLiteral("/usr/bin/env"));
    ASSERT_TRUE(env.start({}));
    QStringList lines = outputs(env.finish());
    // The order in which env prints is not part of the contract. Comparing the whole sorted list
    // also makes any additional variable fail the test.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("LC_ALL=en_US.UTF-8"),
                                  QStringLiteral("PATH=/usr/bin:/bin:/usr/sbin:/sbin")}));

    // cat reads standard input: /dev/null ends it at once.
    ToolRun cat(kFast, QStringLiteral("/bin/cat"));
    ASSERT_TRUE(cat.start({}));
    const QList<Event> events = cat.finish();
    EXPECT_EQ(outputs(events), QStringList());
    EXPECT_EQ(events.last(), Event::exited(0, {}));
}

TEST(AppleToolProcess, DeliversEventsInOrderOnTheContextsThread)
{
    QObject context;
    QEventLoop loop;
    QList<Event> events;
    bool onContextThread = true;
    // Declared after the context, loop and list that its callback uses, so it is destroyed before
    // them.
    AppleToolProcess tool(kShell, kFast, AppleToolProcess::deliveryTo(&context));
    ASSERT_TRUE(tool.start({QStringLiteral("-c"), QStringLiteral("echo one; echo two")}, [&](const Event &event) {
        onContextThread = onContextThread && QThread::currentThread() == context.thread();
        events.append(event);
        if (event.isFinal())
            loop.quit();
    }));
    // Queued deliveries run only inside the loop, so the final one cannot be missed.
    loop.exec();
    EXPECT_TRUE(onContextThread);
    EXPECT_EQ(outputs(events), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(events.last(), Event::exited(0, QStringLiteral("one\ntwo\n")));
}

TEST(AppleToolProcess, AMissingToolIsRefusedWithoutEvents)
{
    ToolRun run(kFast, QStringLiteral("/nonexistent/softwareupdate"));
    EXPECT_FALSE(run.start({}));
    EXPECT_FALSE(run.tool->isRunning());
    run.tool.reset();
    EXPECT_TRUE(run.log.events().isEmpty());
}

TEST(AppleToolProcess, HundredMegabytesKeepOnlyTheCappedTail)
{
    // Uses the download timing because this much output can take longer than the 0.3 seconds kFast
    // grants without progress.
    auto tool = std::make_unique<AppleToolProcess>(kShell, Timing::download(), deliverAtOnce);
    std::mutex mutex;
    qsizetype lines = 0;
    qsizetype wholeLines = 0;
    QString lastLine;
    EventLog<Event> finals;
    // Each line from yes is 4000 zeros and a line feed, 4001 bytes. head cuts at 100,000,000,
    // which gives 24,993 whole lines and 3,007 zeros left over. The last printf adds 9,999 zeros
    // and a 7 without a line feed, so the open line is 13,007 characters long.
    const QString script = QStringLiteral("yes \"$(printf '%04000d' 0)\" | head -c 100000000; printf '%010000d' 7");
    ASSERT_TRUE(tool->start({QStringLiteral("-c"), script}, [&](const Event &event) {
        if (event.kind == Kind::Output) {
            const std::lock_guard lock(mutex);
            ++lines;
            if (event.text.size() == 4000)
                ++wholeLines;
            lastLine = event.text;
        } else if (event.isFinal()) {
            finals.append(event);
        }
    }));
    finals.waitFor([](const Event &) { return true; });
    tool.reset();

    const Event final = finals.events().constFirst();
    ASSERT_EQ(final.kind, Kind::Exited);
    EXPECT_EQ(final.status, 0);
    EXPECT_EQ(final.text.size(), AppleToolProcess::kTailCharacters);
    EXPECT_TRUE(final.text.endsWith(QStringLiteral("0007")));
    EXPECT_EQ(wholeLines, 100'000'000 / 4001) << "complete lines come whole";
    EXPECT_EQ(lines, wholeLines + 1);
    // The cut drops the front of the open line and keeps its end, which is why the 7 survives.
    EXPECT_EQ(lastLine, QString(AppleToolProcess::kPendingCharacters - 1, QLatin1Char('0')) + QLatin1Char('7'))
        << "the unterminated rest is cut to its cap";
}

} // namespace
} // namespace corbelan
