/*
 * Runs one command-line tool at a time and reports its output, timing and end as events. A worker
 * thread owns the state of the run; calls from the owner, chunks from a reader thread, the exit
 * seen by a waiter thread and timer ticks reach it as queued jobs. Output is cut into lines that
 * feed a progress watch, which stops a tool that stalls or runs too long. finish closes the run
 * with a final event once the exit status is known and the output has ended or a grace period has
 * passed.
 */
#include "media/AppleToolProcess.h"

#include "foundation/SerialQueue.h"
#include "media/AppleInstallerDownloadStatus.h"
#include "process/CancellablePipeReader.h"
#include "process/SpawnedChild.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace corbelan {
namespace {

using Clock = std::chrono::steady_clock;

// Chunks read but not yet handled by the worker; beyond this the reader waits, so a tool that
// writes faster than the worker keeps up is held back by its own pipe, not buffered in memory.
constexpr int kMaximumQueuedChunks = 64;

// Takes fractional seconds: 0.5 moves the time point on by 500 ms.
Clock::time_point after(Clock::time_point start, double seconds)
{
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Plain descriptors without a destructor: whoever opens the pipe must close both ends or hand them
// on. O_CLOEXEC keeps them out of other programs started meanwhile, where an inherited write end
// would hold back end of file.
struct Pipe
{
    int readEnd = -1;
    int writeEnd = -1;

    bool open()
    {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        readEnd = ends[0];
        writeEnd = ends[1];
        return true;
    }
};

// "downloading:42", "processing:-1": the phase and percent a line moves a fresh status to.
QString progressMarker(const QString &line, bool &isStep)
{
    // A new status for each line makes the marker depend on that line alone, so equal lines give
    // equal markers. A percent that is absent becomes -1.
    AppleInstallerDownloadStatus status;
    status.receive(line);
    using Phase = AppleInstallerDownloadStatus::Phase;
    isStep = status.phase == Phase::Downloading || status.phase == Phase::Processing;
    return appleInstallerPhaseTable().toRaw(status.phase) + QLatin1Char(':')
           + QString::number(status.percent.value_or(-1));
}

} // namespace

// The worker thread with its queue of work, and the state of the current run. Every field of
// the run is touched only on the worker thread; the queue itself is guarded by m_mutex.
class AppleToolProcess::Core final : public std::enable_shared_from_this<Core>
{
public:
    Core(QString executable, Timing timing, Delivery delivery)
        : m_executable(std::move(executable))
        , m_timing(timing)
        , m_delivery(std::move(delivery))
        , m_thread([this] { loop(); })
    {
    }

    // After shutdown the thread is already joined and neither branch runs. The ids are compared
    // because a thread cannot join itself.
    ~Core()
    {
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
        else if (m_thread.joinable())
            m_thread.detach();
    }

    Core(const Core &) = delete;
    Core &operator=(const Core &) = delete;

    // Called by the owner's destructor: stops the worker, then kills a tool still running.
    void shutdown()
    {
        {
            // Set under the lock, so the worker cannot miss it between testing the flag and going
            // to sleep. Jobs still queued are dropped, not run.
            const std::lock_guard lock(m_mutex);
            m_shuttingDown = true;
            m_work.clear();
            m_timed.clear();
        }
        m_wake.notify_all();
        // A reader thread held back by a full queue sleeps on this condition while holding a
        // reference to the core; without the wake-up it would stay there.
        m_space.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        // The worker has ended: this thread is now the only one touching the run.
        m_callback = nullptr;
        // No final event is sent on this path: the callback is already cleared, and the tool is
        // killed without a grace period.
        if (m_reader)
            m_reader->stop();
        if (m_process)
            m_process->signal(SIGKILL);
        m_reader.reset();
        m_process.reset();
    }

    // Runs work on the worker and blocks until its result is there, behind jobs queued earlier.
    // From the worker itself it would wait for its own thread, hence the assertion.
    template <typename Work> auto sync(Work work) -> decltype(work())
    {
        Q_ASSERT(std::this_thread::get_id() != m_thread.get_id());
        return runAndWait([this](std::function<void()> job) { async(std::move(job)); }, std::move(work));
    }

