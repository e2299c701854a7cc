#pragma once

#include "core/WaitDeadline.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <csignal>
#include <functional>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corbelan {

// Runs `prepare` and then `work` in a forked child and answers what `work` said. `work` must
// answer within `limit` of starting, else the child is killed and the answer says so: the limit
// is what the test asserts, for work that once never returned. `prepare` may take up to the
// usual wait limit.
inline QString inChildWithin(const std::function<void()> &prepare, const std::function<QString()> &work,
                             std::chrono::milliseconds limit)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return QStringLiteral("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        prepare();
        (void)!::write(ends[1], "R", 1);
        const QByteArray said = work().toUtf8();
        (void)!::write(ends[1], said.constData(), size_t(said.size()));
        ::_exit(0);
    }
    ::close(ends[1]);
    pollfd wait{ends[0], POLLIN, 0};
    char ready = 0;
    const bool started =
        ::poll(&wait, 1, int(std::chrono::milliseconds(kWaitLimit).count())) == 1 && ::read(ends[0], &ready, 1) == 1;
    QByteArray said;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (started) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&wait, 1, int(left.count())) != 1)
            break;
        char buffer[1024];
        const ssize_t count = ::read(ends[0], buffer, sizeof buffer);
        if (count <= 0) {
            ended = true;
            break;
        }
        said.append(buffer, count);
    }
    ::close(ends[0]);
    if (!ended)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (!started)
        return QStringLiteral("the child never got ready");
    if (!ended)
        return QStringLiteral("no answer within %1 ms").arg(limit.count());
    return QString::fromUtf8(said);
}

} // namespace corbelan
