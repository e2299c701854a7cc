#include "ProcessToolRunner.h"

#include "CancellablePipeReader.h"
#include "CommandCapture.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corbelan {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr auto kSignalGrace = std::chrono::seconds(2);
constexpr auto kReaderGrace = std::chrono::seconds(2);
constexpr auto kReaderStopGrace = std::chrono::milliseconds(500);

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The child's life as seen by the one thread that reaps it. Signals go through signal(), which
// holds the same mutex as the reaping, so no signal is ever sent to a process id that has been
// reaped and could belong to someone else by now.
class ChildProcess final
{
public:
    explicit ChildProcess(pid_t pid)
        : m_pid(pid)
    {
    }

    // Runs on the waiter thread: waits for the exit without reaping, then reaps under the lock.
    // A wait that fails (the child was reaped elsewhere, for instance because child-exit signals
    // were ignored when it ended) leaves the exit status unknown, never a success.
    void waitForExit()
    {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
        int rawStatus = 0;
        {
            const std::lock_guard lock(m_mutex);
            pid_t waited = -1;
            while ((waited = ::waitpid(m_pid, &rawStatus, 0)) < 0 && errno == EINTR) {}
            if (waited == m_pid) {
                m_status = WIFEXITED(rawStatus)     ? WEXITSTATUS(rawStatus)
                           : WIFSIGNALED(rawStatus) ? WTERMSIG(rawStatus)
                                                    : rawStatus;
            } else {
                m_waitError = errno;
            }
            m_reaped = true;
        }
        m_exited.notify_all();
    }

    // True when the child has exited (and been reaped) within `limit`.
    bool waitReaped(Clock::duration limit)
    {
        std::unique_lock lock(m_mutex);
        return m_exited.wait_for(lock, limit, [this] { return m_reaped; });
    }

    bool isReaped()
    {
        const std::lock_guard lock(m_mutex);
        return m_reaped;
    }

    void signal(int number)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_reaped)
            ::kill(m_pid, number);
    }

    int status()
    {
        const std::lock_guard lock(m_mutex);
        return m_status;
    }

    // The errno of a failed wait; 0 when the exit status is known.
    int waitError()
    {
        const std::lock_guard lock(m_mutex);
        return m_waitError;
    }

private:
    const pid_t m_pid;
    std::mutex m_mutex;
    std::condition_variable m_exited;
    bool m_reaped = false;
    int m_status = 0;
    int m_waitError = 0;
};

// With SIGCHLD ignored (SIG_IGN, or SA_NOCLDWAIT), which a launching program may hand down to
// us, the kernel reaps children itself and no exit status can ever be collected. Only that is
// undone; a handler someone installed stays.
void restoreChildExitStatuses()
{
    struct sigaction current
    {
    };
    if (::sigaction(SIGCHLD, nullptr, &current) != 0)
        return;
    if (current.sa_handler == SIG_IGN) {
        struct sigaction standard
        {
        };
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        ::sigaction(SIGCHLD, &standard, nullptr);
    } else if ((current.sa_flags & SA_NOCLDWAIT) != 0) {
        current.sa_flags &= ~SA_NOCLDWAIT;
        ::sigaction(SIGCHLD, &current, nullptr);
    }
}

// Counts the readers still running, like a completion group.
class ReaderGroup final
{
public:
    explicit ReaderGroup(int count)
        : m_running(count)
    {
    }

