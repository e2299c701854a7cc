// One running copy per data folder: the real program is started twice on one folder, and the
// second hands over to the first, which keeps running with its data as it was.

#include "shell/SingleInstance.h"

#include "core/library/LibraryTesting.h"
#include "library/MacLibraryStore.h"

#include "TestPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

// How long a started program may take to answer; it only bounds a wait that would hang.
constexpr std::chrono::seconds kProgramLimit{60};

// Waits, turning nothing, until `done` answers true or the limit passes.
bool within(const std::function<bool()> &done, std::chrono::milliseconds limit = kProgramLimit)
{
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// A home of its own for the program: data, settings, runtime and temporary folders.
class ProgramHome
{
public:
    ProgramHome()
    {
        for (const char *folder : {"data/Corbelan", "config/Corbelan", "run", "home", "tmp"})
            EXPECT_TRUE(QDir().mkpath(path(folder)));
        ::chmod(QFile::encodeName(path("run")).constData(), 0700);
    }

    [[nodiscard]] QString path(const char *relative) const { return m_root.filePath(QString::fromLatin1(relative)); }
    [[nodiscard]] QString dataFolder() const { return path("data/Corbelan"); }

    void start(QProcess &process, const QStringList &arguments = {QStringLiteral("--ui-testing")}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        environment.insert(QStringLiteral("HOME"), path("home"));
        environment.insert(QStringLiteral("TMPDIR"), path("tmp"));
        process.setProcessEnvironment(environment);
        process.start(TestPaths::tessaryProgram(), arguments);
    }

private:
    QTemporaryDir m_root;
};

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(-1);
}

// A started program, killed when the test leaves it running.
class Started final
{
public:
    explicit Started(QProcess &process)
        : m_process(process)
    {
    }
    ~Started() { stop(m_process); }
    Started(const Started &) = delete;
    Started &operator=(const Started &) = delete;

private:
    QProcess &m_process;
};

// The store files of the data folder and the settings lock, each a FIFO that an ordinary open
// would wait on for ever: the first copy must start anyway to answer the second.
void plantFifos(const ProgramHome &home)
{
    const QString data = home.dataFolder();
    for (const char *relative :
         {"Health/Sessions/Recording-in-progress.json", "Health/Sessions/Sessions.json", "Downloads.json",
          "ResourceChecks.json", "RecoveryKitLocations.json", "Commercial/MacUpdateHistory.json"}) {
        const QString file = data + QLatin1Char('/') + QLatin1String(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0) << relative;
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.path("config/Corbelan/Tessary.json.lock")).constData(), 0600), 0);
}

TEST(SingleInstanceProgram, ASecondCopyHandsOverAndTheFirstKeepsRunningWithItsData)
{
    ProgramHome home;
    plantFifos(home);
    const QString library = home.dataFolder() + QStringLiteral("/Library/TessarySavedMacs.json");
    (void)MacLibraryStore(library).save(librarytest::savedMac(QStringLiteral("iMac19,1"), QStringLiteral("13.6"), 15));
    const QByteArray saved = librarytest::readBytes(library);
    ASSERT_FALSE(saved.isEmpty());

    QProcess first;
    const Started firstRuns(first);
    home.start(first);
    ASSERT_TRUE(first.waitForStarted());
    // Its socket is there as soon as it holds the data folder, before its start is done; the
    // second waits for the first to answer, which it can only do from its event loop, so an
    // answer shows the first got through its start.
    ASSERT_TRUE(within([&] {
        return QFileInfo::exists(SingleInstance(home.dataFolder(), home.path("run")).socketPath());
    })) << first.readAllStandardError().toStdString();
    for (int copy = 0; copy < 2; ++copy) {
        QProcess second;
        home.start(second);
        const bool ended = second.waitForFinished(int(std::chrono::milliseconds(kProgramLimit).count()));
        stop(second);
        ASSERT_TRUE(ended) << "the second copy did not end: " << second.readAllStandardError().toStdString()
                           << "\nthe first said: " << first.readAllStandardError().toStdString();
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    }
    EXPECT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    const QString log = home.dataFolder() + QStringLiteral("/Logs/Tessary.log");
    EXPECT_TRUE(within([&] {
        return librarytest::readBytes(log).count("Tessary was opened again; its window came forward.") == 2;
    })) << librarytest::readBytes(log).toStdString();

    // The checks that write no store run beside it.
    QProcess check;
    home.start(check, {QStringLiteral("--runtime-check")});
    ASSERT_TRUE(check.waitForFinished(int(std::chrono::milliseconds(kProgramLimit).count())));
    EXPECT_TRUE(check.readAllStandardOutput().contains("\"passed\""));

    stop(first);
    EXPECT_EQ(librarytest::readBytes(library), saved);
}

// The lock goes with the process however it ends, and the socket it leaves is replaced.
TEST(SingleInstanceProgram, ACopyKilledOutrightLeavesNothingThatStopsTheNext)
{
    ProgramHome home;
    QProcess killed;
    const Started killedRuns(killed);
    home.start(killed);
    ASSERT_TRUE(killed.waitForStarted());
    SingleInstance next(home.dataFolder(), home.path("run"));
    ASSERT_TRUE(within([&] { return QFileInfo::exists(next.socketPath()); }));
    stop(killed);
    ASSERT_TRUE(QFileInfo::exists(next.socketPath()));

    EXPECT_EQ(next.claim(std::chrono::milliseconds(500)), SingleInstance::Outcome::Running);
    QLocalSocket socket;
    socket.connectToServer(next.socketPath());
    EXPECT_TRUE(socket.waitForConnected(5000)) << "the new copy does not listen";
}

// A copy that holds the lock but never answers is reported, not waited for without end.
TEST(SingleInstance, ALockHeldWithoutAnAnswerIsUnreachable)
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("Corbelan"));
    SingleInstance copy(data, root.path());
    ASSERT_TRUE(QDir().mkpath(data));
    const int held = ::open(QFile::encodeName(copy.lockFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(copy.claim(std::chrono::milliseconds(300)), SingleInstance::Outcome::Unreachable);
    ::close(held);
    EXPECT_EQ(copy.claim(std::chrono::milliseconds(300)), SingleInstance::Outcome::Running);
}

// Only a regular file is taken as the lock; anything else there leaves the copy unguarded, never
// waiting on it.
TEST(SingleInstance, AFifoAtTheLockIsNotOpenedAsALock)
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("Corbelan"));
    SingleInstance copy(data, root.path());
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_EQ(::mkfifo(QFile::encodeName(copy.lockFile()).constData(), 0600), 0);
    EXPECT_EQ(copy.claim(std::chrono::milliseconds(300)), SingleInstance::Outcome::Unguarded);
}

} // namespace
} // namespace corbelan
