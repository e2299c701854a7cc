/*
 * Drives the quit controller with no program behind it. The fields of Operations decide what each
 * callback answers and count what was asked. A request first runs finishBeforeQuit, then asks
 * about a running installer USB or other work, and last cancels a running fetch and waits for it
 * with scheduled checks. It ends in the terminate callback or in quitCancelled. Tests set the
 * fields, call requestQuit(), and change fields between calls to pass(), which is the only thing
 * that moves the fixture's clock.
 */
#include "shell/QuitController.h"

#include "design/Announcer.h"

#include <QMainWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>

namespace corbelan {
namespace {

using namespace std::chrono_literals;

// The operations as a test sets them up, counting what the quit rules asked.
struct Operations
{
    bool installerUSBRunning = false;
    // The one answer given to both questions, the USB's and the other work's; false means keep it
    // running.
    bool stopAndQuit = false;
    bool fetching = false;
    int finished = 0;
    int asked = 0;
    // Stays empty until a stop is requested, so a test can tell "never stopped" from any limit.
    std::optional<std::chrono::seconds> stoppedWithin;
    int cancelled = 0;
    PreflightModel::QuitSensitiveWork work = PreflightModel::QuitSensitiveWork::None;
    QList<PreflightModel::QuitSensitiveWork> workAskedAbout;
    int workStops = 0;

    // The callbacks hold `this` and read the fields when called, so a test may change an answer
    // after the controller is built, but this object must stay in place and outlive it.
    QuitOperations make()
    {
        QuitOperations operations;
        operations.finishBeforeQuit = [this] { ++finished; };
        operations.installerUSBRunning = [this] { return installerUSBRunning; };
        operations.confirmStopInstallerUSB = [this] {
            ++asked;
            return stopAndQuit;
        };
        // Clears the flag at once, like a stop that succeeded within its limit.
        operations.stopInstallerUSBBeforeQuit = [this](std::chrono::seconds limit) {
            stoppedWithin = limit;
            installerUSBRunning = false;
        };
        operations.fetchingAppleInstaller = [this] { return fetching; };
        // Only counts: `fetching` stays true until the test clears it, which is what makes the
        // controller wait.
        operations.cancelAppleInstallerFetch = [this] { ++cancelled; };
        operations.sensitiveWork = [this] { return work; };
        operations.confirmStopWork = [this](PreflightModel::QuitSensitiveWork question) {
            workAskedAbout.append(question);
            return stopAndQuit;
        };
        operations.stopWork = [this] { ++workStops; };
        return operations;
    }
};

// A clock and a scheduler the test moves by hand: each pending check runs when the test lets
// time pass.
class QuitRules : public ::testing::Test
{
protected:
    QuitRules()
        : now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC)
        , controller(
              operations.make(), [this] { ++terminated; },
              [this](std::chrono::milliseconds delay, std::function<void()> work) {
                  // Stored with its due time, worked out from the clock at the moment of
                  // scheduling. A check that schedules another while running at 12:00:00.100 with
                  // a delay of 100 ms gets 12:00:00.200.
                  pending.push_back({now.addMSecs(delay.count()), std::move(work)});
              },
              [this] { return now; })
    {
        // The recent announcements are static and outlive a test, so an earlier test's message
        // could otherwise be taken for this one's.
        Announcer::clearRecent();
    }

    // Lets `duration` pass, running every check that falls due.
    void pass(std::chrono::milliseconds duration)
    {
        const QDateTime end = now.addMSecs(duration.count());
        // Looks only at the front, so checks must be queued in due order. The queue is read afresh
        // each turn, so checks scheduled by a check run too if they fall due in time; one due
        // exactly at `end` still runs.
        while (!pending.empty() && pending.front().first <= end) {
            auto [due, work] = std::move(pending.front());
            // Taken off the queue before it runs, because the work may push its successor onto the
            // same queue.
            pending.pop_front();
            // The check sees its own due time, not the end of the whole pass, so limits are
            // measured as they would be in real time.
            now = due;
            work();
        }
        now = end;
    }