    bool start(const QStringList &arguments, EventHandler onEvent);
    void cancel()
    {
        async([this] {
            // Set even when the run is already stopping for another reason: stop then returns
            // early, but finish reports a cancel. A cancel with no run has no lasting effect,
            // since start clears the flag.
            m_cancelled = true;
            stop(QStringLiteral("cancelled"));
        });
    }
    // Worker thread only. Stays true after the tool has exited, until finish has closed the run.
    [[nodiscard]] bool isRunning() const { return m_process != nullptr; }

private:
    void async(std::function<void()> work)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_shuttingDown)
                return;
            m_work.push_back(std::move(work));
        }
        m_wake.notify_one();
    }

    // A multimap lets two jobs share a deadline. The worker is woken because the new deadline may
    // be earlier than the one it sleeps towards.
    void asyncAt(Clock::time_point when, std::function<void()> work)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_shuttingDown)
                return;
            m_timed.emplace(when, std::move(work));
        }
        m_wake.notify_one();
    }

    // Queued work goes before timers that are due, so output already waiting counts as activity
    // before a tick judges the run idle.
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_shuttingDown)
                return;
            std::function<void()> work;
            if (!m_work.empty()) {
                work = std::move(m_work.front());
                m_work.pop_front();
            } else if (!m_timed.empty() && m_timed.begin()->first <= Clock::now()) {
                work = std::move(m_timed.begin()->second);
                m_timed.erase(m_timed.begin());
            } else if (!m_timed.empty()) {
                // A copy: the wait reads its deadline again after waking, when the entry may be gone.
                const Clock::time_point deadline = m_timed.begin()->first;
                m_wake.wait_until(lock, deadline);
                continue;
            } else {
                m_wake.wait(lock);
                continue;
            }
            // Jobs run unlocked because they call async and asyncAt, which take this same
            // non-recursive mutex.
            lock.unlock();
            work();
            // Destroys what the job captured while the lock is still free.
            work = nullptr;
            lock.lock();
        }
    }

    // Called on the reader's thread for each chunk; waits while the worker is behind.
    void postChunk(const std::shared_ptr<SpawnedChild> &child, const QByteArray &chunk)
    {
        {
            std::unique_lock lock(m_mutex);
            m_space.wait(lock, [this] { return m_shuttingDown || m_queuedChunks < kMaximumQueuedChunks; });
            if (m_shuttingDown)
                return;
            ++m_queuedChunks;
            m_work.push_back([this, child, chunk] {
                {
                    const std::lock_guard inner(m_mutex);
                    // Counted down even for a chunk of a run that has ended, whose text is then
                    // ignored; otherwise the reader would run out of slots.
                    --m_queuedChunks;
                }
                m_space.notify_one();
                if (m_process == child)
                    receive(QString::fromUtf8(chunk));
            });
        }
        m_wake.notify_one();
    }

    void startReader(const std::shared_ptr<SpawnedChild> &child);
    void startWaiter(const std::shared_ptr<SpawnedChild> &child);
    void scheduleTick(quint64 generation, Clock::time_point deadline);

    void receive(const QString &text);
    void emitEvent(Event event);
    void tick();
    void stop(const QString &reason);
    void exited(const std::shared_ptr<SpawnedChild> &child, int status);
    void streamEnded(const std::shared_ptr<SpawnedChild> &child);
    void finish();

    const QString m_executable;
    const Timing m_timing;
    const Delivery m_delivery;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_space;
    std::deque<std::function<void()>> m_work;
    std::multimap<Clock::time_point, std::function<void()>> m_timed;
    // Counts only chunks waiting in m_work, not other jobs. Guarded by m_mutex, unlike the fields
    // of the run below.
    int m_queuedChunks = 0;
    bool m_shuttingDown = false;

    // The run, worker thread only.
    std::shared_ptr<SpawnedChild> m_process;
    std::shared_ptr<CancellablePipeReader> m_reader;
    quint64 m_timerGeneration = 0; // a tick of an older generation is a cancelled timer
    EventHandler m_callback;
    // The end of the raw output, at most kTailCharacters long, handed over with the exit event.
    QString m_tail;
    // The last line so far, still without its line break.
    QString m_pending;
    Clock::time_point m_began = Clock::now();
    Clock::time_point m_activity{};
    // Whether progress has been seen in this run; it selects the stall limit over the initial one
    // in tick.
    bool m_meaningful = false;
    QString m_lastMarker;
    std::optional<int> m_status;
    bool m_eof = false;
    // The reason given first; later calls of stop do not replace it.
    std::optional<QString> m_stopping;
    bool m_cancelled = false;

    std::thread m_thread; // last: starts once everything above exists
};

