#include "shell/QuitController.h"

#include "app/views/ProgramTesting.h"
#include "design/Announcer.h"
#include "media/AppleInstallerCatalog.h"
#include "media/AppleInstallerFetch.h"
#include "shell/MenuValidation.h"

#include <gtest/gtest.h>

#include <deque>

namespace corbelan::testing {
namespace {

// The quit rules' waits on a clock the test moves: each scheduled check runs when the test
// says, with the clock moved on by its delay.
struct ManualQuitTiming
{
    void install(QuitController &controller)
    {
        controller.setTiming(
            [this](std::chrono::milliseconds delay, std::function<void()> work) {
                pending.push_back({delay, std::move(work)});
            },
            [this] { return now; });
    }

    // Runs the next scheduled check; false when none is scheduled.
    bool runNext()
    {
        if (pending.empty())
            return false;
        auto [delay, work] = std::move(pending.front());
        pending.pop_front();
        now = now.addMSecs(delay.count());
        work();
        return true;
    }

    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;
};

// The program launched with Apple's list and fetch tools standing in as scripts, its quit
// rules on a hand-moved clock, and Apple's installer fetched: the tool has finished and the
// check of what arrived waits in the executor, so the fetch counts as running.
struct FetchingProgram
{
    FetchingProgram()
        : program([this](PreflightServices &services) { scriptAppleTools(services, tools); })
    {
        timing.install(*program.app.delegate.quitController());
        PreflightModel &preflight = program.preflight();
        preflight.checkAppleInstallers();
        EXPECT_TRUE(ProgramUnderTest::turnUntil([&] { return !preflight.checkingAppleInstallers(); }))
            << "Apple's list never loaded";
        program.settle();
        if (!preflight.appleInstallers() || preflight.appleInstallers()->isEmpty()) {
            ADD_FAILURE() << "the stand-in list offered no installer";
            return;
        }
        preflight.fetchAppleInstaller(preflight.appleInstallers()->constFirst());
        EXPECT_TRUE(ProgramUnderTest::turnUntil([&] {
            return preflight.appleFetchStatus().phase == AppleInstallerDownloadStatus::Phase::Verifying;
        })) << "the stand-in fetch never ended";
        EXPECT_TRUE(preflight.fetchingAppleInstaller());
    }

    void quit() { program.app.delegate.perform(MenuCommand::Quit, std::nullopt); }

    QTemporaryDir tools;
    ProgramUnderTest program;
    ManualQuitTiming timing;
};

// Quitting while Apple's installer is fetched asks nothing, stops the fetch and waits for it to
// close, checking every tenth of a second: the application quits once it closed, or stays open
// with an announcement when it has not closed 45 s after the request.
TEST(QuitThroughDelegate, QuittingDuringApplesFetchStopsItAndWaitsForItToClose)
{
    struct Row
    {
        const char *name;
        // Checks that run before the check of what arrived may finish; none: it never does.
        std::optional<int> closesAfterChecks;
        bool quits;
    };
    const Row rows[] = {
        {"the fetch closes 2 s after the request", 20, true},
        {"the fetch closes just before the deadline", 449, true},
        {"the fetch is still closing at 45 s", std::nullopt, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FetchingProgram fetching;
        PreflightModel &preflight = fetching.program.preflight();
        ASSERT_TRUE(preflight.fetchingAppleInstaller());
        Announcer::clearRecent();
        const QDateTime requested = fetching.timing.now;
        const QStringList askedBefore = fetching.program.asked;

        fetching.quit();
        EXPECT_EQ(fetching.program.asked, askedBefore) << "a quit during the fetch asks nothing";
        EXPECT_EQ(preflight.appleFetchMessage(), QStringLiteral("Stopping installer verification…"));
        EXPECT_EQ(fetching.program.app.quits, 0);
        EXPECT_TRUE(fetching.program.app.delegate.quitController()->isWaiting());

        int checks = 0;
        while (fetching.program.app.quits == 0 && fetching.program.app.delegate.quitController()->isWaiting()) {
            if (row.closesAfterChecks && checks == *row.closesAfterChecks) {
                // The stopped check of what arrived ends; the fetch is over.
                fetching.program.settle();
                EXPECT_FALSE(preflight.fetchingAppleInstaller());
            }
            ASSERT_TRUE(fetching.timing.runNext()) << "the quit waits with nothing scheduled";
            ++checks;
            ASSERT_LE(checks, 460) << "the quit waits past its limit";
        }
        EXPECT_EQ(fetching.program.app.quits, row.quits ? 1 : 0);
        EXPECT_FALSE(fetching.program.app.delegate.quitController()->isWaiting());
        if (row.quits) {
            EXPECT_EQ(checks, *row.closesAfterChecks + 1);
            continue;
        }
        EXPECT_EQ(requested.msecsTo(fetching.timing.now), 45'000);
        ASSERT_FALSE(Announcer::recent().isEmpty());
        EXPECT_EQ(Announcer::recent().constLast().message,
                  QStringLiteral("Installer verification is still closing. Quit again after it stops."));
        // Once it closed, quitting again quits at once.
        fetching.program.settle();
        fetching.quit();
        EXPECT_EQ(fetching.program.app.quits, 1);
    }
}

} // namespace
} // namespace corbelan::testing
