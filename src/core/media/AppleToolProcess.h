#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

namespace corbelan {

// Runs one long Apple command-line tool (softwareupdate) under a watchdog: streams its merged
// output line by line, reports the elapsed time every tick, counts download and assembly steps
// and catalog entries as progress, and stops the tool when it shows no progress at first, stalls
// later or runs too long (SIGTERM, then SIGKILL after the grace time). All work happens on the
// runner's own worker thread with a monotonic clock; events reach the owner through its
// delivery. At most one tool runs per runner; the runner is reused for later runs.
class AppleToolProcess final
{
public:
    // All values in seconds.
    struct Timing
    {
        double initial = 300; // from the start to the first progress
        double stall = 600;   // between progress steps, once there was one
        double maximum = 10800;
        double tick = 1; // watchdog period; the first tick comes one period after the start
        // From SIGTERM to SIGKILL; also how long after the tool's exit its output may stay open.
        double grace = 2;

        [[nodiscard]] static Timing download() { return {300, 600, 10800, 1, 2}; }
        [[nodiscard]] static Timing list() { return {300, 600, 90, 1, 2}; }

        bool operator==(const Timing &) const = default;
    };

    struct Event
    {
        enum class Kind {
            Output,  // `text`: one complete non-empty line, or at the end the unterminated rest
            Tick,    // `seconds` since the start, `waiting`: 60 s or more since the last progress
            Exited,  // the tool ended on its own: `status` and the output's `text` tail
            Failed,  // the watchdog stopped it: `text` is one of the three stop sentences
            Stopped, // the owner cancelled
        };

        Kind kind = Kind::Output;
        QString text;
        qint64 seconds = 0;
        bool waiting = false;
        qint32 status = 0;

        [[nodiscard]] static Event output(QString line) { return {Kind::Output, std::move(line), 0, false, 0}; }
        [[nodiscard]] static Event tick(qint64 seconds, bool waiting) { return {Kind::Tick, {}, seconds, waiting, 0}; }
        [[nodiscard]] static Event exited(qint32 status, QString tail)
        {
            return {Kind::Exited, std::move(tail), 0, false, status};
        }
        [[nodiscard]] static Event failed(QString reason) { return {Kind::Failed, std::move(reason), 0, false, 0}; }
        [[nodiscard]] static Event stopped() { return {Kind::Stopped, {}, 0, false, 0}; }

        [[nodiscard]] bool isFinal() const { return kind != Kind::Output && kind != Kind::Tick; }

        bool operator==(const Event &) const = default;
    };

    using EventHandler = std::function<void(const Event &)>;
    // Runs a piece of work on the owner's thread, in the order given. Called from the worker.
    using Delivery = std::function<void(std::function<void()>)>;

    static constexpr qsizetype kTailCharacters = 16384;
    static constexpr qsizetype kPendingCharacters = 4096;
    static constexpr double kWaitingSeconds = 60;

    static inline const QString kTimeLimitSentence =
        QStringLiteral("Apple's installer operation exceeded its time limit. No installer was verified. Check "
                       "Applications before retrying.");
    static inline const QString kStallSentence =
        QStringLiteral("Apple's tool reported no new progress for ten minutes. The transfer or assembly may have "
                       "stalled. No installer was verified. Check Applications and your connection before retrying.");
    static inline const QString kNoProgressSentence = QStringLiteral(
        "Apple's tool reported no download progress within five minutes. It may be waiting for Apple's service, a "
        "connection, or host eligibility. No installer was verified. Check Again or use the official OCLP "
        "installer option.");

    // Queues each delivery onto `context`'s thread (the main thread for the program's owners).
    // `context` must outlive the runner.
    [[nodiscard]] static Delivery deliveryTo(QObject *context);

    AppleToolProcess(QString executable, Timing timing, Delivery delivery);
    // Drops the owner's handler; a tool still running is killed rather than left behind.
    ~AppleToolProcess();
    AppleToolProcess(const AppleToolProcess &) = delete;
    AppleToolProcess &operator=(const AppleToolProcess &) = delete;

    // Launches the tool with exactly LANG and LC_ALL en_US.UTF-8 and PATH
    // /usr/bin:/bin:/usr/sbin:/sbin, standard input from /dev/null and one pipe for standard
    // output and error. False, with no event, while a run is active or when the launch fails.
    // Blocks briefly; never call it from a delivered event when delivery runs on the worker.
    [[nodiscard]] bool start(const QStringList &arguments, EventHandler onEvent);
    // Ends the active run with Stopped. Without one, only marks a cancel that the next start clears.
    void cancel();
    // From a successful start until the run's final event has been emitted.
    [[nodiscard]] bool isRunning() const;

    [[nodiscard]] const QString &executable() const { return m_executable; }
    [[nodiscard]] const Timing &timing() const { return m_timing; }

private:
    class Core;

    QString m_executable;
    Timing m_timing;
    std::shared_ptr<Core> m_core;
};

} // namespace corbelan
