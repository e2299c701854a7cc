/*
 * Drives PreflightModel's recovery kit jobs: copying to a USB volume, saving to a folder,
 * verifying, cancelling, and restoring a remembered kit. The fixture joins the real operation,
 * cache and store to temporary folders and shares one verification cache between them, so a check
 * made by one job can serve another. A call on the model publishes a job at once, while its work
 * waits in the harness executor until settleAll() runs it. Tests use that gap to cancel, to quit
 * or to ask for a second job. Counters and recorded requests then show which checks and scans
 * really ran.
 */
#include "models/PreflightModel.h"

#include "PreflightTesting.h"
#include "core/kit/KitFixtures.h"
#include "core/kit/KitIntegrityFixtures.h"
#include "core/kit/ToolsVolumeFixtures.h"
#include "kit/CopyfileKitCopier.h"
#include "kit/OfflineKitIntegrityVerifier.h"
#include "kit/RecoveryKitVerificationCache.h"
#include "kit/SavedRecoveryKitStore.h"
#include "platform/VolumeIdentityReading.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::deliver;
using testing::PreflightHarness;

// Places every existing path on the same volume and gives a missing path no identity, so deleting
// a folder looks like its disk having gone.
class SameVolume final : public VolumeIdentityReading
{
public:
    std::optional<QString> identity(const QString &path) const override
    {
        return QFileInfo::exists(path) ? std::optional<QString>(QStringLiteral("UUID-A")) : std::nullopt;
    }
};

