#include "media/InstallerUSBScript.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace corbelan {
namespace {

const QString kToolsFolder = (TestPaths::fixturesDir() + QStringLiteral("/usb-tools"));
const QString kGoldenFolder = (TestPaths::fixturesDir() + QStringLiteral("/usb-script"));

QByteArray readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Replaces whatever the file held. The folder must exist already, and a failed ASSERT leaves only
// this helper, not the test that called it. The file is closed on return, so a script started
// afterwards sees all the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Matches the diskutil fixtures, UUID included, because the script compares the drive with these
// values again before it goes on.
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

QString goldenScript(const InstallerUSBScript::Tools &tools = {})
{
    InstallerUSBTarget target = stickTarget();
    // The apostrophe in path and name makes the golden text cover shell quoting as well. The other
    // arguments are fixed, so the script comes out the same on each machine.
    target.mountPath = QStringLiteral("/Volumes/Bob's USB");
    target.volumeName = QStringLiteral("Bob's USB");
    return InstallerUSBScript::wrapper(QStringLiteral("/Applications/Install macOS Sonoma.app"), target,
                                       QStringLiteral("/tmp/Tessary-USB-X/createinstallmedia.log"),
                                       QStringLiteral("/tmp/Tessary-USB-X/status"),
                                       QStringLiteral("/tmp/Tessary-USB-X/cancel"), 4242, 501, tools);
}

// Runs `sh` with the given arguments and the script on standard input; the exit code.
int runShell(const QStringList &arguments, const QString &script, const QProcessEnvironment &environment = {})
{
    QProcess shell;
    // With no environment given, the shell inherits that of the test process.
    if (!environment.isEmpty())
        shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("/bin/sh"), arguments);
    shell.write(script.toUtf8());
    // Ends the shell's input. Without this sh would wait for more script, and the wait below has
    // no time limit.
    shell.closeWriteChannel();
    EXPECT_TRUE(shell.waitForFinished(-1));
    // After a crash the exit code means nothing, so the result is -1, which no normal exit of sh
    // can give.
    return shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
}

TEST(InstallerUSBScript, MatchesTheGoldenText)
{
    EXPECT_EQ(goldenScript(), QString::fromUtf8(readFile(kGoldenFolder + QStringLiteral("/wrapper.sh"))));
    // With -n the shell only parses the script and runs none of it.
    EXPECT_EQ(runShell({QStringLiteral("-n")}, goldenScript()), 0);

    // An optional extra check: on a machine without shellcheck the test ends here and passes.
    const QString shellcheck = QStandardPaths::findExecutable(QStringLiteral("shellcheck"));
    if (shellcheck.isEmpty())
        return;
    QProcess check;
    check.start(shellcheck, {QStringLiteral("-s"), QStringLiteral("sh"), QStringLiteral("-")});
    check.write(goldenScript().toUtf8());
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished(-1));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

TEST(InstallerUSBScript, SettingsChangeOnlyTheirOwnLines)
{
    InstallerUSBScript::Tools tools;
    tools.requireRootOwner = false;
    tools.requireAppleSignature = false;
    // Limits below one second are raised to one. Both this 0 and the -5 below must appear as 1 in
    // the script, in place of 300 and 14400.
    tools.formatTimeoutSeconds = 0;
    tools.installerTimeoutSeconds = -5;
    QString expected = goldenScript();
    // A check that is switched off becomes a colon, the shell's command that does nothing, so the
    // other lines keep their places.
    expected.replace(QStringLiteral("[ \"$(/usr/bin/stat -f %u \"$TOOL\")\" = 0 ] || fail tool-owner\n"),
                     QStringLiteral(":\n"));
    expected.replace(QStringLiteral("read_owned /usr/bin/codesign --verify -R=\"anchor apple\" \"$TOOL\" >/dev/null "
                                    "2>&1 || fail tool-signature\n"),
                     QStringLiteral(":\n"));
    expected.replace(QStringLiteral("run_owned 300 STARTED"), QStringLiteral("run_owned 1 STARTED"));
    expected.replace(QStringLiteral("run_owned 14400 STARTED"), QStringLiteral("run_owned 1 STARTED"));
    // Catches the case where none of the replacements found its text. If only some of them did,
    // the comparison below fails instead.
    ASSERT_NE(expected, goldenScript());
    EXPECT_EQ(goldenScript(tools), expected);
}

