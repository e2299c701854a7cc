/*
 * Drives a PreflightModel over the harness's fixtures and checks how it reads, polls, reports and
 * resets. Jobs wait in a held executor and timers follow a hand-moved clock, so a test chooses
 * when a reading is taken, when its result is delivered and which of two reads ends first. A
 * fixture answers with the state it has when the job runs, not when the model asked, so several
 * tests change that state between the two. The last tests check the scenario reset as a table, the
 * controller inside the app model and a scan that spans a scenario change.
 */
#include "models/PreflightModel.h"
#include "app/models/FieldHistory.h"

#include "CaseName.h"
#include "ModelTesting.h"
#include "PreflightTesting.h"
#include "system/ResourceCheckStore.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace std::chrono_literals;
using testing::deliver;
using testing::PreflightHarness;
using State = TimeMachineStatus::State;

// Path and name both come from the one argument: "Sonoma" gives /Applications/Install macOS
// Sonoma.app and Install macOS Sonoma. The other fields keep their defaults.
LocalInstaller installer(const char *name)
{
    LocalInstaller result;
    result.path = QStringLiteral("/Applications/Install macOS %1.app").arg(QString::fromLatin1(name));
    result.name = QStringLiteral("Install macOS %1").arg(QString::fromLatin1(name));
    return result;
}

// The harness is a fixture member and each model is a local of its test, so the harness outlives
// the model. That order matters because the service callbacks capture the harness by pointer.
class PreflightModelTest : public ::testing::Test
{
protected:
    PreflightHarness harness;
};

TEST_F(PreflightModelTest, StartsWithItsDefaultsAndReadsOnlyTheSavedChecks)
{
    // Saved before make(), because the model is expected to hold these checks right after
    // construction, with no refresh and no job run.
    ResourceChecks saved;
    saved.releases = OfficialReleaseSnapshot{harness.services.now(), std::nullopt, std::nullopt};
    ResourceCheckStore(harness.services.resourceChecksFile).save(saved);

    const auto model = harness.make();

    EXPECT_EQ(model->resourceChecks(), saved);
    EXPECT_EQ(model->download(), PatcherDownloader::State());
    EXPECT_EQ(model->download().phase, PatcherDownloader::State::Phase::Idle);
    EXPECT_EQ(model->appleFetchStatus(), AppleInstallerDownloadStatus());
    EXPECT_EQ(model->appleFetchStatus().phase, AppleInstallerDownloadStatus::Phase::Connecting);
    EXPECT_TRUE(model->appleFetchDiagnostic().isEmpty());
    EXPECT_TRUE(model->installers().isEmpty());
    for (const bool flag :
         {model->verifyingRecoveryUSB(), model->scanning(), model->startingBackup(), model->checkingAppleInstallers(),
          model->fetchingAppleInstaller(), model->appleFetchFailed(), model->checkingReleases(),
          model->checkingLocalKit(), model->checkingMacOSUpdates(), model->checkingOfficialReleases(),
          model->savingKit(), model->isDownloading()})
        EXPECT_FALSE(flag);
    EXPECT_EQ(model->installerCreationRevision(), 0);
    EXPECT_TRUE(model->savedPackages().isEmpty());
    // Each operand counts as true once it holds a value, so one expectation covers them all. A
    // failure does not tell which of them was set.
    EXPECT_FALSE(model->timeMachine() || model->storage() || model->patcher() || model->backupMessage()
                 || model->downloadVersion() || model->appleInstallers() || model->appleInstallersCheckedAt()
                 || model->appleInstallerError() || model->appleFetchPercent() || model->appleFetchMessage()
                 || model->appleFetchedVersion() || model->releaseCheck() || model->newerReleasePage()
                 || model->savedLocalKit() || model->localKitMessage() || model->installerUSBGuide()
                 || model->kitError() || model->officialReleaseError() || model->macOSUpdateFailure()
                 || model->recoveryUSB() || model->kitOperation() || model->pendingKitCopy() || model->kitFolder());
    // Nothing was read and nothing was started.
    EXPECT_EQ(harness.executor->pending(), 0u);
    EXPECT_EQ(harness.timers->active(), 0u);
    // The counters only go up from zero, so a sum of 0 proves that each of the four is 0.
    EXPECT_EQ(harness.timeMachine->reads() + harness.storageReads + harness.installerReads + harness.patcherReads, 0);
    // One volume watch is expected already at construction, before any refresh.
    EXPECT_EQ(harness.volumes->watchCount(), 1);
}

