#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <sys/types.h>

namespace corbelan {

// How a tool is launched: with exactly `environment` ("NAME=value" entries), standard input from
// /dev/null, standard output to `outputDescriptor` and standard error to `errorDescriptor` (the
// same descriptor merges the two), default signal handling and no other descriptor of ours.
struct SpawnRequest
{
    QString executable;
    QStringList arguments;
    QByteArrayList environment;
    int outputDescriptor = -1;
    int errorDescriptor = -1;
};

struct SpawnResult
{
    pid_t pid = -1;
    int error = 0; // errno of a failed launch

    [[nodiscard]] bool launched() const { return error == 0; }
};

[[nodiscard]] SpawnResult spawnChild(const SpawnRequest &request);

// A launched child as seen by the one thread that reaps it. Signals go through signal(), which
// holds the same mutex as the reaping, so no signal is ever sent to a process id that has been
// reaped and could belong to someone else by now.
class SpawnedChild final
{
public:
    explicit SpawnedChild(pid_t pid);

    // Runs on the waiter thread: waits for the exit without reaping, then reaps under the lock.
    void waitForExit();
    // True when the child has exited (and been reaped) within `limit`.
    bool waitReaped(std::chrono::steady_clock::duration limit);
    [[nodiscard]] bool isReaped();
    // Sends `number` unless the child was reaped already.
    void signal(int number);
    // The exit code, or the signal number for a child ended by a signal; 0 until reaped.
    [[nodiscard]] int status();
    // The errno of a failed wait; 0 when the exit status is known.
    [[nodiscard]] int waitError();

private:
    const pid_t m_pid;
    std::mutex m_mutex;
    std::condition_variable m_exited;
    bool m_reaped = false;
    int m_status = 0;
    int m_waitError = 0;
};

} // namespace corbelan