TEST(InstallerUSBScript, QuotingAndTheLaunchLine)
{
    // Nothing can be escaped inside single quotes, so the apostrophe closes the quoted part,
    // follows as a backslash and apostrophe, and a new quoted part opens for the rest.
    EXPECT_EQ(InstallerUSBScript::quoted(QStringLiteral("Bob's USB")), QStringLiteral("'Bob'\\''s USB'"));
    // An empty value still needs its pair of quotes, or the shell would drop the argument and
    // shift the ones after it.
    EXPECT_EQ(InstallerUSBScript::quoted({}), QStringLiteral("''"));

    // Mixes both kinds of quotes with a backslash, since the text must survive shell quoting and
    // then sit inside an AppleScript string.
    const QString script = QStringLiteral("printf '%s\\n' \"it's\"");
    const QString golden = QString::fromUtf8(readFile(kGoldenFolder + QStringLiteral("/launch-line.txt"))).trimmed();
    EXPECT_EQ(InstallerUSBScript::appleScript(script, true), golden);
    // Without the privileges clause the line must be the same up to the point where that clause
    // begins.
    EXPECT_EQ(InstallerUSBScript::appleScript(script, false),
              golden.left(golden.indexOf(QStringLiteral(" with administrator privileges"))));
}

// One run of the script as the program generates it, with the stand-in tools of the fixture
// folder and a fake Apple installer in a temporary folder. Nothing here needs or gains root.
class ScriptRun
{
public:
    ScriptRun()
    {
        QDir root(m_dir.path());
        // The folders come first because writeFile does not create them.
        root.mkpath(QStringLiteral("state/diskutil"));
        root.mkpath(QStringLiteral("session"));
        root.mkpath(m_app + QStringLiteral("/Contents/Resources"));
        const QString fixtures = (TestPaths::fixturesDir() + QStringLiteral("/diskutil/usb/"));
        writeFile(state(QStringLiteral("diskutil/info-_Volumes_TESSARY.plist")),
                  readFile(fixtures + QStringLiteral("volume.plist")));
        writeFile(state(QStringLiteral("diskutil/info-disk4.plist")),
                  readFile(fixtures + QStringLiteral("disk.plist")));
        writeFile(state(QStringLiteral("diskutil/list-disk4.plist")),
                  readFile(fixtures + QStringLiteral("list-disk4.plist")));
        // A copy, so that a case can delete the tool or change its permissions without touching
        // the fixture. The mode leaves out write access for group and others, which the script
        // refuses.
        QFile::copy(kToolsFolder + QStringLiteral("/createinstallmedia"), tool());
        QFile::setPermissions(tool(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // Log and status are there and empty before the script starts, as the session creates
        // them.
        writeFile(log(), {});
        writeFile(status(), {});
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString state(const QString &name) const { return path(QStringLiteral("state/") + name); }
    QString tool() const { return m_app + QStringLiteral("/Contents/Resources/createinstallmedia"); }
    QString log() const { return path(QStringLiteral("session/createinstallmedia.log")); }
    QString status() const { return path(QStringLiteral("session/status")); }
    // Not created by the constructor, because the mere presence of this file asks the script to
    // stop.
    QString cancel() const { return path(QStringLiteral("session/cancel")); }

    QString script() const
    {
        InstallerUSBScript::Tools tools;
        // Keeps the part of each default path from the last slash on and puts the fixture folder
        // before it, so /usr/bin/stat becomes stat in that folder.
        for (QString *field : {&tools.diskutil, &tools.tmutil, &tools.codesign, &tools.plutil, &tools.pkill,
                               &tools.stat, &tools.sleep, &tools.kill})
            *field = kToolsFolder + field->mid(field->lastIndexOf(u'/'));
        // The stand-in files belong to whoever runs the tests, not to root.
        tools.requireRootOwner = false;
        InstallerUSBTarget target = stickTarget();
        target.requiresGUIDPreparation = needsGUIDPreparation;
        QString text =
            InstallerUSBScript::wrapper(m_app, target, log(), status(), cancel(), ownerPID, quint32(::getuid()), tools);
        // PlistBuddy's path is fixed in the script; the stand-in takes its place here only.
        text.replace(InstallerUSBScript::kPlistBuddy, kToolsFolder + QStringLiteral("/PlistBuddy"));
        return text;
    }

    int run() const
    {
        // Starts from the full system environment, because setting one on the process replaces
        // everything it would have inherited.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESSARY_FAKE_STATE"), path(QStringLiteral("state")));
        return runShell({QStringLiteral("-s")}, script(), environment);
    }

    QStringList statusLines() const { return QString::fromUtf8(readFile(status())).split(u'\n', Qt::SkipEmptyParts); }

    // The test process itself is the owner and outlives the run, so the owner check passes unless
    // a case sets another id.
    qint32 ownerPID = qint32(::getpid());
    // Read when run builds the script, so it must be set before that call.
    bool needsGUIDPreparation = false;

private:
    // Must stay declared before m_app, whose initial value is built from this folder's path.
    QTemporaryDir m_dir;
    QString m_app = m_dir.filePath(QStringLiteral("Install macOS Test.app"));
};

TEST(InstallerUSBScriptRun, ACancelFileAtStartStopsRightAfterTheWrapperLine)
{
    ScriptRun run;
    writeFile(run.cancel(), {});

    // A requested stop is not an error, so the script exits with 0.
    EXPECT_EQ(run.run(), 0);
    const QStringList lines = run.statusLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).contains(QRegularExpression(QStringLiteral("^WRAPPER [0-9]+$"))));
    EXPECT_EQ(lines.at(1), QStringLiteral("RESULT stopped"));
}

// A situation in which the script must give up early, with the last status line it has to leave.
struct Refusal
{
    const char *name;
    std::function<void(ScriptRun &)> arrange;
    QString lastLine;
};

class InstallerUSBScriptRefusal : public testing::TestWithParam<Refusal>
{
};

TEST_P(InstallerUSBScriptRefusal, EndsWithItsCodeAndLeavesTheDiskAlone)
{
    ScriptRun run;
    GetParam().arrange(run);

    const int exitCode = run.run();

    const QStringList lines = run.statusLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), GetParam().lastLine);
    // Only a stop ends with 0; a failed check gives 1 along with its code in the status file.
    EXPECT_EQ(exitCode, GetParam().lastLine == u"RESULT stopped" ? 0 : 1);
    // These refusals come before the script reports AUTHORIZED. The two marker files below would
    // show that the installer tool was started or the disk erased.
    EXPECT_FALSE(lines.contains(QStringLiteral("AUTHORIZED")));
    EXPECT_FALSE(QFile::exists(run.state(QStringLiteral("createinstallmedia-calls"))));
    EXPECT_FALSE(QFile::exists(run.state(QStringLiteral("erased"))));
}

