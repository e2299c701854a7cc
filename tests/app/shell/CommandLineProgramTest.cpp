/*
 * Runs the built program as a separate process and checks its exit code, both output streams and
 * the files it leaves behind. Each run gets its own temporary folder and no display, so the
 * diagnostic modes must work without a graphical session. One test uses the program as built, the
 * other an incomplete copy of the installation.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "TestPaths.h"
#include <gtest/gtest.h>

namespace {

struct Finished
{
    int exitCode = -1;
    QByteArray output;
    QByteArray error;
};

// Runs the program without a display, with its temporary folder inside `temporary`.
Finished runProgram(const QString &program, const QStringList &arguments, const QString &temporary)
{
    QProcess process;
    // Starts from the inherited environment so that other settings still reach the program, then
    // removes those that name a display or force a Qt platform.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Waits without a time limit, since -1 turns the timeout off.
    EXPECT_TRUE(process.waitForFinished(-1));
    // The exit code means something only after a normal exit, so a crash is reported here.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Includes hidden entries, so a leftover file whose name starts with a dot is found too.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(CommandLineProgram, RuntimeCheckPrintsEightItemsAndItsVerdict)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const Finished run = runProgram(TestPaths::tessaryProgram(), {QStringLiteral("--runtime-check")}, temporary.path());
    const QJsonObject report = QJsonDocument::fromJson(run.output).object();
    ASSERT_EQ(report.value(QStringLiteral("items")).toArray().size(), 8) << run.output.toStdString();
    ASSERT_TRUE(report.value(QStringLiteral("passed")).isBool());
    // The verdict depends on the machine running the test, so either one is accepted as long as
    // the exit code agrees with it.
    EXPECT_EQ(run.exitCode, report.value(QStringLiteral("passed")).toBool() ? 0 : 1);
    EXPECT_FALSE(run.output.contains("null"));
    EXPECT_TRUE(run.output.endsWith("}\n"));
    EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
}

// A copy of the program whose bundle lacks the engine script.
TEST(CommandLineProgram, SelfTestWinsAndReportsAMissingPackageOnStandardError)
{
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    const QString bin = install.filePath(QStringLiteral("bin"));
    // Keeps the layout of the build, with the bundle folder in the same folder as the program.
    const QString bundle = bin + QStringLiteral("/" TESSARY_BUNDLE_FOLDER);
    ASSERT_TRUE(QDir().mkpath(bundle));
    const QString program = bin + QStringLiteral("/tessary");
    ASSERT_TRUE(QFile::copy(TestPaths::tessaryProgram(), program));
    const QString source = (TestPaths::binaryDir() + QStringLiteral("/bin/" TESSARY_BUNDLE_FOLDER));
    for (const QString &name : QDir(source).entryList(QDir::Files)) {
        // Everything else is copied, so the missing script is the only reason for the self-test to
        // fail.
        if (name != QLatin1String("engine.js")) {
            ASSERT_TRUE(QFile::copy(source + u'/' + name, bundle + u'/' + name));
        }
    }
    const QString temporary = install.filePath(QStringLiteral("tmp"));
    // Created beforehand because TMPDIR will point to it, and kept apart from the copied program
    // so that it starts out empty.
    ASSERT_TRUE(QDir().mkpath(temporary));

    const Finished run =
        runProgram(program, {QStringLiteral("--runtime-check"), QStringLiteral("--release-self-test")}, temporary);
    // Both flags are given. Empty output and the self-test's error line show that the runtime
    // check did not run.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();
    EXPECT_EQ(
        run.error,
        QByteArray("Tessary production diagnostics failed: The local compatibility engine could not be loaded.\n"));
    // A failed self-test must still clean up its temporary files.
    EXPECT_TRUE(entries(temporary).isEmpty()) << entries(temporary).join(u' ').toStdString();
}

} // namespace
