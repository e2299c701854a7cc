/*
 * Takes InstallerUSBSession through whole attempts without a password prompt, real waiting or a
 * drive. A fake runtime does the work at once on the test's thread, so start returns only when
 * polling is over, and time is simply the number of sleeps times the interval. Launchers stand in
 * for the prompt and append the status and log lines a script would write; one of them runs the
 * real script in sh. The other tests check the parts that only read text: the result from status
 * and log, the wrapper's process id, and how osascript ended.
 */
#include "media/InstallerUSBSession.h"

#include "TestPaths.h"
#include "foundation/Error.h"
#include "testing/FixtureToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

using Result = InstallerUSBResult;
using Session = InstallerUSBSession;

// Adds to what is already there, so a test can let the status grow between two looks at it.
void appendFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes);
}

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    // With lstat a symbolic link would be judged by itself and not by the file it points to.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    // Drops the file type and keeps the permission bits along with setuid, setgid and sticky, so a
    // comparison with 0700 rules those out as well.
    return info.st_mode & 07777;
}

InstallerUSBTarget stickTarget()
{
    return {QStringLiteral("disk4"),
            QStringLiteral("/Volumes/TESSARY"),
            QStringLiteral("TESSARY"),
            QStringLiteral("5A7C2E91-8D3B-3F64-B0C2-9E1D4F6A8B23"),
            QStringLiteral("SanDisk Ultra"),
            32'010'928'128,
            false};
}

// A runtime that runs the work at once on the test's thread and never sleeps: each "sleep" counts
// and gives the test a turn, and process probes answer from `alive`.
struct FakeRuntime
{
    // Shared by all sessions of one test and never reset.
    int sleeps = 0;
    // Receives the number of the current sleep, counted from 1, which lets a test make something
    // happen at a chosen moment.
    std::function<void(int sleep)> onSleep;
    // By default each process counts as running, so a session that has a process id polls until a
    // result or its own limit ends it.
    std::function<bool(qint32 pid)> alive = [](qint32) { return true; };

    // The functions keep a pointer to this object, so it must outlive the session. In return, a
    // test can set alive or onSleep after the session was made and still be heard.
    Session::Runtime runtime()
    {
        Session::Runtime r;
        // Runs the work inside start itself. There is no second thread, and the tests need no
        // waiting or locking.
        r.dispatch = [](std::function<void()> work) { work(); };
        r.sleep = [this](double) {
            ++sleeps;
            if (onSleep)
                onSleep(sleeps);
        };
        r.isAlive = [this](qint32 pid) { return alive(pid); };
        r.ownerPID = qint32(::getpid());
        r.ownerUID = quint32(::getuid());
        return r;
    }
};

// Results are kept in a list so that a second report would show up as an extra entry instead of
// replacing the first.
struct Outcome
{
    QList<Result> results;
    // Stays -1 when no result arrives.
    int sleepsAtResult = -1;
};

class InstallerUSBSessionTest : public testing::Test
{
protected:
    // Starts `session` with `launcher`; the fake runtime runs everything before this returns.
    Outcome start(Session &session, const Session::Launcher &launcher, double interval = 0.4,
                  const InstallerUSBScript::Tools &tools = {})
    {
        // The callback writes to this local object by reference. That works only because the fake
        // runtime finishes everything, callback included, before start returns.
        Outcome outcome;
        session.start(QStringLiteral("/Applications/Install macOS Sonoma.app"), stickTarget(), tools, launcher,
                      interval, [&](const Result &result) {
                          outcome.results.append(result);
                          // Noted at the moment of the report, since the session may go on
                          // sleeping afterwards to watch the script.
                          outcome.sleepsAtResult = fake.sleeps;
                      });
        return outcome;
    }

    // A launcher that stands for the authorised script writing `status` and `log` lines.
    static Session::Launcher writing(Session &session, const QByteArray &status, const QByteArray &log = {})
    {
        // The texts are copied into the launcher, which is called after this function has
        // returned; the session is only referred to and must still exist then.
        return [&session, status, log](const QString &, const QString &) {
            appendFile(session.statusPath(), status);
            appendFile(session.logPath(), log);
            return InstallerUSBLaunch::started();
        };
    }

    QTemporaryDir temporary;
    FakeRuntime fake;
};