// In volume_changed the mount path stays the same and one digit of the UUID differs, which is
// enough to refuse. The last two cases separate a known Time Machine disk, found by its mount
// point, from an answer that could not be read. An exit status of 1 alone does not decide this:
// the text "No destinations configured." comes with the same status in the next test and lets the
// script go on.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerUSBScriptRefusal,
    testing::Values(Refusal{"owner_gone",
                            // Above any process id the kernel hands out, so kill -0 finds no such process.
                            [](ScriptRun &run) { run.ownerPID = 2147483646; }, QStringLiteral("RESULT stopped")},
                    Refusal{"tool_missing", [](ScriptRun &run) { QFile::remove(run.tool()); },
                            QStringLiteral("RESULT failed tool-missing")},
                    Refusal{"tool_writable",
                            [](ScriptRun &run) {
                                QFile::setPermissions(run.tool(), QFile::permissions(run.tool()) | QFile::WriteGroup);
                            },
                            QStringLiteral("RESULT failed tool-writable")},
                    Refusal{"tool_signature",
                            [](ScriptRun &run) { writeFile(run.state(QStringLiteral("codesign.rc")), "1"); },
                            QStringLiteral("RESULT failed tool-signature")},
                    Refusal{"volume_changed",
                            [](ScriptRun &run) {
                                const QString file = run.state(QStringLiteral("diskutil/info-_Volumes_TESSARY.plist"));
                                writeFile(file, readFile(file).replace("5A7C2E91", "5A7C2E92"));
                            },
                            QStringLiteral("RESULT failed destination-changed")},
                    Refusal{"time_machine_destination",
                            [](ScriptRun &run) {
                                writeFile(
                                    run.state(QStringLiteral("tmutil.out")),
                                    "====================================================\nName          : TESSARY\n"
                                    "Kind          : Local\nMount Point   : /Volumes/TESSARY\n");
                            },
                            QStringLiteral("RESULT failed time-machine")},
                    Refusal{"time_machine_unknown",
                            [](ScriptRun &run) {
                                writeFile(run.state(QStringLiteral("tmutil.out")), "tmutil: Operation not permitted\n");
                                writeFile(run.state(QStringLiteral("tmutil.rc")), "1");
                            },
                            QStringLiteral("RESULT failed time-machine-unknown")}),
    [](const testing::TestParamInfo<Refusal> &param) { return std::string(param.param.name); });

