#include "SpawnedChild.h"

#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corbelan {

namespace {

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

} // namespace

SpawnResult spawnChild(const SpawnRequest &request)
{
    restoreChildExitStatuses();
    const QByteArray path = request.executable.toLocal8Bit();
    std::vector<QByteArray> argumentBytes;
    argumentBytes.reserve(static_cast<size_t>(request.arguments.size()) + 1);
    argumentBytes.push_back(path);
    for (const QString &argument : request.arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    QByteArrayList environmentBytes = request.environment;
    std::vector<char *> environment;
    for (QByteArray &entry : environmentBytes)
        environment.push_back(entry.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, request.outputDescriptor, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, request.errorDescriptor, STDERR_FILENO);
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
    const int result = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return {-1, result};
    return {pid, 0};
}

SpawnedChild::SpawnedChild(pid_t pid)
    : m_pid(pid)
{
}

void SpawnedChild::waitForExit()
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
            // Reaped elsewhere (child-exit signals were ignored when it ended): the status is
            // unknown, never a success.
            m_waitError = errno;
        }
        m_reaped = true;
    }
    m_exited.notify_all();
}

int SpawnedChild::waitError()
{
    const std::lock_guard lock(m_mutex);
    return m_waitError;
}

bool SpawnedChild::waitReaped(std::chrono::steady_clock::duration limit)
{
    std::unique_lock lock(m_mutex);
    return m_exited.wait_for(lock, limit, [this] { return m_reaped; });
}

bool SpawnedChild::isReaped()
{
    const std::lock_guard lock(m_mutex);
    return m_reaped;
}

void SpawnedChild::signal(int number)
{
    const std::lock_guard lock(m_mutex);
    if (!m_reaped)
        ::kill(m_pid, number);
}

int SpawnedChild::status()
{
    const std::lock_guard lock(m_mutex);
    return m_status;
}

} // namespace corbelan
