#include "health/PerformanceSessionStore.h"
#include "health/SessionJson.h"

#include "TestPaths.h"
#include "core/WaitDeadline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace corbelan;

namespace {

// Starts the writer on `folder`; returns its pid and the read end of its progress pipe.
std::pair<pid_t, int> startWriter(const QString &folder, unsigned seed)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray seedText = QByteArray::number(seed);
    const QByteArray writer = QFile::encodeName(TestPaths::sessionStoreWriter());
    char *const arguments[] = {const_cast<char *>(writer.constData()), const_cast<char *>(path.constData()),
                               const_cast<char *>(seedText.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, writer.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return {-1, -1};
    }
    return {pid, pipeEnds[0]};
}

// Every listed session loads, and every file the store names decodes: none is torn.
void expectIntact(const PerformanceSessionStore &store, int run)
{
    const QDir folder(store.directory());
    EXPECT_TRUE(folder.entryList({QStringLiteral("*.unreadable-*")}).isEmpty()) << "run " << run;
    if (QFile index(store.indexFile()); index.open(QIODevice::ReadOnly)) {
        EXPECT_NO_THROW((void)decodeSessionIndex(index.readAll())) << "run " << run;
    }
    if (QFile checkpoint(store.checkpointFile()); checkpoint.open(QIODevice::ReadOnly)) {
        EXPECT_NO_THROW((void)decodeSession(checkpoint.readAll())) << "run " << run;
    }
    for (const PerformanceSessionSummary &summary : store.list())
        EXPECT_NO_THROW((void)store.load(summary.id)) << "run " << run;
    for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (name == QLatin1String("Sessions.json"))
            continue;
        EXPECT_NO_THROW((void)decodeSession(bytes)) << "run " << run << " " << name.toStdString();
    }
}

// The writer is killed at seeded places: after a chosen number of finished steps, plus a chosen
// amount of busy work, so the kill lands anywhere inside the step that follows.
TEST(SessionStoreKill, KillingAWriterNeverTearsAFile)
{
    // A kill, unlike a power cut, keeps everything that reached the page cache, so memory-backed
    // storage tests the same thing without waiting for each write's disk sync.
    const QString memoryBacked = QStringLiteral("/dev/shm");
    QTemporaryDir home((QFileInfo(memoryBacked).isWritable() ? memoryBacked : QDir::tempPath())
                       + QStringLiteral("/tessary-sessions-XXXXXX"));
    ASSERT_TRUE(home.isValid());
    const PerformanceSessionStore store(home.filePath(QStringLiteral("Sessions")));
    std::mt19937 random(37);
    constexpr int kRuns = 200;
    for (int run = 0; run < kRuns; ++run) {
        const auto [pid, progress] = startWriter(store.directory(), static_cast<unsigned>(run));
        ASSERT_GT(pid, 0) << "the writer could not be started";
        const unsigned steps = random() % 12;
        char byte = 0;
        bool stalled = false;
        for (unsigned step = 0; step < steps; ++step) {
            // A writer that neither reports a step nor ends within the limit has hung.
            pollfd ready{progress, POLLIN, 0};
            if (::poll(&ready, 1, int(std::chrono::milliseconds(kWaitLimit).count())) != 1) {
                stalled = true;
                break;
            }
            if (::read(progress, &byte, 1) != 1)
                break;
        }
        if (stalled) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            ::close(progress);
            FAIL() << "the writer reported no step for " << kWaitLimit.count() << " s in run " << run;
        }
        volatile unsigned spin = 0;
        for (unsigned index = random() % 200'000; index > 0; --index)
            spin = spin + 1;
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(progress);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself in run " << run;
        expectIntact(store, run);
        if (run % 25 == 24) {
            (void)store.recoverInterrupted();
            expectIntact(store, run);
        }
    }
    EXPECT_LE(store.list().size(), PerformanceSessionStore::maximumSessions);
}

} // namespace