TEST(InstallerUSBScriptRun, RunsApplesToolOnlyAfterEveryCheckAndReportsItsExit)
{
    ScriptRun run;
    writeFile(run.state(QStringLiteral("tmutil.out")), "No destinations configured.\n");
    writeFile(run.state(QStringLiteral("tmutil.rc")), "1");
    writeFile(run.state(QStringLiteral("createinstallmedia.out")), "Erasing disk: 0%... 10%... 100%\n");
    writeFile(run.state(QStringLiteral("createinstallmedia.rc")), "3");

    // The script itself exits with 0 although the tool ended with 3. How the tool fared is told by
    // the status file, as tool-exit-3.
    EXPECT_EQ(run.run(), 0);

    const QStringList lines = run.statusLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.last(), QStringLiteral("RESULT failed tool-exit-3"));
    EXPECT_TRUE(lines.at(lines.size() - 2).startsWith(QStringLiteral("STARTED ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("AUTHORIZED")));
    // The whole file is this one line, so the tool ran exactly once and with no further arguments.
    EXPECT_EQ(readFile(run.state(QStringLiteral("createinstallmedia-calls"))),
              "--volume /Volumes/TESSARY --nointeraction\n");
    EXPECT_EQ(readFile(run.log()), "Erasing disk: 0%... 10%... 100%\n");
}

TEST(InstallerUSBScriptRun, AnMBRDiskThatGainedAPartitionIsNotErased)
{
    // Identified as a one-partition MBR disk; as root the script now finds the two-partition GUID
    // layout of the fixture.
    ScriptRun run;
    run.needsGUIDPreparation = true;

    EXPECT_EQ(run.run(), 1);

    const QStringList lines = run.statusLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("RESULT failed partition-changed"));
    // Unlike the refusals above, this one comes after AUTHORIZED, so the layout is compared again
    // at a later step, but still before FORMATTING.
    EXPECT_TRUE(lines.contains(QStringLiteral("AUTHORIZED")));
    EXPECT_FALSE(lines.contains(QStringLiteral("FORMATTING")));
    EXPECT_FALSE(QFile::exists(run.state(QStringLiteral("erased"))));
    EXPECT_FALSE(QFile::exists(run.state(QStringLiteral("createinstallmedia-calls"))));
}

TEST(InstallerUSBScriptRun, NeverWritesThroughALinkInPlaceOfItsFiles)
{
    // The first round puts a link in place of the log, the second in place of the status file.
    for (const bool replaceLog : {true, false}) {
        ScriptRun run;
        const QString victim = run.path(QStringLiteral("victim"));
        writeFile(victim, "untouched\n");
        const QString replaced = replaceLog ? run.log() : run.status();
        // A link cannot be created over an existing name, so the real file has to go first.
        QFile::remove(replaced);
        ASSERT_TRUE(QFile::link(victim, replaced));
        writeFile(run.cancel(), {}); // a run that got through would write at least two lines

        EXPECT_EQ(run.run(), 1);
        EXPECT_EQ(readFile(victim), "untouched\n");
        // The file that was not replaced stays empty too: the script gives up before it writes to
        // either one.
        EXPECT_TRUE(readFile(replaceLog ? run.status() : run.log()).isEmpty());
    }
}

} // namespace
} // namespace corbelan
