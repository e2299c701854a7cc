#pragma once

#include "models/PreflightModel.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>

namespace corbelan {

// What the quit rules ask of the long operations they may have to end. Each query answers for
// the operation now; the defaults say that nothing runs, which holds until an operation exists.
struct QuitOperations
{
    // Notes a running performance recording as ended by quitting and stops it.
    std::function<void()> finishBeforeQuit = [] {};
    std::function<bool()> installerUSBRunning = [] { return false; };
    // Asks whether to stop a running installer-USB creation; true only for "Stop and Quit".
    std::function<bool()> confirmStopInstallerUSB = [] { return false; };
    // Stops the creation and waits for it to finish, at most `limit`.
    std::function<void(std::chrono::seconds limit)> stopInstallerUSBBeforeQuit = [](std::chrono::seconds) {};
    // Other work a quit would cut short: a kit being copied or saved, a patcher download, the
    // installer USB being verified or given its kit.
    std::function<PreflightModel::QuitSensitiveWork()> sensitiveWork = [] {
        return PreflightModel::QuitSensitiveWork::None;
    };
    // Asks whether to stop that work and quit; true only for "Stop and Quit".
    std::function<bool(PreflightModel::QuitSensitiveWork work)> confirmStopWork =
        [](PreflightModel::QuitSensitiveWork) { return false; };
    // Asks the work to stop; the quit then waits for it, at most the stop limit.
    std::function<void()> stopWork = [] {};
    std::function<bool()> fetchingAppleInstaller = [] { return false; };
    std::function<void()> cancelAppleInstallerFetch = [] {};
};

// Decides whether and when the application may quit. The toolkit cannot cancel a quit once it
// is under way, so every quit request (the Quit command, closing the main window) comes here
// first; the windows and menus stay alive while the rules decide, and only an allowed quit calls
// `terminate`. A request made while an earlier one is still waiting is ignored. Main thread only.
class QuitController final : public QObject
{
    Q_OBJECT

public:
    // Runs `work` on the main thread after `delay`; tests drive it by hand.
    using Schedule = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;
    using Clock = std::function<QDateTime()>;

    static constexpr std::chrono::seconds kInstallerUSBStopLimit{8};
    static constexpr std::chrono::seconds kAppleCleanupLimit{45};
    static constexpr std::chrono::milliseconds kAppleCleanupCheck{100};
    // How long a quit waits for other stopped work, checking every tenth of a second; the quit
    // goes on after it, as after the installer USB's stop.
    static constexpr std::chrono::seconds kWorkStopLimit{8};
    static constexpr std::chrono::milliseconds kWorkStopCheck{100};

    explicit QuitController(QuitOperations operations, std::function<void()> terminate, QObject *parent = nullptr);
    QuitController(QuitOperations operations, std::function<void()> terminate, Schedule schedule, Clock clock,
                   QObject *parent = nullptr);

    // Runs the quit rules: quits now, refuses, or waits for stopped work and for Apple's installer
    // fetch to close. The waits run from the event loop, which keeps turning meanwhile.
    void requestQuit();

    // Replaces the main-thread scheduling and the clock the waits use; for tests that drive the
    // waits by hand. Call it while no quit is waiting.
    void setTiming(Schedule schedule, Clock clock);

    // True while a quit waits for stopped work or the installer fetch to close.
    [[nodiscard]] bool isWaiting() const { return m_waiting; }

signals:
    // A quit was refused: at the question, or because the fetch did not close in time.
    void quitCancelled();

private:
    void checkStoppedWork(const QDateTime &deadline);
    // The rules after the questions: quit now, or wait for Apple's installer fetch to close.
    void finishQuit();
    void checkAppleCleanup(const QDateTime &deadline);

    QuitOperations m_operations;
    std::function<void()> m_terminate;
    Schedule m_schedule;
    Clock m_clock;
    bool m_waiting = false;
};

} // namespace corbelan
