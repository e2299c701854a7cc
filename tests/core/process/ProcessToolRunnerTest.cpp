/*
 * Runs real system tools through ProcessToolRunner and checks the CommandResult for normal and
 * failed runs. A status of 0 or more is the tool's own exit code. Negative ones come from the
 * runner: -1 for a failed launch, -2 for the time limit, -3 for a stream left open and -4 for a
 * cancelled run. The last tests cover FixtureToolRunner, which answers from a table, and
 * LocalCommandRunner, which reduces a run to its text or nothing.
 */
#include "process/ProcessToolRunner.h"
#include "foundation/AtomicFile.h"
#include "process/CommandCancellation.h"
#include "process/LocalCommandRunner.h"
#include "testing/FixtureToolRunner.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include "CaseName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace corbelan {
namespace {

const QString kShell = QStringLiteral("/bin/sh");

CommandResult runShell(const QString &script, double timeout = 10, ProcessToolRunner::CancelQuery isCancelled = {})
{
    return ProcessToolRunner(std::move(isCancelled)).run(kShell, {QStringLiteral("-c"), script}, timeout);
}

// Signal 0 sends nothing and just checks the pid. An error other than ESRCH, such as a missing
// permission, still means that the process exists. A dead child that was not reaped also counts as
// existing.
bool processExists(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

TEST(ProcessToolRunner, ReturnsStatusOutputAndErrorOfTheChild)
{
    const CommandResult result = runShell(QStringLiteral("printf out; printf err >&2; exit 3"));
    EXPECT_EQ(result, (CommandResult{3, QByteArray("out"), QStringLiteral("err")}));
    EXPECT_FALSE(result.succeeded());
}

TEST(ProcessToolRunner, ChildSeesExactlyTheFixedEnvironmentAndNullInput)
{
    qputenv("TESSARY_SHOULD_NOT_LEAK", "1");
    // env is started directly because a shell could add variables of its own to the list.
    const CommandResult env = ProcessToolRunner().run(QStringLiteral("/usr/bin/env"), {}, 10);
    ASSERT_TRUE(env.succeeded()) << qPrintable(env.error);
    QStringList lines = QString::fromUtf8(env.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("PATH=/usr/bin:/bin:/usr/sbin:/sbin")}));
    // cat with no arguments reads standard input: /dev/null ends at once.
    EXPECT_EQ(ProcessToolRunner().run(QStringLiteral("/bin/cat"), {}, 10), (CommandResult{0, {}, {}}));
}

TEST(ProcessToolRunner, ArgumentsReachTheChildUnchanged)
{
    // With -c, the argument after the script becomes $0, so "$@" begins at "a b". printf repeats
    // its format for each argument, and the empty last one shows as the final lone bar.
    const QStringList arguments{QStringLiteral("-c"),
                                QStringLiteral("printf '%s|' \"$@\""),
                                QStringLiteral("sh"),
                                QStringLiteral("a b"),
                                QStringLiteral("$HOME"),
                                QStringLiteral(";rm -rf /"),
                                QString()};
    const CommandResult result = ProcessToolRunner().run(kShell, arguments, 10);
    EXPECT_EQ(result.output, QByteArray("a b|$HOME|;rm -rf /||"));
}

TEST(ProcessToolRunner, CancelledBeforeStartRunsNothing)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    CommandCancellation cancellation;
    cancellation.cancel();
    const CommandResult result =
        runShell(QStringLiteral("touch '%1'").arg(marker), 10, [&cancellation] { return cancellation.isCancelled(); });
    EXPECT_EQ(result, (CommandResult{-4, {}, QStringLiteral("Cancelled")}));
    // The status alone would not show whether the shell had run for a moment. The missing marker
    // does.
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST(ProcessToolRunner, MissingExecutableFailsToLaunch)
{
    const CommandResult result =
        ProcessToolRunner().run(QStringLiteral("/nonexistent/tool"), {QStringLiteral("-x")}, 10);
    EXPECT_EQ(result.status, -1);
    EXPECT_TRUE(result.output.isEmpty());
    EXPECT_FALSE(result.error.isEmpty());
}

TEST(ProcessToolRunner, TimeLimitStopsTheChild)
{
    // Ten minutes of sleep: the run returns within the suite's hang deadline only if the child was
    // stopped; that it was also reaped is the next test's.
    const CommandResult result = ProcessToolRunner().run(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, 0.5);
    EXPECT_EQ(result, (CommandResult{-2, {}, QStringLiteral("Timed out")}));
}