// The first scan turns an empty list into one installer and emits the signal; the second finds an
// equal list and must not. Settling between the calls matters: a refresh during a running scan is
// dropped, and the second list would never be compared.
TEST_F(PreflightModelTest, TheSameInstallerListTwiceDropsTheIconsOnce)
{
    const auto model = harness.make();
    QSignalSpy replaced(model.get(), &PreflightModel::installerListReplaced);
    harness.installerList = {installer("Sonoma")};

    model->refresh();
    harness.settle();
    model->refresh();
    harness.settle();

    EXPECT_EQ(replaced.size(), 1);
    EXPECT_EQ(model->installers(), harness.installerList);
}

// No job runs between the two calls, so the second finds a scan under way and adds nothing: one
// pending job and later one Time Machine read.
TEST_F(PreflightModelTest, RefreshTwiceRunsOneScanThatPublishesEveryReading)
{
    const auto model = harness.make();
    // The last argument is the value held now, so the recorded list starts with the first change
    // after it.
    testing::FieldHistory scanning(model.get(), &PreflightModel::readingsChanged, &PreparationReadings::scanning,
                                   false);

    model->refresh();
    model->refresh();
    ASSERT_EQ(harness.executor->pending(), 1u);
    EXPECT_EQ(harness.executor->priorityAt(0), Executor::Priority::UserInitiated);
    EXPECT_TRUE(model->scanning());
    harness.settle();

    EXPECT_EQ(harness.timeMachine->reads(), 1);
    EXPECT_FALSE(model->scanning());
    EXPECT_TRUE(model->timeMachine() && model->storage() && model->patcher());
    EXPECT_EQ(scanning.values, (QList<bool>{true, false}));
    // Configured, not running: no poll.
    EXPECT_EQ(harness.timers->active(), 0u);
}

TEST_F(PreflightModelTest, ARunningBackupIsPolledEveryFourSecondsUntilItStops)
{
    const auto model = harness.make();
    harness.timeMachine->setState(State::Running);
    model->refresh();
    harness.settle();
    ASSERT_EQ(harness.timers->active(), 1u);

    // The clock stops 1 ms short of the interval, then crosses it: 3999 ms queues nothing, 4000 ms
    // queues one read.
    harness.timers->advance(3999ms);
    EXPECT_EQ(harness.executor->pending(), 0u);
    harness.timers->advance(1ms);
    ASSERT_EQ(harness.executor->pending(), 1u);
    // A poll read runs at Utility priority, while a scan asked for through refresh() runs at
    // UserInitiated.
    EXPECT_EQ(harness.executor->priorityAt(0), Executor::Priority::Utility);
    harness.settle();
    EXPECT_EQ(model->timeMachine()->state, State::Running);
    EXPECT_EQ(harness.timers->active(), 1u);

    harness.timeMachine->setState(State::Configured);
    harness.timers->advance(4s);
    harness.settle();
    EXPECT_EQ(model->timeMachine()->state, State::Configured);
    EXPECT_EQ(harness.timers->active(), 0u);
    harness.timers->advance(20s);
    EXPECT_EQ(harness.executor->pending(), 0u);
    // One read came from the refresh, one from the tick at 4 s and one from the tick at 8 s, which
    // found the backup over. The 20 s after that add none.
    EXPECT_EQ(harness.timeMachine->reads(), 3);
}