TEST_F(InstallerUSBSessionTest, PrivateFolderAndFiles)
{
    Session session(temporary.path(), fake.runtime());

    // The folder name ends in a UUID in capital letters without braces: groups of 8, 4, 4, 4 and
    // 12 hex digits.
    EXPECT_TRUE(
        QFileInfo(session.directory())
            .fileName()
            .contains(QRegularExpression(QStringLiteral("^Tessary-USB-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))));
    EXPECT_EQ(modeOf(session.directory()), 0700u);
    EXPECT_EQ(modeOf(session.logPath()), 0600u);
    EXPECT_EQ(modeOf(session.statusPath()), 0600u);
    EXPECT_EQ(QFileInfo(session.logPath()).size(), 0);
    // No cancel file yet, since its presence alone means stop. Calling stop creates it.
    EXPECT_FALSE(QFile::exists(session.cancelPath()));
    session.stop();
    EXPECT_EQ(modeOf(session.cancelPath()), 0600u);

    // Nothing was started, so no script can still be using the folder and it goes at once.
    session.cleanUp();
    EXPECT_FALSE(QFile::exists(session.directory()));
    // The session does not create a missing parent folder; the constructor throws instead.
    EXPECT_THROW(Session(temporary.filePath(QStringLiteral("missing")), fake.runtime()), Error);
}

TEST_F(InstallerUSBSessionTest, StatusGettersReadTheFiles)
{
    Session session(temporary.path(), fake.runtime());
    // Only a line that is exactly AUTHORIZED counts. Words before it or a space after it do not.
    appendFile(session.statusPath(), "WRAPPER 12\nNOT AUTHORIZED\nAUTHORIZED \n");
    EXPECT_FALSE(session.authorized());
    appendFile(session.statusPath(), "AUTHORIZED\n");
    EXPECT_TRUE(session.authorized());
    appendFile(session.logPath(), "Erasing disk: 0%... 10%... 20%...\n");
    // The log line holds three percentages, and the last one, 20, is the current state.
    EXPECT_EQ(session.progress().phase, InstallerUSBPhase::Erasing);
    EXPECT_EQ(session.progress().percent, 20);
    EXPECT_EQ(session.logText(), QStringLiteral("Erasing disk: 0%... 10%... 20%...\n"));
}

TEST_F(InstallerUSBSessionTest, CreatedOnceTheScriptReportsSuccess)
{
    Session session(temporary.path(), fake.runtime());
    const Outcome outcome = start(session, writing(session, "WRAPPER 4242\nAUTHORIZED\nSTARTED 4250\nRESULT ok\n",
                                                   "Copying to disk: 100%\nInstall media now available at "
                                                   "\"/Volumes/Install macOS Sonoma\"\n"));

    // The path is taken from between the quotes in the log, not from the target the session was
    // started with.
    EXPECT_EQ(outcome.results, QList<Result>{Result::created(QStringLiteral("/Volumes/Install macOS Sonoma"))});
    EXPECT_TRUE(session.isFinished());
    session.cleanUp();
    EXPECT_FALSE(QFile::exists(session.directory()));
}

TEST_F(InstallerUSBSessionTest, DeclinedAndFailedPrompts)
{
    Session declined(temporary.path(), fake.runtime());
    EXPECT_EQ(start(declined, [](const QString &, const QString &) { return InstallerUSBLaunch::declined(); }).results,
              QList<Result>{Result::authorizationDeclined()});

    Session failed(temporary.path(), fake.runtime());
    EXPECT_EQ(
        start(failed, [](const QString &, const QString &) { return InstallerUSBLaunch::failed(QStringLiteral("x")); })
            .results,
        QList<Result>{Result::couldNotStart(QStringLiteral("x"))});
    // The count covers both sessions. A prompt that ends without starting the script is reported
    // straight away, with no polling.
    EXPECT_EQ(fake.sleeps, 0);
}

TEST_F(InstallerUSBSessionTest, AScriptThatDiesWithoutAResultEndedUnexpectedly)
{
    Session session(temporary.path(), fake.runtime());
    fake.alive = [](qint32 pid) {
        // The session must watch the id from the WRAPPER line, not 4250 from the STARTED line.
        EXPECT_EQ(pid, 4242);
        return false;
    };
    const Outcome outcome = start(session, writing(session, "WRAPPER 4242\nAUTHORIZED\nSTARTED 4250\n"));

    EXPECT_EQ(outcome.results, QList<Result>{Result::failed(Session::kEndedUnexpectedly)});
}

TEST_F(InstallerUSBSessionTest, ASecondStartIsRefusedAndChangesNothing)
{
    Session session(temporary.path(), fake.runtime());
    // The first attempt ends as stopped, so the session is finished but not cleaned up when the
    // second one comes.
    start(session, writing(session, "WRAPPER 4242\nRESULT stopped\n"));
    const Outcome again = start(session, writing(session, "RESULT ok\n"));

    // The refusal arrives through the callback like other results. Had the second attempt been
    // accepted, this would not be the already-started answer.
    EXPECT_EQ(again.results, QList<Result>{Result::couldNotStart(Session::kAlreadyStarted)});
    EXPECT_TRUE(session.isFinished());
}

TEST_F(InstallerUSBSessionTest, NoReportAfterFifteenSecondsStopsTheScriptAndKeepsTheFolderUntilItIsGone)
{
    Session session(temporary.path(), fake.runtime());
    int wrapperWrittenAt = -1;
    bool folderKeptAfterCleanUp = false;
    fake.onSleep = [&](int sleep) {
        // A late script appears after the give-up, sees the cancel file and goes away later.
        if (sleep == 40) {
            appendFile(session.statusPath(), "WRAPPER 777\n");
            wrapperWrittenAt = sleep;
        }
        if (sleep == 41) {
            // Called while the session is still polling. The folder has to stay, because the
            // script that has just appeared finds the cancel file in it.
            session.cleanUp();
            folderKeptAfterCleanUp = QFile::exists(session.statusPath());
        }
    };
    // The late script counts as gone from the 50th sleep on. That ends the polling, 19 sleeps
    // after the result, and lets the clean-up asked for at sleep 41 happen.
    fake.alive = [&](qint32) { return fake.sleeps < 50; };

    const Outcome outcome = start(
        session, [](const QString &, const QString &) { return InstallerUSBLaunch::started(); }, 0.5);

    EXPECT_EQ(outcome.results, QList<Result>{Result::couldNotStart(Session::kNoReport)});
    // 30 polls make exactly 15 s, which is not yet more than 15 s.
    EXPECT_EQ(outcome.sleepsAtResult, 31);
    EXPECT_EQ(wrapperWrittenAt, 40);
    EXPECT_TRUE(folderKeptAfterCleanUp);
    EXPECT_EQ(fake.sleeps, 50);
    EXPECT_FALSE(QFile::exists(session.directory()));
}

TEST_F(InstallerUSBSessionTest, ALiveProcessIdIsPolledOnlyWithinTheScriptsOwnLimits)
{
    Session session(temporary.path(), fake.runtime());
    InstallerUSBScript::Tools tools;
    tools.formatTimeoutSeconds = 10;
    tools.installerTimeoutSeconds = 90;
    // The longest time the script may need by its own limits: 10 seconds to format, 90 for the
    // installer, plus the allowance for the checks.
    const double limit = 10 + 90 + Session::kCheckAllowanceSeconds;
    const Outcome outcome = start(session, writing(session, "WRAPPER 4242\nAUTHORIZED\n"), 1, tools);

    EXPECT_EQ(outcome.results, QList<Result>{Result::failed(Session::kOverTime)});
    // One sleep is one second here. Reaching the limit exactly is still allowed, so the session
    // gives up one poll later.
    EXPECT_EQ(outcome.sleepsAtResult, int(limit) + 1);
    // Giving up also leaves a cancel file, which asks the script that still seems to be running to
    // stop.
    EXPECT_TRUE(QFile::exists(session.cancelPath()));
}

TEST_F(InstallerUSBSessionTest, StopBeforeStartEndsTheRealScriptRightAfterItsWrapperLine)
{
    const QString tools = (TestPaths::fixturesDir() + QStringLiteral("/usb-tools"));
    InstallerUSBScript::Tools stand;
    stand.stat = tools + QStringLiteral("/stat");
    stand.kill = tools + QStringLiteral("/kill");
    stand.sleep = tools + QStringLiteral("/sleep");
    Session session(temporary.path(), fake.runtime());
    // Comes before start on purpose: the cancel file is already there when the script takes its
    // first look.
    session.stop();
    // Stands in for the authorised root shell: the same script, run by the person's own sh.
    const Session::Launcher launcher = [](const QString &appleScript, const QString &script) {
        EXPECT_TRUE(appleScript.startsWith(QStringLiteral("do shell script \"/bin/sh -c '")));
        QProcess shell;
        // The plain script is passed with -c, the same way the AppleScript line hands it to sh.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        EXPECT_TRUE(shell.waitForFinished(-1));
        return InstallerUSBLaunch::started();
    };
    const Outcome outcome = start(session, launcher, 0.4, stand);

    EXPECT_EQ(outcome.results, QList<Result>{Result::stopped()});
    EXPECT_EQ(session.logText(), QString());
    QFile status(session.statusPath());
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    // Anchored at the very start and end of the text, so a further status line would fail the
    // test.
    EXPECT_TRUE(QString::fromUtf8(status.readAll())
                    .contains(QRegularExpression(QStringLiteral("\\AWRAPPER [0-9]+\nRESULT stopped\n\\z"))));
}

// A pair of status and log texts with the result they must give; no expected value means the
// attempt is still undecided.
struct StatusCase
{
    const char *name;
    QString status;
    QString log;
    std::optional<Result> expected;
};

class InstallerUSBOutcome : public testing::TestWithParam<StatusCase>
{
};

TEST_P(InstallerUSBOutcome, FirstDecidingLineWins)
{
    EXPECT_EQ(Session::outcomeFromStatus(GetParam().status, GetParam().log), GetParam().expected);
}

// The useful message is followed by a line with only a tab and has spaces around it. Results must
// use the last line that is not blank, trimmed: "Couldn't unmount disk4."
const QString kLog = QStringLiteral("Erasing disk: 0%... 10%...\r\n  Couldn't unmount disk4.  \n\t\n");

// The same code gives different results depending on what came before. A partition-changed failure
// is a refusal with its code while nothing was touched, but after FORMATTING it is a failure
// described by the log's last message. Tool and format failures count as failures even without
// that line, and an empty log falls back to kToolError. RESULT ok is not believed alone: the log
// must also say that the media is available, in capitals or not, though the path may be absent.
// Lines with an unknown word, no code or a leading space are passed over.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallerUSBOutcome,
    testing::Values(
        StatusCase{"nothing_yet", QStringLiteral("WRAPPER 1\nAUTHORIZED\n"), kLog, std::nullopt},
        StatusCase{"stopped_then_failed", QStringLiteral("WRAPPER 1\nRESULT stopped\nRESULT failed tool-exit-1\n"),
                   kLog, Result::stopped()},
        StatusCase{"check_refused", QStringLiteral("WRAPPER 1\nAUTHORIZED\nRESULT failed partition-changed\n"), kLog,
                   Result::refused(QStringLiteral("partition-changed"))},
        StatusCase{"refused_after_formatting",
                   QStringLiteral("WRAPPER 1\nAUTHORIZED\nFORMATTING\nRESULT failed partition-changed\n"), kLog,
                   Result::failed(QStringLiteral("Couldn't unmount disk4."))},
        StatusCase{"tool_timeout", QStringLiteral("RESULT failed tool-exit-timeout\n"), kLog,
                   Result::failed(QStringLiteral("Couldn't unmount disk4."))},
        StatusCase{"format_failed_empty_log", QStringLiteral("RESULT failed format-failed\n"), QString(),
                   Result::failed(Session::kToolError)},
        StatusCase{"ok_with_path", QStringLiteral("RESULT ok\n"),
                   QStringLiteral("install MEDIA now available at \"/Volumes/Install macOS Sonoma\"\n"),
                   Result::created(QStringLiteral("/Volumes/Install macOS Sonoma"))},
        StatusCase{"ok_without_path", QStringLiteral("RESULT ok\n"), QStringLiteral("Install media now available.\n"),
                   Result::created(std::nullopt)},
        StatusCase{"ok_without_media", QStringLiteral("RESULT ok\n"), kLog, Result::failed(Session::kNotReady)},
        StatusCase{"other_forms_skipped", QStringLiteral("RESULT maybe\nRESULT failed \n RESULT ok\nRESULT stopped\n"),
                   kLog, Result::stopped()}),
    [](const testing::TestParamInfo<StatusCase> &param) { return std::string(param.param.name); });

TEST(InstallerUSBSessionLines, WrapperProcessId)
{
    // Other lines may come first, and the first WRAPPER line is the one that counts.
    EXPECT_EQ(Session::wrapperPID(QStringLiteral("CHECK 5\nWRAPPER 4242\nWRAPPER 7\n")), 4242);
    // A bad first WRAPPER line is not skipped in favour of a good one after it. 2147483648 is one
    // more than a signed 32-bit id can hold, and zero or negative numbers would address process
    // groups instead of one process when used with kill.
    for (const char *status : {"WRAPPER abc\nWRAPPER 7\n", "WRAPPER \n", "WRAPPER 2147483648\n", "WRAPPER 0\n",
                               "WRAPPER -5\n", "WRAPPER 12 \n", "wrapper 12\n"})
        EXPECT_FALSE(Session::wrapperPID(QString::fromLatin1(status))) << status;
}

TEST(InstallerUSBSessionLauncher, ReadsHowThePromptEnded)
{
    struct Case
    {
        CommandResult result;
        InstallerUSBLaunch expected;
    };
    // A cancelled prompt is recognised by its text in capitals or small letters, since the exit
    // status is 1 for other errors too. Other messages are passed on trimmed, and a blank one is
    // replaced by kNotAuthorized. If osascript itself could not be launched, the system's message
    // is dropped for kPromptFailed.
    const QList<Case> cases{
        {{0, {}, {}}, InstallerUSBLaunch::started()},
        {{1, {}, QStringLiteral("0:10: execution error: User canceled. (-128)\n")}, InstallerUSBLaunch::declined()},
        {{1, {}, QStringLiteral("USER CANCELED")}, InstallerUSBLaunch::declined()},
        {{1, {}, QStringLiteral("  The administrator user name or password was incorrect.\n")},
         InstallerUSBLaunch::failed(QStringLiteral("The administrator user name or password was incorrect."))},
        {{1, {}, QStringLiteral(" \n")}, InstallerUSBLaunch::failed(Session::kNotAuthorized)},
        {{CommandResult::kLaunchFailed, {}, QStringLiteral("No such file or directory")},
         InstallerUSBLaunch::failed(Session::kPromptFailed)},
    };
    const QString source = InstallerUSBScript::appleScript(QStringLiteral("true"), true);
    for (const Case &c : cases) {
        auto runner = std::make_shared<FixtureToolRunner>();
        // Filed under the exact command, so this also checks that the launcher runs osascript with
        // -e and the unchanged source.
        runner->responses.insert(FixtureToolRunner::commandKey(Session::kOsascript, {QStringLiteral("-e"), source}),
                                 c.result);
        EXPECT_EQ(Session::osascriptLauncher(runner)(source, QStringLiteral("true")), c.expected)
            << c.result.error.toStdString();
    }
}

// A picture of the machine's drives, with sizes in bytes and the ids of file systems and
// partitions, to compare before and after. Where lsblk is missing or fails the result is empty.
QByteArray blockDevices()
{
    QProcess lsblk;
    lsblk.start(QStringLiteral("lsblk"), {QStringLiteral("-b"), QStringLiteral("-o"),
                                          QStringLiteral("NAME,SIZE,FSTYPE,UUID,PARTUUID,MOUNTPOINTS")});
    if (!lsblk.waitForFinished(-1) || lsblk.exitCode() != 0)
        return {};
    return lsblk.readAllStandardOutput();
}

TEST_F(InstallerUSBSessionTest, OnThisMachineTheRealLauncherCannotStartAndNoDriveChanges)
{
    // Where osascript exists, the real launcher would bring up a password prompt, so the test is
    // skipped.
    if (QFile::exists(Session::kOsascript))
        GTEST_SKIP() << "osascript exists here";
    const QByteArray before = blockDevices();
    Session session(temporary.path(), fake.runtime());

    const Outcome outcome = start(session, Session::osascriptLauncher());

    EXPECT_EQ(outcome.results, QList<Result>{Result::couldNotStart(Session::kPromptFailed)});
    EXPECT_EQ(blockDevices(), before);
    // Still empty, which shows that no script ran and wrote its WRAPPER line.
    EXPECT_TRUE(QFileInfo(session.statusPath()).size() == 0);
}

} // namespace
} // namespace corbelan