// Returns false, without ever calling onEvent, when a run is active or the pipe or the child could
// not be created.
bool AppleToolProcess::Core::start(const QStringList &arguments, EventHandler onEvent)
{
    if (m_process)
        return false;
    Pipe stream;
    if (!stream.open())
        return false;
    const SpawnResult spawned =
        spawnChild({m_executable,
                    arguments,
                    {QByteArrayLiteral("LANG=en_US.UTF-8"), QByteArrayLiteral("LC_ALL=en_US.UTF-8"),
                     QByteArrayLiteral("PATH=/usr/bin:/bin:/usr/sbin:/sbin")},
                    stream.writeEnd,
                    stream.writeEnd});
    ::close(stream.writeEnd);
    // The parent's write end is closed before this test on either outcome, since an open copy
    // would keep the reader from seeing end of file. After a failed launch no reader owns the read
    // end, so it is closed here too.
    if (!spawned.launched()) {
        ::close(stream.readEnd);
        return false;
    }

    // This pointer also identifies the run: late jobs compare their captured child with m_process,
    // and holding it keeps the address from being reused. m_queuedChunks is not reset below,
    // because chunks of an earlier run may still be queued.
    m_process = std::make_shared<SpawnedChild>(spawned.pid);
    m_reader = std::make_shared<CancellablePipeReader>(stream.readEnd);
    m_callback = std::move(onEvent);
    m_tail.clear();
    m_pending.clear();
    m_lastMarker.clear();
    m_status.reset();
    m_eof = false;
    m_stopping.reset();
    m_cancelled = false;
    m_meaningful = false;
    m_began = Clock::now();
    m_activity = m_began;

    startWaiter(m_process);
    startReader(m_process);
    scheduleTick(++m_timerGeneration, after(m_began, m_timing.tick));
    return true;
}

// Detached threads hold the core weakly: a discarded runner is not kept alive by them, and what
// they post after it is gone is dropped.
void AppleToolProcess::Core::startWaiter(const std::shared_ptr<SpawnedChild> &child)
{
    std::thread([weak = weak_from_this(), child] {
        child->waitForExit();
        // The job captures a bare pointer because it sits in the core's own queue; a shared one
        // would make the core keep itself alive.
        if (const auto core = weak.lock())
            // A status lost to a failed wait is not a success.
            core->async(
                [self = core.get(), child] { self->exited(child, child->waitError() != 0 ? -1 : child->status()); });
    }).detach();
}

void AppleToolProcess::Core::startReader(const std::shared_ptr<SpawnedChild> &child)
{
    // The thread shares ownership of the reader, as finish resets m_reader while read may still be
    // running. The end is posted by the same thread after its last chunk, so it is queued behind
    // all the output.
    std::thread([weak = weak_from_this(), reader = m_reader, child] {
        reader->read([&weak, &child](const QByteArray &chunk) {
            if (const auto core = weak.lock())
                core->postChunk(child, chunk);
        });
        if (const auto core = weak.lock())
            core->async([self = core.get(), child] { self->streamEnded(child); });
    }).detach();
}

void AppleToolProcess::Core::scheduleTick(quint64 generation, Clock::time_point deadline)
{
    asyncAt(deadline, [this, generation, deadline] {
        if (generation != m_timerGeneration)
            return;
        tick();
        if (generation != m_timerGeneration)
            return;
        // A tick that ran late does not fire the missed periods in a burst.
        Clock::time_point next = after(deadline, m_timing.tick);
        const auto now = Clock::now();
        // With a tick of 1 s, a deadline at 10 s and the job done at 12.3 s, next goes 11, 12, 13:
        // missed ticks are skipped and the rhythm is kept. The period must be above zero for this
        // loop to end.
        while (next <= now)
            next = after(next, m_timing.tick);
        scheduleTick(generation, next);
    });
}

void AppleToolProcess::Core::receive(const QString &text)
{
    m_tail += text;
    if (m_tail.size() > kTailCharacters)
        m_tail = m_tail.right(kTailCharacters);

    QString unified = m_pending + text;
    // Progress rewritten in place with carriage returns is thus read as separate lines. With
    // "Down" pending, the text "load 1\rload 2\nx" gives "Download 1" and "load 2" and leaves "x"
    // pending. A "\r\n" pair yields an empty piece, which is skipped below.
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList pieces = unified.split(QLatin1Char('\n'));
    // split returns at least one piece, so there is a last one to take. Text without line breaks
    // keeps only its end, which bounds the memory used.
    m_pending = pieces.takeLast().right(kPendingCharacters);

    for (const QString &line : std::as_const(pieces)) {
        if (line.isEmpty())
            continue;
        bool isStep = false;
        const QString marker = progressMarker(line, isStep);
        // A repeated marker is no activity: a tool printing the same percent over and over still
        // runs into the stall limit.
        if (isStep && marker != m_lastMarker) {
            m_meaningful = true;
            m_activity = Clock::now();
            m_lastMarker = marker;
        }
        // Every catalog entry is progress, even one seen before.
        if (line.contains(QLatin1String("title:"), Qt::CaseInsensitive)) {
            m_meaningful = true;
            m_activity = Clock::now();
        }
        emitEvent(Event::output(line));
    }
}