// Kit jobs through the real kit operation, verifier, cache and store on temporary folders; only
// diskutil's answers about the "USB" folder are canned.
class PreflightKitJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        package = kittest::makePackage(root.filePath(QStringLiteral("saved/OpenCore-Patcher.pkg")));
        context = kittest::makeContext();
        context.offer = package.offer;
        context.patcher = package.record;
        volume = kittest::ToolsVolume::make(root.path());
        // The folder chooser below answers with this path, so it has to exist before a save
        // starts.
        QDir().mkpath(saveFolder());

        const auto identity = std::make_shared<SameVolume>();
        // Counts the cache's own hashing; a kit job's check is handed in and not counted.
        cache = std::make_shared<RecoveryKitVerificationCache>(
            [identity](const QString &path) { return identity->identity(path); },
            [this](const QString &folder) {
                // Rises only when the cache has to read a kit itself, so an unchanged count means
                // that an earlier result was reused.
                ++cacheHashes;
                return OfflineKitIntegrityVerifier::verify(folder);
            });
        harness.services.kitVerifications = cache;
        // The temporary folder stands for one mounted volume.
        QString mount = QFileInfo(root.path()).canonicalFilePath();
        // Fields in a mount table are separated by spaces, so a space inside a path is written as
        // \040. Left as it is, it would split the path and shift the fields after it.
        mount.replace(QLatin1Char(' '), QStringLiteral("\\040"));
        // Two mounts: the root file system, and the temporary folder as a vfat volume of its own
        // on another device, so paths below it resolve to the second line.
        kittest::writeBytes(mountTable(), QStringLiteral("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                                         "40 22 8:17 / %1 rw,nosuid - vfat /dev/sdb1 rw\n")
                                              .arg(mount)
                                              .toUtf8());
        // Uses the same cache as the kit operation below. That is what lets a saved kit be
        // remembered without being hashed a second time.
        harness.services.kitLocations = PreflightServices::rememberedKits(
            root.filePath(QStringLiteral("RecoveryKitLocations.json")), cache, identity, mountTable());
        // The volume's identity and 50 GB of free space are fixed, so the outcome does not depend
        // on the machine running the test. The folder check goes through cachedKitCheck, which
        // puts the operation's result into the shared cache.
        harness.services.kitOperation = [this](const OfflineKit::Context &kit,
                                               const RecoveryKitOperation::Destination &destination) {
            return std::make_shared<RecoveryKitOperation>(
                kit, destination, volume.inspector(), std::make_shared<CopyfileKitCopier>(),
                QDateTime(QDate(2026, 3, 1), QTime(9, 30)),
                RecoveryKitOperation::Probes{
                    .volumeIdentity = [](const QString &) { return std::optional<QString>(QStringLiteral("UUID-A")); },
                    .freeSpace = [](const QString &) { return std::optional<qint64>(50'000'000'000); },
                    .clock = {},
                    .verifyFolder = PreflightServices::cachedKitCheck(cache)});
        };
        // Keeps the offer of each scan, so the size of the list tells how many scans ran, and
        // returns whatever scanAnswer holds at that moment.
        harness.services.usbScan = [this](const std::optional<TimeMachineStatus> &,
                                          const std::optional<PatcherDownloadOffer> &offer) {
            scanOffers.push_back(offer);
            return scanAnswer;
        };
        harness.services.chooseFolder = [this](const FolderRequest &request) {
            folderRequests.push_back(request);
            return std::optional<QString>(saveFolder());
        };
        harness.services.showInFolder = [this](const QString &path) {
            shown << path;
            return true;
        };
        model = harness.make();
        announced = std::make_unique<QSignalSpy>(model.get(), &PreflightModel::announcementRequested);
    }

    [[nodiscard]] QString mountTable() const { return root.filePath(QStringLiteral("mountinfo")); }
    [[nodiscard]] QString saveFolder() const { return root.filePath(QStringLiteral("Kits")); }

    // Runs jobs, and the jobs their results start, until nothing is left.
    void settleAll()
    {
        // A finished job may queue another, such as the scan after a copy, so one pass is not
        // enough. The limit of 20 rounds ends the loop if jobs keep starting new ones, rather than
        // hanging the test.
        for (int round = 0; round < 20 && harness.executor->pending() > 0; ++round)
            harness.settle();
        // Passes on callbacks still queued once the executor is empty, and does so even if the
        // loop never ran.
        deliver();
    }

    [[nodiscard]] QStringList announcements() const
    {
        QStringList result;
        for (const QList<QVariant> &call : *announced)
            result.append(call.at(0).toString());
        return result;
    }

    // Built afresh on each call, so asking and confirming get equal but separate requests, as long
    // as the fixture's volume and context stay the same.
    [[nodiscard]] PendingKitCopy copyRequest() const
    {
        return PendingKitCopy(volume.selection, QStringLiteral("SanDisk"), RecoveryUSBSummary{}, context, false,
                              QStringLiteral("this preparation Mac"), QStringLiteral("the upgrade"), std::nullopt);
    }

    // A job must exist, since the optional is not checked here. The result refers to the model's
    // own job, so a test that wants to compare it later has to take a copy.
    [[nodiscard]] const KitOperation &job() const { return *model->kitOperation(); }

    // Saves a kit into the save folder and answers its folder.
    QString savedKit(const std::optional<QString> &key = std::nullopt)
    {
        model->saveOfflineKit(context, key);
        settleAll();
        EXPECT_TRUE(model->kitOperation() && job().result && std::holds_alternative<KitCopySuccess>(*job().result));
        return job().folder.value_or(QString());
    }

    QTemporaryDir root{kittest::memoryTemplate()};
    kittest::SavedPackage package;
    OfflineKit::Context context;
    kittest::ToolsVolume volume;
    std::shared_ptr<RecoveryKitVerificationCache> cache;
    int cacheHashes = 0;
    PreflightHarness harness;
    RecoveryUSBScan scanAnswer;
    std::vector<std::optional<PatcherDownloadOffer>> scanOffers;
    std::vector<FolderRequest> folderRequests;
    QStringList shown;
    // Declared after the cache, the harness and the lists its hooks write to, so it is destroyed
    // before them.
    std::unique_ptr<PreflightModel> model;
    std::unique_ptr<QSignalSpy> announced;
};

TEST_F(PreflightKitJobTest, ACopyToTheUSBVolumeIsVerifiedCachedAndFollowedByAUSBCheck)
{
    model->requestKitCopy(copyRequest());
    // Asking only opens the question. The job starts with confirmKitCopy, which also closes it.
    ASSERT_TRUE(model->pendingKitCopy());
    model->confirmKitCopy(copyRequest(), package.offer);
    EXPECT_FALSE(model->pendingKitCopy());
    ASSERT_TRUE(model->savingKit());
    EXPECT_EQ(job().kind, KitOperation::Kind::CopyToUSB);
    // The drive and volume names come from the volume selected in the request, and are known
    // before any work has run.
    EXPECT_EQ(job().driveID, QStringLiteral("disk4"));
    EXPECT_EQ(job().volumeName, QStringLiteral("TESSARY"));

    settleAll();
    ASSERT_TRUE(job().result);
    ASSERT_TRUE(std::holds_alternative<KitCopySuccess>(*job().result));
    const QString folder = *job().folder;
    EXPECT_TRUE(folder.startsWith(volume.selection.mountPath)) << folder.toStdString();
    // The final progress is reset, with zero counts and no current item, instead of keeping the
    // last figures of the copy.
    EXPECT_EQ(job().progress, (RecoveryKitOperationProgress{RecoveryKitPhase::Completed, 0, 0, 0, 0, std::nullopt}));
    // The operation's own check was stored, so a later check of this folder can start from it.
    ASSERT_TRUE(cache->result(folder));
    EXPECT_EQ(cache->result(folder)->outcome, OfflineKitIntegrity::Outcome::Verified);
    // Exactly one scan follows the copy, and it receives the offer that was passed with the
    // confirmation.
    ASSERT_EQ(scanOffers.size(), 1u);
    EXPECT_EQ(scanOffers.front(), package.offer);

    const QStringList said = announcements();
    // value(0) gives an empty string when nothing was announced, so the test fails with a readable
    // difference instead of stopping on a bad index.
    EXPECT_EQ(said.value(0), QStringLiteral("Adding the recovery kit to TESSARY. Preparing the kit."));
    EXPECT_TRUE(said.contains(QStringLiteral("Copying files.")));
    EXPECT_TRUE(said.contains(QStringLiteral("Verifying integrity.")));
    // This is the free function that words a result, not the fixture's list of what was said; the
    // two must agree.
    EXPECT_TRUE(said.contains(announcement(*job().result, QStringLiteral("TESSARY"))));
}

TEST_F(PreflightKitJobTest, ACancelBeforeTheCopyIsUnderWayIsHonouredAndStartsNoRescan)
{
    model->confirmKitCopy(copyRequest(), package.offer);
    // The job is published, but the copy is not yet built: the request must not be lost.
    model->cancelKitOperation();
    // The copy is built only now, after the cancel was asked for, so the request has to be carried
    // over to it.
    settleAll();
    ASSERT_TRUE(job().result);
    ASSERT_TRUE(std::holds_alternative<RecoveryKitFailure>(*job().result));
    EXPECT_EQ(std::get<RecoveryKitFailure>(*job().result).kind, RecoveryKitFailure::Kind::Cancelled);
    // The cancelled copy leaves no partial folder behind on the volume.
    EXPECT_TRUE(QDir(volume.selection.mountPath).isEmpty());
    // With nothing written, the earlier picture of the drive still holds and no scan is started.
    EXPECT_TRUE(scanOffers.empty());
}

TEST_F(PreflightKitJobTest, AQuitStopsASaveButLeavesAVerificationAlone)
{
    using Work = PreflightModel::QuitSensitiveWork;
    EXPECT_EQ(model->quitSensitiveWork(), Work::None);
    model->saveOfflineKit(context, std::nullopt);
    EXPECT_EQ(model->quitSensitiveWork(), Work::RecoveryKit);
    // This only asks the save to stop; the job reaches its Cancelled result when the executor
    // runs.
    model->stopWorkBeforeQuit();
    settleAll();
    ASSERT_TRUE(job().result);
    ASSERT_TRUE(std::holds_alternative<RecoveryKitFailure>(*job().result));
    EXPECT_EQ(std::get<RecoveryKitFailure>(*job().result).kind, RecoveryKitFailure::Kind::Cancelled);
    EXPECT_EQ(model->quitSensitiveWork(), Work::None);

    // A verification changes nothing on disk: a quit need not ask about it.
    const QString folder = savedKit();
    const RecoveryKitFolderReport kit = RecoveryKitFolderReport::make(
        QFileInfo(folder).fileName(), folder, RecoveryKitState::Verified, true, false, true, {}, 3);
    model->verifyKit(kit, std::nullopt, QStringLiteral("Kits"));
    // savingKit() is true for a verification too, so it cannot be used to decide whether a quit
    // needs a question. quitSensitiveWork() tells the kinds of job apart.
    EXPECT_TRUE(model->savingKit());
    EXPECT_EQ(model->quitSensitiveWork(), Work::None);
    settleAll();
}

TEST_F(PreflightKitJobTest, JobsAreRefusedWhileAnotherRunsAndAConfirmationAlwaysCloses)
{
    model->confirmKitCopy(copyRequest(), std::nullopt);
    // A copy, because job() refers to the live value; comparing that with itself would prove
    // nothing.
    const KitOperation running = job();
    model->requestKitCopy(copyRequest());
    // While a job runs, the request does not even open its question.
    EXPECT_FALSE(model->pendingKitCopy());
    model->confirmKitCopy(copyRequest(), std::nullopt);
    model->saveOfflineKit(context, QStringLiteral("plan"));
    // Neither the second copy nor the save changed the running job, and the save was refused
    // before asking for a folder.
    EXPECT_EQ(job(), running);
    EXPECT_TRUE(folderRequests.empty());
    // Ignored while the job still runs, so its progress cannot be dismissed from view. The same
    // call clears it once it has finished.
    model->dismissKitResult();
    EXPECT_TRUE(model->kitOperation());
    settleAll();
    model->dismissKitResult();
    EXPECT_FALSE(model->kitOperation());
}

TEST_F(PreflightKitJobTest, AFolderSaveIsRememberedAndReplacesTheShownKit)
{
    const QString key = QStringLiteral("plan-7");
    // Nothing is remembered under this key yet, so the check ends with no kit. It does make the
    // key the shown one, which is why the later save under it refreshes the shown kit.
    model->restoreLocalKit(key, false, false);
    settleAll();
    EXPECT_FALSE(model->savedLocalKit());
    EXPECT_FALSE(model->checkingLocalKit());

    const QString folder = savedKit(key);
    ASSERT_EQ(folderRequests.size(), 1u);
    EXPECT_EQ(folderRequests.front().message,
              QStringLiteral("Tessary creates a new folder here with START HERE, your plan, the verified OpenCore "
                             "Legacy Patcher package and a checksum list."));
    EXPECT_EQ(job().kind, KitOperation::Kind::SaveToFolder);
    EXPECT_EQ(job().volumeName, QStringLiteral("Kits"));
    // A save to a folder touches no USB drive, so no scan follows it.
    EXPECT_TRUE(scanOffers.empty());
    // The forced re-check of the shown key runs after the save.
    settleAll();
    ASSERT_TRUE(model->savedLocalKit())
        << model->localKitMessage().value_or(QStringLiteral("no message")).toStdString();
    EXPECT_EQ(model->savedLocalKit()->path, folder);
    EXPECT_EQ(model->savedLocalKit()->state, RecoveryKitState::Verified);
    EXPECT_FALSE(model->localKitMessage());
    // The save's own check is the only hashing: remembering the kit reuses it.
    EXPECT_EQ(cacheHashes, 0);

    // The same key again is no new check unless forced; a forced one may open the kit.
    model->restoreLocalKit(key, false, true);
    // The check is skipped altogether, so the wish to open the kit is not acted on either.
    EXPECT_EQ(harness.executor->pending(), 0u);
    model->restoreLocalKit(key, true, true);
    settleAll();
    // One entry, from the forced call: the page is shown after the kit has verified again.
    EXPECT_EQ(shown, QStringList{QDir(folder).filePath(QStringLiteral("START HERE.html"))});

    // A kit changed since is hashed again when it is restored, and no longer verifies.
    QDirIterator pages(folder, {QStringLiteral("*.html")}, QDir::Files);
    QString plan;
    // Looks for a page other than START HERE, so that the edit hits another file of the kit. If
    // several match, the last one found is used.
    while (pages.hasNext()) {
        const QString page = pages.next();
        if (!page.endsWith(QStringLiteral("START HERE.html")))
            plan = page;
    }
    ASSERT_FALSE(plan.isEmpty());
    // Replacing the page with seven bytes changes the file on disk, so the stored result no longer
    // applies.
    kittest::writeBytes(plan, "changed");
    model->restoreLocalKit(key, true, false);
    settleAll();
    // The count goes from 0 to 1: the forced checks before the edit reused the stored result, and
    // this one had to read the kit.
    EXPECT_EQ(cacheHashes, 1);
    ASSERT_TRUE(model->savedLocalKit());
    EXPECT_EQ(model->savedLocalKit()->state, RecoveryKitState::FailedVerification);
}

// A byte of the saved kit changed through a shared writable mapping leaves its size and times as
// they were. While the mapping lasts nothing is kept for the kit, so a check that may reuse results
// reads the files afresh, as "Open Recovery Kit" and "Verify Again" do, and each finds the change.
TEST_F(PreflightKitJobTest, AChangeThroughASharedMappingIsFoundByEveryCheck)
{
    const QString key = QStringLiteral("plan-9");
    const QString folder = savedKit(key);
    settleAll();
    // The mapping is opened while the package is still intact, and stays open to the end of the
    // test.
    kittest::SharedMapping mapping(QDir(folder).filePath(QStringLiteral("OpenCore-Patcher-2.4.1.pkg")));
    ASSERT_TRUE(mapping.isMapped());
    model->restoreLocalKit(key, true, false);
    settleAll();
    ASSERT_TRUE(model->savedLocalKit());
    ASSERT_EQ(model->savedLocalKit()->state, RecoveryKitState::Verified);
    // The kit has just verified, yet no result is stored: with a writable mapping open, its bytes
    // could change without a trace in size or times.
    EXPECT_FALSE(cache->result(folder)) << "kept while mapped for writing";
    // Taken before the byte changes, so the next check can be shown to cost exactly one more
    // hashing.
    const int hashes = cacheHashes;

    mapping.flip(200);
    model->restoreLocalKit(key, true, false);
    settleAll();
    ASSERT_TRUE(model->savedLocalKit());
    EXPECT_EQ(model->savedLocalKit()->state, RecoveryKitState::FailedVerification);
    EXPECT_EQ(cacheHashes, hashes + 1);

    // Asks to open the kit as well. Since it does not verify, the message is set and nothing is
    // shown.
    model->restoreLocalKit(key, true, true);
    settleAll();
    ASSERT_TRUE(model->savedLocalKit());
    EXPECT_EQ(model->savedLocalKit()->state, RecoveryKitState::FailedVerification);
    EXPECT_EQ(model->localKitMessage(),
              QStringLiteral("The saved kit did not verify. Save a new kit before relying on it."));
    EXPECT_TRUE(shown.isEmpty());

    // The report claims Verified on purpose. The job must find the mismatch in the files and not
    // trust the state it was handed.
    const RecoveryKitFolderReport report = RecoveryKitFolderReport::make(
        QFileInfo(folder).fileName(), folder, RecoveryKitState::Verified, true, false, true, {}, 4);
    model->verifyKit(report, QStringLiteral("disk4"), QStringLiteral("TESSARY"));
    settleAll();
    ASSERT_TRUE(model->kitOperation() && job().result);
    ASSERT_TRUE(std::holds_alternative<KitOperation::VerifyFailed>(*job().result));
    EXPECT_EQ(std::get<KitOperation::VerifyFailed>(*job().result).integrity.outcome,
              OfflineKitIntegrity::Outcome::Mismatch);
    EXPECT_FALSE(cache->result(folder));
}

TEST_F(PreflightKitJobTest, RememberingAndRestoringFailuresHaveTheirSentences)
{
    // The locations file sits under a plain file, so it cannot be written.
    QFile blocker(root.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Only the empty file is needed: a path that runs through a plain file cannot be created as a
    // folder.
    blocker.close();
    const auto identity = std::make_shared<SameVolume>();
    harness.services.kitLocations = std::make_shared<SavedRecoveryKitStore>(
        root.filePath(QStringLiteral("blocker/RecoveryKitLocations.json")), identity, mountTable());
    // The model is rebuilt to take up the new store. The signal spy still watches the model
    // replaced here, so announcements() would not see what the new one says.
    model = harness.make();

    const QString folder = savedKit(QStringLiteral("plan-7"));
    // The kit itself is complete, so the save counts as a success and the failure to remember it
    // becomes a separate message.
    EXPECT_TRUE(std::holds_alternative<KitCopySuccess>(*job().result));
    EXPECT_EQ(model->localKitMessage(),
              QStringLiteral("Saved successfully, but Tessary couldn’t remember this location for next time."));

    // A remembered kit whose folder is gone cannot be restored.
    const auto store =
        std::make_shared<SavedRecoveryKitStore>(root.filePath(QStringLiteral("Locations.json")), identity);
    // Has to come before the folder is removed, because SameVolume gives no identity for a path
    // that does not exist.
    store->remember(folder, QStringLiteral("plan-8"));
    harness.services.kitLocations = store;
    model = harness.make();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // No force is needed, since this model has not yet checked the key.
    model->restoreLocalKit(QStringLiteral("plan-8"), false, false);
    EXPECT_TRUE(model->checkingLocalKit());
    settleAll();
    EXPECT_FALSE(model->checkingLocalKit());
    EXPECT_FALSE(model->savedLocalKit());
    EXPECT_EQ(model->localKitMessage(),
              QStringLiteral("The saved recovery kit is unavailable. Reconnect its disk or save a new kit."));
}

TEST_F(PreflightKitJobTest, AStoppedVerificationIsNotCachedButMergedIntoTheUSBScan)
{
    const QString folder = savedKit();
    // Drops the result left by the save. Otherwise the stopped verification could appear to have
    // stored one.
    cache->invalidate();
    RecoveryUSBReport drive;
    drive.id = QStringLiteral("disk4");
    drive.name = QStringLiteral("SanDisk");
    RecoveryKitFolderReport kit = RecoveryKitFolderReport::make(QFileInfo(folder).fileName(), folder,
                                                                RecoveryKitState::Verified, true, false, true, {}, 3);
    drive.kits = QList<RecoveryKitFolderReport>{kit};
    // Set before the scan runs, so the model holds a drive listing this kit for the verification
    // to update.
    scanAnswer = {{drive}, std::nullopt};
    model->verifyRecoveryUSB(std::nullopt);
    settleAll();
    ASSERT_TRUE(model->recoveryUSB());
    const std::size_t scans = scanOffers.size();

    model->verifyKit(kit, QStringLiteral("disk4"), QStringLiteral("TESSARY"));
    EXPECT_EQ(job().progress.phase, RecoveryKitPhase::Verifying);
    EXPECT_EQ(job().folder, folder);
    // Asked for before the executor has run the verification, so it stops without a verdict on the
    // files.
    model->cancelKitOperation();
    settleAll();
    ASSERT_TRUE(std::holds_alternative<KitOperation::VerifyFailed>(*job().result));
    const OfflineKitIntegrity stopped = std::get<KitOperation::VerifyFailed>(*job().result).integrity;
    EXPECT_EQ(stopped.outcome, OfflineKitIntegrity::Outcome::Cancelled);
    EXPECT_FALSE(cache->result(folder));
    // The stopped result is merged into the drive already shown, which avoids a new scan; the
    // count below confirms that none ran.
    EXPECT_EQ(model->recoveryUSB()->drives.front(), drive.updatingKit(folder, stopped));
    // Shows that the merge changed something. Without this, the check above would also pass if
    // updatingKit left the drive as it was.
    EXPECT_NE(model->recoveryUSB()->drives.front(), drive);
    EXPECT_EQ(announcements().last(), QStringLiteral("Verification stopped. Nothing was changed."));
    EXPECT_EQ(scanOffers.size(), scans);

    // The same kit verified to the end is stored, so it was the stop that kept the first result
    // out of the cache.
    model->verifyKit(kit, QStringLiteral("disk4"), QStringLiteral("TESSARY"));
    settleAll();
    ASSERT_TRUE(std::holds_alternative<KitOperation::Verified>(*job().result));
    ASSERT_TRUE(cache->result(folder));
    EXPECT_EQ(cache->result(folder)->outcome, OfflineKitIntegrity::Outcome::Verified);
}

TEST_F(PreflightKitJobTest, DestinationsAreTheLabelledVolumesOfNonBackupDisks)
{
    StorageInventory storage;
    // This disk is flagged as a backup, so its volume is left out although it carries the expected
    // TESSARY label.
    ExternalDisk backup{QStringLiteral("disk3"), QStringLiteral("Backup"), {}, {}, {}, true, {}};
    backup.volumes = {{QStringLiteral("TESSARY"), QStringLiteral("/Volumes/TESSARY 1"), 5, {}}};
    ExternalDisk stick{QStringLiteral("disk4"), QStringLiteral("SanDisk"), {}, {}, {}, false, {}};
    // Photos is dropped for its label, while the tools volume and the macOS installer volume stay.
    // Of the four volumes on both disks, two remain, in their original order.
    stick.volumes = {{QStringLiteral("Photos"), QStringLiteral("/Volumes/Photos"), 7, {}},
                     {QStringLiteral("Tessary Tools"), QStringLiteral("/Volumes/Tessary Tools"), 9, {}},
                     {QStringLiteral("Install macOS Sonoma"), QStringLiteral("/Volumes/Install macOS Sonoma"), 11, {}}};
    storage.externalDisks = QList<ExternalDisk>{backup, stick};
    // The inventory is captured by value, so the hook keeps returning this picture, and the model
    // is rebuilt to use it.
    harness.services.storage = [storage](const std::optional<TimeMachineStatus> &) { return storage; };
    model = harness.make();
    // Before the first refresh no storage has been read, so there are no destinations to offer.
    EXPECT_TRUE(model->usbDestinations().isEmpty());
    model->refresh();
    settleAll();
    const QList<RecoveryToolsVolumeSelection> expected{
        {QStringLiteral("disk4"), QStringLiteral("Tessary Tools"), QStringLiteral("/Volumes/Tessary Tools"), 9},
        {QStringLiteral("disk4"), QStringLiteral("Install macOS Sonoma"),
         QStringLiteral("/Volumes/Install macOS Sonoma"), 11}};
    EXPECT_EQ(model->usbDestinations(), expected);

    // No message comes back, because the hook reported that the folder was shown.
    EXPECT_EQ(model->openKitFolder(root.path()), std::nullopt);
    EXPECT_EQ(shown, QStringList{root.path()});
}

} // namespace
} // namespace corbelan