TEST_F(PreflightModelTest, TheBackupPollKeepsOneReadInFlight)
{
    const auto model = harness.make();
    harness.timeMachine->setState(State::Running);
    model->refresh();
    harness.settle();

    // Twelve seconds span three poll intervals, but the first read is still held, so no second job
    // may join it.
    harness.timers->advance(12s);
    EXPECT_EQ(harness.executor->pending(), 1u);
}

TEST_F(PreflightModelTest, ASlowReadCannotPublishRunningAfterThePollStopped)
{
    const auto model = harness.make();
    harness.timeMachine->setState(State::Running);
    model->refresh();
    harness.settle();
    ASSERT_EQ(harness.timers->active(), 1u);

    // A scan reads Time Machine while the backup still runs, but its read is slow (job 0); the
    // poll's next read (job 1) finds the backup finished and ends the poll.
    model->refresh();
    harness.timers->advance(4s);
    ASSERT_EQ(harness.executor->pending(), 2u);
    harness.timeMachine->setState(State::Configured);
    // Runs the job at position 1 and leaves the scan at position 0 held, which makes the later
    // read finish first.
    harness.executor->run(1);
    deliver();
    EXPECT_EQ(harness.timers->active(), 0u);

    // The slow read arrives saying "running": it started before the shown reading, so it is
    // dropped and no poll starts again.
    testing::FieldHistory published(model.get(), &PreflightModel::readingsChanged, &PreparationReadings::timeMachine,
                                    model->timeMachine());
    // The fixture answers at the moment of the read, so the state goes back to Running just before
    // the held job runs. This gives the slow read its outdated answer.
    harness.timeMachine->setState(State::Running);
    harness.settle();
    EXPECT_TRUE(published.values.isEmpty());
    EXPECT_EQ(model->timeMachine()->state, State::Configured);
    EXPECT_EQ(harness.timers->active(), 0u);
    // Only the outdated Time Machine reading is dropped; the scan itself must still end.
    EXPECT_FALSE(model->scanning());
}

TEST_F(PreflightModelTest, APollReadFromAReplacedTimerDoesNotStopTheNewOne)
{
    const auto model = harness.make();
    // A backup that starts without a refusal begins the poll by itself, although the fixture still
    // says Configured. This supplies the first timer.
    model->backUpNow();
    harness.settle();
    model->refresh();            // its read is job 0
    harness.timers->advance(4s); // the first timer's read is job 1

    // The scan finds a backup running and starts the poll afresh.
    harness.timeMachine->setState(State::Running);
    harness.executor->run(0);
    deliver();
    // The first timer's read, newer than the scan's, says the backup ended: it is shown, but
    // only the current timer's own readings end the poll.
    harness.timeMachine->setState(State::Configured);
    // Position 0 again: the scan's job has left the queue, so the first timer's read has moved up.
    harness.executor->run(0);
    deliver();
    EXPECT_EQ(model->timeMachine()->state, State::Configured);
    EXPECT_EQ(harness.timers->active(), 1u);

    // The new timer's own read also finds Configured, and this one does end the poll.
    harness.timers->advance(4s);
    harness.settle();
    EXPECT_EQ(harness.timers->active(), 0u);
}

// Covers a refusal, then a success. The two calls at the start make one request, because the first
// is still held when the second arrives.
TEST_F(PreflightModelTest, BackUpNowReportsItsOutcome)
{
    const auto model = harness.make();
    QSignalSpy announced(model.get(), &PreflightModel::announcementRequested);

    harness.backupRefusal = QStringLiteral("No destination is set.");
    model->backUpNow();
    model->backUpNow();
    EXPECT_TRUE(model->startingBackup());
    harness.settle();
    EXPECT_EQ(harness.backupRequests, 1);
    const QString failure = QStringLiteral("Time Machine couldn’t start a backup: No destination is set.");
    EXPECT_EQ(model->backupMessage(), failure);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.at(0).at(0).toString(), failure);
    // A refused backup leaves nothing to follow, so no poll starts.
    EXPECT_EQ(harness.timers->active(), 0u);

    // No refusal text means that the backup started.
    harness.backupRefusal.reset();
    model->backUpNow();
    // The old failure is cleared as soon as the new request is made, before its job runs.
    EXPECT_FALSE(model->backupMessage());
    harness.settle();
    EXPECT_EQ(model->backupMessage(), QStringLiteral("Time Machine started a backup."));
    EXPECT_EQ(harness.timers->active(), 1u);
}