void AppleToolProcess::Core::emitEvent(Event event)
{
    // The callback is copied because the delivery may run it after finish has cleared m_callback
    // or another run has set its own.
    m_delivery([callback = m_callback, event = std::move(event)] {
        if (callback)
            callback(event);
    });
}

void AppleToolProcess::Core::tick()
{
    if (!m_process || m_status || m_stopping)
        return;
    const auto now = Clock::now();
    const double elapsed = secondsBetween(m_began, now);
    const double idle = secondsBetween(m_activity, now);
    emitEvent(Event::tick(static_cast<qint64>(elapsed), idle >= kWaitingSeconds));
    // The overall limit is tested first; before any progress only the initial limit applies
    // besides it, afterwards only the stall limit. With a stall limit of 120 s and the last
    // progress at 30 s, the first tick at or after 150 s stops the tool.
    if (elapsed >= m_timing.maximum)
        stop(kTimeLimitSentence);
    else if (m_meaningful && idle >= m_timing.stall)
        stop(kStallSentence);
    else if (!m_meaningful && elapsed >= m_timing.initial)
        stop(kNoProgressSentence);
}

void AppleToolProcess::Core::stop(const QString &reason)
{
    if (!m_process || m_stopping)
        return;
    m_stopping = reason;
    // signal() does nothing once the child is reaped, so an exited tool's id is never reused.
    m_process->signal(SIGTERM);
    // Escalates to SIGKILL after the grace period, but only if this same run is still open.
    asyncAt(after(Clock::now(), m_timing.grace), [this, child = m_process] {
        if (m_process == child)
            child->signal(SIGKILL);
    });
}

void AppleToolProcess::Core::exited(const std::shared_ptr<SpawnedChild> &child, int status)
{
    if (m_process != child)
        return;
    m_status = status;
    if (m_eof)
        finish();
    // finish has cleared m_process if the output had already ended; then no grace timer is needed.
    if (m_process != child)
        return;
    // A grandchild may hold the pipe open; the run ends without waiting for it.
    asyncAt(after(Clock::now(), m_timing.grace), [this, child] {
        if (m_process == child)
            finish();
    });
}

// Exit and end of output may come in either order; whichever is second closes the run.
void AppleToolProcess::Core::streamEnded(const std::shared_ptr<SpawnedChild> &child)
{
    if (m_process != child)
        return;
    m_eof = true;
    if (m_status)
        finish();
}

void AppleToolProcess::Core::finish()
{
    if (!m_status)
        return;
    // A last line without a line break is still reported, though it is not examined for progress.
    if (!m_pending.isEmpty()) {
        emitEvent(Event::output(m_pending));
        m_pending.clear();
    }
    // A cancel outranks a stop reason, and either one outranks the exit status, which is then not
    // reported. A run stopped at its time limit and cancelled during the grace period ends as
    // stopped.
    Event final = m_cancelled  ? Event::stopped()
                  : m_stopping ? Event::failed(*m_stopping)
                               : Event::exited(*m_status, m_tail);
    // Retires the tick still waiting in m_timed, which carries the older number.
    ++m_timerGeneration;
    if (m_reader)
        m_reader->stop();
    m_reader.reset();
    // Cleared before the final event goes out, so a handler told of the end through a queued
    // delivery finds no run active and can start the next one.
    m_process.reset();
    emitEvent(std::move(final));
    m_callback = nullptr;
}

// Events run on the thread of context, in order, through its event loop. The pointer is not owned,
// so context must stay alive while the worker can still emit.
AppleToolProcess::Delivery AppleToolProcess::deliveryTo(QObject *context)
{
    return [context](std::function<void()> work) {
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
    };
}

AppleToolProcess::AppleToolProcess(QString executable, Timing timing, Delivery delivery)
    : m_executable(std::move(executable))
    , m_timing(timing)
    , m_core(std::make_shared<Core>(m_executable, m_timing, std::move(delivery)))
{
}

// Blocks until the worker has finished its current job. Events already handed to the delivery may
// still arrive afterwards.
AppleToolProcess::~AppleToolProcess()
{
    m_core->shutdown();
}

bool AppleToolProcess::start(const QStringList &arguments, EventHandler onEvent)
{
    // The captures by reference hold because sync does not return before the job has run.
    return m_core->sync([this, &arguments, &onEvent] { return m_core->start(arguments, std::move(onEvent)); });
}

// Returns at once; the tool may run on until it obeys SIGTERM or is killed, and the end is
// reported as an event.
void AppleToolProcess::cancel()
{
    m_core->cancel();
}

bool AppleToolProcess::isRunning() const
{
    return m_core->sync([this] { return m_core->isRunning(); });
}

} // namespace corbelan
