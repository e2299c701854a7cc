/*
 * Launches a tool with a pipe on each output stream and waits for its exit, the time limit or a
 * cancel request. Two detached threads drain the pipes and a third reaps the child, while the
 * calling thread polls. After the loop the readers get a bounded time to reach end of file before
 * they are stopped, so a descendant still holding a pipe cannot keep run() waiting. Once the child
 * is launched, the captured output is returned however the run ended, and the status tells which
 * ending it was.
 */
#include "ProcessToolRunner.h"

#include "CancellablePipeReader.h"
#include "CommandCapture.h"
#include "SpawnedChild.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace corbelan {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// These waits make up the longest overrun past the limit: 0.05 + 2 + 2 + 2 + 0.5 = 6.55 s, with
// kSignalGrace counted once after SIGTERM and once after SIGKILL.
constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr auto kSignalGrace = std::chrono::seconds(2);
constexpr auto kReaderGrace = std::chrono::seconds(2);
constexpr auto kReaderStopGrace = std::chrono::milliseconds(500);

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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

    // False when a reader is still running after `limit`. The predicate also covers a last leave()
    // that came before the wait began.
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
    // The caller now owns the descriptor; the -1 left behind keeps the destructor from closing it
    // a second time.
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

SpawnResult spawnTool(const QString &executable, const QStringList &arguments, const PipePair &out, const PipePair &err)
{
    return spawnChild({executable,
                       arguments,
                       {QByteArrayLiteral("LANG=en_US.UTF-8"), QByteArrayLiteral("PATH=/usr/bin:/bin:/usr/sbin:/sbin")},
                       out.writeEnd(),
                       err.writeEnd()});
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

    PipePair outPipe;
    PipePair errPipe;
    if (!outPipe.open() || !errPipe.open())
        return {CommandResult::kLaunchFailed, {}, systemErrorText(errno)};

    const auto spawned = spawnTool(executable, arguments, outPipe, errPipe);
    if (spawned.error != 0)
        return {CommandResult::kLaunchFailed, {}, systemErrorText(spawned.error)};
    // The parent's copies must go, or the readers would never see end of file even after the child
    // has exited.
    outPipe.closeWriteEnd();
    errPipe.closeWriteEnd();

    const auto child = std::make_shared<SpawnedChild>(spawned.pid);
    Stream out{std::make_shared<CancellablePipeReader>(outPipe.releaseReadEnd())};
    Stream err{std::make_shared<CancellablePipeReader>(errPipe.releaseReadEnd())};
    const auto group = std::make_shared<ReaderGroup>(2);
    startReader(out, group);
    startReader(err, group);
    std::thread([child] { child->waitForExit(); }).detach();

    // NaN and negative limits become 0, so the first pass of the loop already stops the child. The
    // cap keeps the conversion from overflowing: 1e9 s is 1e18 ns, within a signed 64-bit count.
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
        // This wait is also the pause between polls, and it ends early when the child is reaped. A
        // cancel request seen at that moment still wins over the tool's own status.
        if (child->waitReaped(kPollInterval)) {
            isCancelledRun = cancelled();
            break;
        }
    }

    const bool readersFinished = group->wait(kReaderGrace);
    out.reader->stop();
    err.reader->stop();
    // Stopped readers get a moment to leave, so that their last chunks are in the captures before
    // these are read.
    group->wait(kReaderStopGrace);

    CommandResult result;
    result.output = out.capture->data();
    // Cancel and timeout come before the child's own status, which would mislead here: 15 after
    // SIGTERM, or 0, a seeming success, if the child is still not reaped.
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