    // Declared before the controller, as are the clock, queue and counter: its callbacks refer to
    // them, so they must be built first and destroyed last.
    Operations operations;
    QDateTime now;
    std::deque<std::pair<QDateTime, std::function<void()>>> pending;
    int terminated = 0;
    QuitController controller;
};

TEST_F(QuitRules, NothingRunningQuitsAtOnceAfterTheRecordingEnded)
{
    controller.requestQuit();
    EXPECT_EQ(operations.finished, 1);
    EXPECT_EQ(operations.asked, 0);
    EXPECT_EQ(terminated, 1);
}

TEST_F(QuitRules, KeepCreatingCancelsTheQuitButTheRecordingHasEnded)
{
    operations.installerUSBRunning = true;
    QSignalSpy cancelled(&controller, &QuitController::quitCancelled);
    controller.requestQuit();
    // finishBeforeQuit runs before the question, so keeping the USB does not undo it.
    EXPECT_EQ(operations.finished, 1);
    EXPECT_EQ(operations.asked, 1);
    EXPECT_FALSE(operations.stoppedWithin.has_value());
    EXPECT_TRUE(operations.installerUSBRunning);
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(cancelled.count(), 1);
}

TEST_F(QuitRules, StopAndQuitStopsTheUSBThenWaitsForTheFetchToClose)
{
    operations.installerUSBRunning = true;
    operations.stopAndQuit = true;
    operations.fetching = true;
    controller.requestQuit();
    EXPECT_EQ(operations.stoppedWithin, 8s);
    EXPECT_EQ(operations.cancelled, 1);
    EXPECT_TRUE(controller.isWaiting());
    EXPECT_EQ(terminated, 0);

    // Checks come every 100 ms, so this runs 19 of them, all finding the fetch open; the
    // twentieth, at 2 s, finds it closed and quits.
    pass(1900ms);
    EXPECT_EQ(terminated, 0);
    operations.fetching = false;
    pass(100ms);
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(controller.isWaiting());
}

TEST_F(QuitRules, AQuitRequestedWhileTheUSBStopWaitsIsIgnored)
{
    operations.installerUSBRunning = true;
    operations.stopAndQuit = true;
    // The fixture's controller already has its callbacks, so this test replaces one in a fresh set
    // and builds a controller of its own.
    QuitOperations wired = operations.make();
    int nested = 0;
    QuitController *self = nullptr;
    wired.stopInstallerUSBBeforeQuit = [&](std::chrono::seconds) {
        // The wait turns the event loop, where the window may be closed again.
        ++nested;
        self->requestQuit();
        // Cleared only after the nested request, which therefore meets a USB that still runs;
        // `asked` staying at 1 shows it got no question of its own.
        operations.installerUSBRunning = false;
    };
    int quits = 0;
    QuitController reentered(std::move(wired), [&quits] { ++quits; });
    self = &reentered;
    reentered.requestQuit();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(operations.asked, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(QuitRules, AFetchStillClosingAfterFortyFiveSecondsKeepsTheApplicationOpen)
{
    QMainWindow window; // the announcement needs a window to be posted on
    window.show();
    operations.fetching = true;
    QSignalSpy cancelled(&controller, &QuitController::quitCancelled);
    controller.requestQuit();
    // One check short of the limit: the 449th runs at 44.9 s and still waits, the next at 45 s
    // gives up.
    pass(44900ms);
    EXPECT_TRUE(controller.isWaiting());
    pass(100ms);
    EXPECT_FALSE(controller.isWaiting());
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(cancelled.count(), 1);
    ASSERT_FALSE(Announcer::recent().isEmpty());
    EXPECT_EQ(Announcer::recent().last().message,
              QStringLiteral("Installer verification is still closing. Quit again after it stops."));
    EXPECT_TRUE(pending.empty());
}

TEST_F(QuitRules, ASecondQuitWhileWaitingIsIgnored)
{
    operations.fetching = true;
    controller.requestQuit();
    controller.requestQuit();
    EXPECT_EQ(operations.finished, 1);
    EXPECT_EQ(operations.cancelled, 1);
    // A single pending check shows that the second request started no second chain of checks.
    EXPECT_EQ(pending.size(), 1u);
    operations.fetching = false;
    pass(100ms);
    EXPECT_EQ(terminated, 1);
}

using Work = PreflightModel::QuitSensitiveWork;

TEST_F(QuitRules, OtherWorkIsAskedAboutAndKeepingItCancelsTheQuit)
{
    // One controller serves all three turns, so each cancelled quit must leave it ready for a new
    // request. The spy is new each time and counts one turn only.
    for (const Work running : {Work::RecoveryKit, Work::PatcherDownload, Work::InstallerUSBFinishing}) {
        operations.work = running;
        QSignalSpy cancelled(&controller, &QuitController::quitCancelled);
        controller.requestQuit();
        EXPECT_EQ(operations.workAskedAbout.constLast(), running);
        EXPECT_EQ(operations.workStops, 0);
        EXPECT_EQ(cancelled.count(), 1);
        EXPECT_FALSE(controller.isWaiting());
    }
    EXPECT_EQ(terminated, 0);
}

TEST_F(QuitRules, StoppedWorkIsWaitedForInTenthsOfASecondThenTheFetchRulesFollow)
{
    operations.work = Work::RecoveryKit;
    operations.stopAndQuit = true;
    operations.fetching = true;
    controller.requestQuit();
    EXPECT_EQ(operations.workStops, 1);
    EXPECT_TRUE(controller.isWaiting());
    // The event loop keeps turning: each check is one scheduled tenth of a second.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front().first, now.addMSecs(100));
    // Runs 29 checks while the kit still works; the fetch must not be cancelled before that work
    // has ended.
    pass(2900ms);
    EXPECT_EQ(operations.cancelled, 0);
    operations.work = Work::None;
    pass(100ms);
    // The kit stopped; Apple's fetch is cancelled next and waited for as before.
    EXPECT_EQ(operations.cancelled, 1);
    EXPECT_TRUE(controller.isWaiting());
    operations.fetching = false;
    // The wait for the fetch started at the 3 s check, so its first check comes 100 ms later.
    pass(100ms);
    EXPECT_EQ(terminated, 1);
}

TEST_F(QuitRules, WorkThatDoesNotStopWithinEightSecondsDoesNotHoldTheQuit)
{
    operations.work = Work::PatcherDownload;
    operations.stopAndQuit = true;
    controller.requestQuit();
    pass(7900ms);
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(controller.isWaiting());
    // The check at 8 s quits although `work` never changed. A fetch that overruns its limit
    // cancels the quit instead.
    pass(100ms);
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(pending.empty());
}

} // namespace
} // namespace corbelan