TEST_F(PreflightModelTest, BackUpNowDoesNothingWhileABackupRuns)
{
    const auto model = harness.make();
    harness.timeMachine->setState(State::Running);
    harness.backupRefusal = QStringLiteral("busy");
    // No reading has been published yet, so this request goes out although the fixture already
    // says Running. The guard relies on the last published reading, which the refresh below
    // supplies.
    model->backUpNow();
    harness.settle();
    model->refresh();
    harness.settle();

    // Ignored entirely: no job, no second request, and the earlier message stays instead of being
    // cleared.
    model->backUpNow();
    EXPECT_EQ(harness.executor->pending(), 0u);
    EXPECT_EQ(harness.backupRequests, 1);
    EXPECT_EQ(model->backupMessage(), QStringLiteral("Time Machine couldn’t start a backup: busy"));
}

TEST_F(PreflightModelTest, OpeningThePatcherNeedsAnInstalledAppThatExists)
{
    const auto model = harness.make();
    const QString missing =
        QStringLiteral("OpenCore Legacy Patcher isn’t installed here. Download the reviewed official package first.");
    // The app is present here, but without a reading that names an installed version the model
    // still refuses.
    harness.patcherAppPresent = true;
    model->openInstalledPatcher();
    EXPECT_EQ(model->kitError(), missing) << "no patcher reading";

    // Only an app version counts as installed, but the app must still be there.
    harness.patcherAnswer.appVersion = QStringLiteral("2.0.2");
    harness.patcherAppPresent = false;
    model->refresh();
    harness.settle();
    model->openInstalledPatcher();
    EXPECT_EQ(model->kitError(), missing);
    // Both refusals came before the service was called, so the opener has not been tried.
    EXPECT_EQ(harness.patcherOpens, 0);

    harness.patcherAppPresent = true;
    harness.patcherOpensFine = false;
    model->openInstalledPatcher();
    EXPECT_EQ(model->kitError(),
              QStringLiteral("macOS couldn’t open OpenCore Legacy Patcher. Try opening it from Finder."));

    // Opening it changes nothing, an earlier line included.
    harness.patcherOpensFine = true;
    model->openInstalledPatcher();
    // The fixture counts every attempt, failed ones too: one that failed and one that worked.
    EXPECT_EQ(harness.patcherOpens, 2);
    EXPECT_EQ(model->kitError(),
              QStringLiteral("macOS couldn’t open OpenCore Legacy Patcher. Try opening it from Finder."));
}

// The harness's openSettings answers false for every pane, which the model turns into a spoken
// line for each.
TEST_F(PreflightModelTest, SettingsPanesSayTheyAreNotAvailableHere)
{
    const auto model = harness.make();
    QSignalSpy announced(model.get(), &PreflightModel::announcementRequested);
    model->openTimeMachineSettings();
    model->openSoftwareUpdate();
    ASSERT_EQ(announced.size(), 2);
    EXPECT_EQ(announced.at(0).at(0).toString(),
              QStringLiteral("Time Machine settings aren’t available on this system."));
    EXPECT_EQ(announced.at(1).at(0).toString(), QStringLiteral("Software Update isn’t available on this system."));
}

// One row of the table: the work still running at a scenario change and the reset expected from
// it.
struct ResetCase
{
    std::string name;
    PreflightModel::RunningWork work;
    PreflightModel::ScenarioReset expected;
};

InstallerUSBGuide guideAt(InstallerUSBGuide::Stage stage)
{
    InstallerUSBGuide guide;
    guide.stage = stage;
    return guide;
}

// A set result marks the job as finished. A plain KitOperation{} has none and counts as running in
// the table.
KitOperation finishedJob()
{
    KitOperation job;
    job.result = KitOperation::Verified{};
    return job;
}

