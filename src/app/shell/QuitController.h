#pragma once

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

    explicit QuitController(QuitOperations operations, std::function<void()> terminate, QObject *parent = nullptr);
    QuitController(QuitOperations operations, std::function<void()> terminate, Schedule schedule, Clock clock,
                   QObject *parent = nullptr);

    // Runs the quit rules: quits now, refuses, or waits for Apple's installer fetch to close.
    void requestQuit();

    // True while a quit waits for the installer fetch to close.
    [[nodiscard]] bool isWaiting() const { return m_waiting; }

signals:
    // A quit was refused: at the question, or because the fetch did not close in time.
    void quitCancelled();

private:
    void checkAppleCleanup(const QDateTime &deadline);

    QuitOperations m_operations;
    std::function<void()> m_terminate;
    Schedule m_schedule;
    Clock m_clock;
    bool m_waiting = false;
};

} // namespace corbelan