TEST(ProcessToolRunner, ZeroOrNanLimitTimesOutEvenAQuickTool)
{
    // NaN compares false with any number, so a plain test for elapsed time above the limit would
    // let such a run go on without end.
    for (const double limit : {0.0, -1.0, std::nan("")}) {
        EXPECT_EQ(ProcessToolRunner().run(QStringLiteral("/bin/true"), {}, limit).status, -2) << limit;
    }
}

TEST(ProcessToolRunner, ChildIgnoringTerminateIsKilledAndReaped)
{
    // The shell prints its pid, then becomes a sleep that ignores SIGTERM.
    const CommandResult result = runShell(QStringLiteral("echo $$; trap '' TERM; exec /bin/sleep 30"), 0.3);
    EXPECT_EQ(result.status, -2);
    EXPECT_EQ(result.error, QStringLiteral("Timed out"));
    bool isNumber = false;
    const pid_t pid = QString::fromUtf8(result.output).trimmed().toInt(&isNumber);
    ASSERT_TRUE(isNumber) << result.output.constData();
    EXPECT_FALSE(processExists(pid)) << "the child was left behind";
}

TEST(ProcessToolRunner, GrandchildHoldingTheStreamGivesStreamLeftOpen)
{
    // The background sleep inherits the output stream and holds it open for 4 seconds after the
    // shell has exited. The runner has to give up on the stream before then and report -3, though
    // the shell's own status was 0 and the limit of 10 seconds was not reached.
    const CommandResult result = runShell(QStringLiteral("printf early; /bin/sleep 4 & exit 0"), 10);
    EXPECT_EQ(result, (CommandResult{-3, QByteArray("early"),
                                     QStringLiteral("Tool exited without closing its output stream")}));
}

TEST(ProcessToolRunner, CancelDuringTheRunKeepsOutputSoFar)
{
    // The flag goes up only once the child has written its output and then made a marker, so the
    // output is certainly in the pipe when the run is cancelled, and losing it is a fault.
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("written"));
    // The sleep outlasts the limit of 20 seconds, so a cancel that went unnoticed would show as -2
    // and not as -4.
    const CommandResult result = runShell(QStringLiteral("printf partial; : > '%1'; exec /bin/sleep 30").arg(marker),
                                          20, [&marker] { return QFileInfo::exists(marker); });
    EXPECT_EQ(result, (CommandResult{-4, QByteArray("partial"), QStringLiteral("Cancelled")}));
}

// Sets SIGCHLD's disposition for one test and puts the earlier one back.
class ChildSignalDisposition final
{
public:
    explicit ChildSignalDisposition(const struct sigaction &replacement)
    {
        ::sigaction(SIGCHLD, &replacement, &m_saved);
    }
    ~ChildSignalDisposition() { ::sigaction(SIGCHLD, &m_saved, nullptr); }
    // A copy would put the saved disposition back a second time, possibly over a newer one.
    ChildSignalDisposition(const ChildSignalDisposition &) = delete;
    ChildSignalDisposition &operator=(const ChildSignalDisposition &) = delete;

private:
    struct sigaction m_saved
    {
    };
};

// An empty handler is enough: it keeps the second case apart from SIG_IGN, so that SA_NOCLDWAIT is
// tested by itself.
void noteChildExit(int) {}

TEST(ProcessToolRunner, FailedToolIsAFailureWhenChildExitSignalsWereIgnored)
{
    struct sigaction ignored
    {
    };
    // With either setting the kernel discards the status of an ended child and a later wait fails
    // with ECHILD. The runner must still report the real 3, and not take the lost status for
    // success.
    ignored.sa_handler = SIG_IGN;
    struct sigaction noChildWait
    {
    };
    noChildWait.sa_handler = noteChildExit;
    noChildWait.sa_flags = SA_NOCLDWAIT;
    sigemptyset(&ignored.sa_mask);
    sigemptyset(&noChildWait.sa_mask);
    for (const auto &[name, disposition] : {std::pair{"SIG_IGN", ignored}, std::pair{"SA_NOCLDWAIT", noChildWait}}) {
        // Lives for one pass of the loop, so the earlier disposition is back before the next one
        // is set.
        const ChildSignalDisposition scope(disposition);
        const CommandResult failed = runShell(QStringLiteral("printf out; exit 3"));
        EXPECT_EQ(failed, (CommandResult{3, QByteArray("out"), QString()})) << name;
        EXPECT_FALSE(failed.succeeded()) << name;
        EXPECT_TRUE(runShell(QStringLiteral("exit 0")).succeeded()) << name;
    }
}