namespace corbelan {
namespace {

// "Open Recovery Kit" re-checks the remembered kit and shows it; when no file manager could be
// asked, the reason is the remembered kit's own line, beside the button, not the kit error line
// at the foot of the area.
TEST(PreflightRememberedKit, OpeningItWithoutAFileManagerSaysSoBesideIt)
{
    testing::PreflightHarness harness;
    harness.rememberKits();
    QStringList shown;
    // Records the path and then reports failure, so the test knows which path the message should
    // name.
    harness.services.showInFolder = [&shown](const QString &path) {
        shown << path;
        return false;
    };
    const auto model = harness.make();
    const QString kit = harness.folder.filePath(QStringLiteral("Tessary Recovery Kit – MacBookPro11,3"));
    kittest::makeKitFolder(kit);
    // Remembered after the model was built: the model looks the location up when asked to restore,
    // not when it is made.
    harness.services.kitLocations->remember(kit, QStringLiteral("plan"));

    model->restoreLocalKit(QStringLiteral("plan"), true, true);
    harness.settle();
    ASSERT_TRUE(model->savedLocalKit());
    // The kit has to verify first. Otherwise it would not be shown at all, and the message would
    // be about the failed check.
    ASSERT_EQ(model->savedLocalKit()->state, RecoveryKitState::Verified);
    ASSERT_EQ(shown.size(), 1);
    // The message is built from the path the hook really received, so it must name the same item
    // that could not be shown.
    EXPECT_EQ(model->localKitMessage(), PreflightModel::noFileManagerMessage(shown.first()));
    EXPECT_FALSE(model->kitError());
}

} // namespace
} // namespace corbelan