// Sets the download alone, so a row built with it shows the effect of the download state by
// itself.
PreflightModel::RunningWork downloadIn(PatcherDownloader::State state)
{
    PreflightModel::RunningWork work;
    work.download = std::move(state);
    return work;
}

class ScenarioResetTable : public ::testing::TestWithParam<ResetCase>
{
};

// scenarioReset() is static and works from its argument alone, so the table needs no model,
// harness or settling.
TEST_P(ScenarioResetTable, KeepsOnlyWhatStillRuns)
{
    EXPECT_EQ(PreflightModel::scenarioReset(GetParam().work), GetParam().expected);
}

// The braces fill the kit job, the guide, two running flags and the download state, in that order.
// Each running piece turns its own flag of the reset false: a guide at Creating gives {true,
// false, true, true, true}, while one at Choose or Finished gives the default reset, as if nothing
// ran.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioResetTable,
    ::testing::Values(
        ResetCase{"nothing_runs", {}, {}},
        ResetCase{"kit_job_running", {KitOperation{}, std::nullopt, false, false, {}}, {false, true, true, true, true}},
        ResetCase{"kit_job_done", {finishedJob(), std::nullopt, false, false, {}}, {}},
        ResetCase{"guide_at_choose", {std::nullopt, guideAt(InstallerUSBGuide::Stage::Choose), false, false, {}}, {}},
        ResetCase{"guide_creating",
                  {std::nullopt, guideAt(InstallerUSBGuide::Stage::Creating), false, false, {}},
                  {true, false, true, true, true}},
        ResetCase{"guide_finished", {std::nullopt, guideAt(InstallerUSBGuide::Stage::Finished), false, false, {}}, {}},
        ResetCase{
            "download_verifying", downloadIn(PatcherDownloader::State::verifying()), {true, true, true, true, false}},
        ResetCase{"download_running",
                  downloadIn(PatcherDownloader::State::downloading(10, 100)),
                  {true, true, true, true, false}},
        ResetCase{"download_failed", downloadIn(PatcherDownloader::State::failed(QStringLiteral("no"))), {}},
        ResetCase{"apple_fetch_and_release_check_running",
                  {std::nullopt, std::nullopt, true, true, {}},
                  {true, true, false, false, true}}),
    CaseName());

TEST_F(PreflightModelTest, TheAppModelOwnsTheControllerAndPassesOnItsAnnouncements)
{
    testing::AppModelHarness app;
    app.start();
    PreflightModel &model = app.preflight();

    model.openTimeMachineSettings();
    EXPECT_EQ(app.announced.last(), QStringLiteral("Time Machine settings aren’t available on this system."));
    // The app model's first refresh of the preparation side reaches the controller.
    app.settle();
    app.model->refreshPreparation(true);
    // Checked before anything settles, because delivering the scan's result would clear the flag.
    EXPECT_TRUE(model.scanning());
}

TEST_F(PreflightModelTest, AScanRunningAcrossAScenarioChangeStillPublishes)
{
    const auto model = harness.make();
    model->backUpNow();
    // Still in time after backUpNow(), because the request is made when the held job runs in
    // settle(). The refusal leaves a message for the scenario change to clear.
    harness.backupRefusal = QStringLiteral("x");
    harness.settle();
    model->refresh();
    testing::FieldHistory messages(model.get(), &PreflightModel::readingsChanged, &PreparationReadings::backupMessage,
                                   model->backupMessage());

    // Clears the backup message at once but leaves the held scan alone, so its result must still
    // arrive and end the scan.
    model->scenarioChanged();
    EXPECT_FALSE(model->backupMessage());
    EXPECT_EQ(messages.values, QList<std::optional<QString>>{std::nullopt});
    EXPECT_TRUE(model->scanning());
    harness.settle();
    EXPECT_FALSE(model->scanning());
    EXPECT_TRUE(model->timeMachine());
}

} // namespace
} // namespace corbelan