    void leave()
    {
        {
            const std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_done.notify_all();
    }

    bool wait(Clock::duration limit)
    {
        std::unique_lock lock(m_mutex);
        return m_done.wait_for(lock, limit, [this] { return m_running == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_running;
};

struct Stream
{
    std::shared_ptr<CancellablePipeReader> reader;
    std::shared_ptr<CommandCapture> capture = std::make_shared<CommandCapture>();
};

class PipePair final
{
public:
    PipePair() = default;
    ~PipePair() { closeAll(); }
    PipePair(const PipePair &) = delete;
    PipePair &operator=(const PipePair &) = delete;

    bool open() { return ::pipe2(m_ends, O_CLOEXEC) == 0; }
    int readEnd() const { return m_ends[0]; }
    int writeEnd() const { return m_ends[1]; }
    int releaseReadEnd() { return std::exchange(m_ends[0], -1); }
    void closeWriteEnd() { closeEnd(1); }

private:
    void closeEnd(int index)
    {
        if (m_ends[index] >= 0)
            ::close(std::exchange(m_ends[index], -1));
    }
    void closeAll()
    {
        closeEnd(0);
        closeEnd(1);
    }

    int m_ends[2] = {-1, -1};
};

struct SpawnResult
{
    pid_t pid = -1;
    int error = 0; // errno of a failed launch
};

SpawnResult spawnChild(const QString &executable, const QStringList &arguments, const PipePair &out,
                       const PipePair &err)
{
    const QByteArray path = executable.toLocal8Bit();
    std::vector<QByteArray> argumentBytes;
    argumentBytes.reserve(static_cast<size_t>(arguments.size()) + 1);
    argumentBytes.push_back(path);
    for (const QString &argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    char lang[] = "LANG=en_US.UTF-8";
    char pathVariable[] = "PATH=/usr/bin:/bin:/usr/sbin:/sbin";
    char *environment[] = {lang, pathVariable, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.writeEnd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.writeEnd(), STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing else of ours leaks into the tool, whatever flags other code opened files with.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

    // The tool starts with default signal handling and nothing blocked, whatever this process set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environment);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return {-1, result};
    return {pid, 0};
}

void startReader(const Stream &stream, const std::shared_ptr<ReaderGroup> &group)
{
    // Detached: the thread owns shared references to everything it touches, so the run may
    // return while a stopped reader finishes its last poll.
    std::thread([reader = stream.reader, capture = stream.capture, group] {
        reader->read([&capture](const QByteArray &chunk) { capture->append(chunk); });
        group->leave();
    }).detach();
}

} // namespace

ProcessToolRunner::ProcessToolRunner(CancelQuery isCancelled)
    : m_isCancelled(std::move(isCancelled))
{
}

bool ProcessToolRunner::cancelled() const
{
    return m_isCancelled && m_isCancelled();
}

CommandResult ProcessToolRunner::run(const QString &executable, const QStringList &arguments, double timeout) const
{
    if (cancelled())
        return {CommandResult::kCancelled, {}, QStringLiteral("Cancelled")};

    restoreChildExitStatuses();
    PipePair outPipe;
    PipePair errPipe;
    if (!outPipe.open() || !errPipe.open())
        return {CommandResult::kLaunchFailed, {}, systemErrorText(errno)};

    const auto spawned = spawnChild(executable, arguments, outPipe, errPipe);
    if (spawned.error != 0)
        return {CommandResult::kLaunchFailed, {}, systemErrorText(spawned.error)};
    outPipe.closeWriteEnd();
    errPipe.closeWriteEnd();

    const auto child = std::make_shared<ChildProcess>(spawned.pid);
    Stream out{std::make_shared<CancellablePipeReader>(outPipe.releaseReadEnd())};
    Stream err{std::make_shared<CancellablePipeReader>(errPipe.releaseReadEnd())};
    const auto group = std::make_shared<ReaderGroup>(2);
    startReader(out, group);
    startReader(err, group);
    std::thread([child] { child->waitForExit(); }).detach();

    const double limit = std::isnan(timeout) || timeout < 0 ? 0.0 : std::min(timeout, 1.0e9);
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(limit));

    bool isCancelledRun = false;
    bool timedOut = false;
    for (;;) {
        if (cancelled() || Clock::now() >= deadline) {
            isCancelledRun = cancelled();
            timedOut = !isCancelledRun;
            child->signal(SIGTERM);
            if (!child->waitReaped(kSignalGrace)) {
                child->signal(SIGKILL);
                child->waitReaped(kSignalGrace);
            }
            break;
        }
        if (child->waitReaped(kPollInterval)) {
            isCancelledRun = cancelled();
            break;
        }
    }

    const bool readersFinished = group->wait(kReaderGrace);
    out.reader->stop();
    err.reader->stop();
    group->wait(kReaderStopGrace);

    CommandResult result;
    result.output = out.capture->data();
    if (isCancelledRun) {
        result.status = CommandResult::kCancelled;
        result.error = QStringLiteral("Cancelled");
    } else if (timedOut) {
        result.status = CommandResult::kTimedOut;
        result.error = QStringLiteral("Timed out");
    } else if (const int waitError = child->waitError(); waitError != 0) {
        result.status = CommandResult::kExitUnknown;
        result.error = QStringLiteral("The tool’s exit status could not be read: %1").arg(systemErrorText(waitError));
    } else if (readersFinished) {
        result.status = child->status();
        result.error = QString::fromUtf8(err.capture->data());
    } else {
        result.status = CommandResult::kStreamLeftOpen;
        result.error = QStringLiteral("Tool exited without closing its output stream");
    }
    return result;
}

} // namespace corbelan
