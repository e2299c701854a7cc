/*
 * Carries a quit request through questions, stops and waits until it either terminates the
 * application or is cancelled. requestQuit deals with the installer USB first, then with other
 * sensitive work, and finishQuit deals with Apple's installer fetch last. The two timed waits are
 * chains of single delayed checks that share one deadline, so the event loop keeps running between
 * them. m_waiting spans each wait and makes requestQuit ignore repeated requests.
 */
#include "QuitController.h"

#include "design/Announcer.h"

#include <QPointer>
#include <QTimer>

namespace corbelan {

QuitController::QuitController(QuitOperations operations, std::function<void()> terminate, QObject *parent)
    : QuitController(
        std::move(operations), std::move(terminate),
        [](std::chrono::milliseconds delay, std::function<void()> work) { QTimer::singleShot(delay, std::move(work)); },
        [] { return QDateTime::currentDateTimeUtc(); }, parent)
{
}

QuitController::QuitController(QuitOperations operations, std::function<void()> terminate, Schedule schedule,
                               Clock clock, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_terminate(std::move(terminate))
    , m_schedule(std::move(schedule))
    , m_clock(std::move(clock))
{
}

void QuitController::setTiming(Schedule schedule, Clock clock)
{
    Q_ASSERT(!m_waiting);
    m_schedule = std::move(schedule);
    m_clock = std::move(clock);
}

void QuitController::requestQuit()
{
    if (m_waiting)
        return;
    // A recording ends before anything is asked, so a quit cancelled below has still ended it.
    m_operations.finishBeforeQuit();
    if (m_operations.installerUSBRunning()) {
        if (!m_operations.confirmStopInstallerUSB()) {
            emit quitCancelled();
            return;
        }
        // The wait turns the event loop: a second quit request meanwhile must not ask again.
        m_waiting = true;
        m_operations.stopInstallerUSBBeforeQuit(kInstallerUSBStopLimit);
        m_waiting = false;
    }
    // Asked only after the installer USB stop, so the answer reflects what is still running by
    // then.
    const PreflightModel::QuitSensitiveWork work = m_operations.sensitiveWork();
    if (work == PreflightModel::QuitSensitiveWork::None) {
        finishQuit();
        return;
    }
    if (!m_operations.confirmStopWork(work)) {
        emit quitCancelled();
        return;
    }
    m_operations.stopWork();
    m_waiting = true;
    // The deadline is fixed once: work stopped at 12:00:00 is checked every 100 ms until 12:00:08
    // at the latest.
    checkStoppedWork(m_clock().addSecs(kWorkStopLimit.count()));
}

void QuitController::checkStoppedWork(const QDateTime &deadline)
{
    // The controller may be destroyed before the scheduled check runs; the guarded pointer then
    // turns the check into a no-op.
    QPointer<QuitController> guard(this);
    m_schedule(kWorkStopCheck, [guard, deadline] {
        if (!guard)
            return;
        QuitController &self = *guard;
        if (self.m_operations.sensitiveWork() != PreflightModel::QuitSensitiveWork::None && self.m_clock() < deadline) {
            self.checkStoppedWork(deadline);
            return;
        }
        // Reached when the work has ended or the time is up; either way the quit goes on, and
        // finishQuit sets the flag again if it must wait too.
        self.m_waiting = false;
        self.finishQuit();
    });
}

void QuitController::finishQuit()
{
    if (!m_operations.fetchingAppleInstaller()) {
        m_terminate();
        return;
    }
    m_operations.cancelAppleInstallerFetch();
    m_waiting = true;
    checkAppleCleanup(m_clock().addSecs(kAppleCleanupLimit.count()));
}

void QuitController::checkAppleCleanup(const QDateTime &deadline)
{
    QPointer<QuitController> guard(this);
    m_schedule(kAppleCleanupCheck, [guard, deadline] {
        if (!guard)
            return;
        QuitController &self = *guard;
        // Tested before the deadline, so a fetch that closes just as time runs out still lets the
        // application quit.
        if (!self.m_operations.fetchingAppleInstaller()) {
            self.m_waiting = false;
            self.m_terminate();
            return;
        }
        // Unlike the wait for other work, running out of time here refuses the quit. Clearing the
        // flag lets a later request start the rules again.
        if (self.m_clock() >= deadline) {
            self.m_waiting = false;
            Announcer::announce(QStringLiteral("Installer verification is still closing. Quit again after it stops."));
            emit self.quitCancelled();
            return;
        }
        self.checkAppleCleanup(deadline);
    });
}

} // namespace corbelan