TEST(ProcessToolRunner, KeepsTheLastEightMebibytesOfOutput)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big"));
    QByteArray big(20 * 1024 * 1024, '\0');
    // i * 7 alone repeats every 256 bytes. Adding i / 4099 shifts the pattern, so output that lost
    // a 4096-byte block would not match: at 4099 the value is 22 and not 21.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7 + i / 4099) % 256);
    writeFileAtomically(path, big);
    const CommandResult result = ProcessToolRunner().run(QStringLiteral("/bin/cat"), {path}, 60);
    ASSERT_EQ(result.status, 0) << qPrintable(result.error);
    // Of the 20 MiB written, the first 12 MiB are dropped and the last 8 * 1024 * 1024 bytes
    // remain.
    ASSERT_EQ(result.output.size(), 8388608);
    EXPECT_TRUE(result.output == big.right(8388608));
}

TEST(ProcessToolRunner, InvalidUtf8OnStandardErrorIsReplaced)
{
    // Octal 377 is the byte 0xFF, which does not occur in UTF-8. It becomes one replacement
    // character and the letters around it stay.
    const CommandResult result = runShell(QStringLiteral("printf 'a\\377b' >&2"));
    EXPECT_EQ(result.error, QStringLiteral("a\uFFFDb"));
}

TEST(FixtureToolRunner, AnswersFromItsTableByCommandKey)
{
    const CommandResult model{0, QByteArray("MacBookPro11,3\n"), {}};
    // The key is the executable and its arguments joined by single spaces. A command without an
    // entry gives 127 and an error that names the key, and the limit of 0 in the first call does
    // not turn a stored answer into a timeout.
    FixtureToolRunner runner({{QStringLiteral("/usr/sbin/sysctl -n hw.model"), model}});
    EXPECT_EQ(runner.run(QStringLiteral("/usr/sbin/sysctl"), {QStringLiteral("-n"), QStringLiteral("hw.model")}, 0),
              model);
    EXPECT_EQ(runner.run(QStringLiteral("/usr/bin/sw_vers"), {QStringLiteral("-productVersion")}, 5),
              (CommandResult{127, {}, QStringLiteral("No fixture for /usr/bin/sw_vers -productVersion")}));
}

struct TextCase
{
    const char *name;
    QString script;
    // An empty string stands for a clean run without output, and nullopt for a run that gives no
    // usable text.
    std::optional<QString> expected;
};

class LocalCommandRunnerTest : public testing::TestWithParam<TextCase>
{
};

TEST_P(LocalCommandRunnerTest, GivesTrimmedTextOfCleanRunsOnly)
{
    const LocalCommandRunner runner(12);
    EXPECT_EQ(runner.run(kShell, {QStringLiteral("-c"), GetParam().script}), GetParam().expected);
}

// The limit is 2 * 1024 * 1024 = 2097152 bytes. One byte more gives nothing at all, not a
// shortened text. Invalid UTF-8 also gives nothing, whereas ProcessToolRunner replaces such bytes
// on standard error.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalCommandRunnerTest,
    testing::Values(TextCase{"trimmed", QStringLiteral("printf '  14.5\\n'"), QStringLiteral("14.5")},
                    TextCase{"empty_output", QStringLiteral("true"), QString()},
                    TextCase{"non_zero_exit", QStringLiteral("printf 14.5; exit 1"), std::nullopt},
                    TextCase{"over_two_mebibytes", QStringLiteral("head -c 2097153 /dev/zero | tr '\\0' a"),
                             std::nullopt},
                    TextCase{"exactly_two_mebibytes", QStringLiteral("head -c 2097152 /dev/zero | tr '\\0' a"),
                             QString(2097152, QLatin1Char('a'))},
                    TextCase{"invalid_utf8", QStringLiteral("printf 'a\\377'"), std::nullopt}),
    CaseName());

TEST(LocalCommandRunner, MissingToolGivesNothing)
{
    // A failed launch gives the same empty result as a failed run, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(LocalCommandRunner(12).run(QStringLiteral("/usr/sbin/no-such-tool"), {}), std::nullopt);
}

} // namespace
} // namespace corbelan
