#include "models/InstallerUSBFlow.h"

#include "CaseName.h"
#include "ManualTimers.h"
#include "ModelTesting.h"
#include "PreflightTesting.h"
#include "models/PreflightModel.h"
#include "models/PreflightServices.h"
#include "process/ProcessToolRunner.h"
#include "testing/FixtureInstallerUSBRunning.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace std::chrono_literals;
using testing::deliver;
using Stage = InstallerUSBGuide::Stage;
using Outcome = InstallerUSBGuide::Outcome;
using KitState = InstallerUSBGuide::KitState;
using Flow = InstallerUSBFlow;

constexpr qint64 kDiskBytes = 64'000'000'000;

TimeMachineStatus configured()
{
    TimeMachineStatus status;
    status.state = TimeMachineStatus::State::Configured;
    return status;
}

// The controller as far as the flow sees it: values the test sets, calls it records.
class FakeHost final : public InstallerUSBFlowHost
{
public:
    const std::optional<InstallerUSBGuide> &guide() const override { return guideValue; }
    void publishGuide(std::optional<InstallerUSBGuide> guide) override
    {
        guideValue = std::move(guide);
        ++guidePublications;
    }
    const std::optional<StorageInventory> &storage() const override { return storageValue; }
    void publishStorage(const StorageInventory &storage) override { storageValue = storage; }
    const std::optional<TimeMachineStatus> &timeMachine() const override { return timeMachineValue; }
    const std::optional<RecoveryUSBScan> &recoveryUSB() const override { return scanValue; }
    void publishRecoveryUSB(const RecoveryUSBScan &scan) override { scanValue = scan; }
    bool verifyingRecoveryUSB() const override { return verifying; }
    bool savingKit() const override { return kitValue && kitValue->isRunning(); }
    const std::optional<KitOperation> &kitOperation() const override { return kitValue; }
    QList<RecoveryToolsVolumeSelection> usbDestinations() const override { return destinations; }
    // Refuses as the controller does while a connected-USB check or a kit job runs.
    void confirmKitCopy(const PendingKitCopy &request, const std::optional<PatcherDownloadOffer> &) override
    {
        copyRequests.append(request);
        if (verifying || savingKit())
            return;
        KitOperation job;
        job.id = QUuid::createUuid();
        job.kind = KitOperation::Kind::CopyToUSB;
        job.driveID = request.selection.diskID;
        kitValue = job;
    }
    void verifyRecoveryUSB(const std::optional<PatcherDownloadOffer> &) override { ++usbChecks; }
    void refresh() override { ++refreshes; }
    void invalidateInstallerEvidence() override { ++evidenceResets; }
    void announce(const QString &message) override { announcements.append(message); }

    std::optional<InstallerUSBGuide> guideValue;
    std::optional<StorageInventory> storageValue;
    std::optional<TimeMachineStatus> timeMachineValue = configured();
    std::optional<RecoveryUSBScan> scanValue;
    std::optional<KitOperation> kitValue;
    QList<RecoveryToolsVolumeSelection> destinations;
    QList<PendingKitCopy> copyRequests;
    bool verifying = false;
    int guidePublications = 0;
    int usbChecks = 0;
    int refreshes = 0;
    int evidenceResets = 0;
    QStringList announcements;
};

StorageInventory storageWith(const QString &diskID, const QString &volume)
{
    ExternalDisk disk;
    disk.id = diskID;
    disk.name = QStringLiteral("Flash");
    disk.sizeBytes = kDiskBytes;
    disk.volumes = {{volume, QStringLiteral("/Volumes/") + volume, 1'000'000'000, QStringLiteral("ExFAT")}};
    StorageInventory inventory;
    inventory.externalDisks = QList<ExternalDisk>{disk};
    return inventory;
}

RecoveryUSBReport driveReport()
{
    RecoveryUSBReport report;
    report.id = QStringLiteral("disk4");
    report.name = QStringLiteral("Flash");
    report.sizeBytes = kDiskBytes;
    report.gptLayout = USBEvidence::Found;
    report.efiPartition = USBEvidence::Found;
    report.installerFiles = USBEvidence::Found;
    // Compared with the target name without regard to case.
    report.installerName = QStringLiteral("sonoma");
    return report;
}

LocalInstaller sonoma()
{
    LocalInstaller installer;
    installer.path = QStringLiteral("/Applications/Install macOS Sonoma.app");
    installer.name = QStringLiteral("Install macOS Sonoma");
    installer.version = QStringLiteral("14.6");
    return installer;
}

PatcherDownloadOffer offer()
{
    PatcherDownloadOffer offer;
    offer.version = QStringLiteral("2.0.0");
    return offer;
}

class InstallerUSBFlowTest : public ::testing::Test
{
protected:
    InstallerUSBFlowTest()
    {
        services.executor = executor;
        services.timers = timers;
        services.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
        services.storage = [this](const std::optional<TimeMachineStatus> &) { return freshStorage; };
        services.usbScan = [this](const std::optional<TimeMachineStatus> &,
                                  const std::optional<PatcherDownloadOffer> &) {
            ++usbScans;
            return freshScan;
        };
        InstallerUSBServices &usb = services.installerUSB;
        usb.runs = runs;
        usb.identify = [this](const AppleInstallerUSBCommand::Choice &) { return identified; };
        usb.lacksPartitionMap = [this](const QString &) { return lacksPartitionMap; };
        usb.packageVerifies = [this](const PatcherDownloadRecord &, const PatcherDownloadOffer &) {
            return packageVerifies;
        };
        usb.trustedInstaller = [this](const QString &) { return trusted; };
        usb.fileExists = [](const QString &) { return true; };
        usb.hasBackup = [](const QString &) { return false; };
        usb.listFolder = [this](const QString &) { return listing; };
        usb.savedDownload = [this](const PatcherDownloadOffer &) { return saved; };
        usb.copyText = [this](const QString &text) {
            copied.append(text);
            return clipboardAccepts;
        };
        usb.openTerminal = [this] {
            ++terminalOpens;
            return terminalPresent;
        };
        usb.elapsed = [this] { return clock; };
        usb.turnEventLoop = [this](std::chrono::milliseconds slice) {
            clock += slice;
            ++slices;
            deliver();
        };
        host.storageValue = freshStorage;
        flow = std::make_unique<Flow>(services, host);
    }

    [[nodiscard]] InstallerUSBConfig config(bool needsOpenCore = false) const
    {
        InstallerUSBConfig made;
        made.targetName = QStringLiteral("Sonoma");
        made.needsOpenCore = needsOpenCore;
        made.modelId = QStringLiteral("MacBookPro11,4");
        made.patcherAvailable = true;
        made.offer = offer();
        made.host = QStringLiteral("this Mac");
        made.kitRequest = [this](const RecoveryToolsVolumeSelection &volume, const RecoveryUSBSummary &summary,
                                 bool) -> std::optional<PendingKitCopy> {
            if (!kitWritable)
                return std::nullopt;
            return PendingKitCopy(volume, QStringLiteral("Flash"), summary, {}, false, QStringLiteral("this Mac"),
                                  QStringLiteral("Sonoma"), std::nullopt);
        };
        return made;
    }

    void settle()
    {
        for (int round = 0; round < 20 && executor->pending() > 0; ++round) {
            executor->runAll();
            deliver();
        }
        deliver();
    }

    // A drive chosen and acknowledged at stage choose.
    void chosen(bool includeKit = false)
    {
        flow->prepare(sonoma(), config());
        flow->setIncludeKit(includeKit);
        flow->select(0);
        flow->acknowledge(true);
    }

    // A run started for the chosen drive.
    FixtureInstallerUSBRun &started(bool includeKit = false)
    {
        chosen(includeKit);
        flow->confirm();
        settle();
        EXPECT_EQ(guide().stage, Stage::Authorizing);
        return *runs->last();
    }

    // A creation Apple's tool reported done, read back from `scan`.
    void created(const RecoveryUSBScan &scan, bool includeKit)
    {
        freshScan = scan;
        started(includeKit).finish(InstallerUSBResult::created(QStringLiteral("/Volumes/Install macOS Sonoma")));
        deliver();
        settle();
    }

    [[nodiscard]] const InstallerUSBGuide &guide() const { return *host.guideValue; }
    [[nodiscard]] QString lastAnnouncement() const
    {
        return host.announcements.isEmpty() ? QString() : host.announcements.last();
    }

    std::shared_ptr<testing::HeldExecutor> executor = std::make_shared<testing::HeldExecutor>();
    std::shared_ptr<testing::ManualTimers> timers = std::make_shared<testing::ManualTimers>();
    std::shared_ptr<FixtureInstallerUSBRunning> runs = std::make_shared<FixtureInstallerUSBRunning>();
    StorageInventory freshStorage = storageWith(QStringLiteral("disk4"), QStringLiteral("Stick"));
    RecoveryUSBScan freshScan{{driveReport()}, std::nullopt};
    std::optional<InstallerUSBTarget> identified = InstallerUSBTarget{QStringLiteral("disk4"),
                                                                      QStringLiteral("/Volumes/Stick"),
                                                                      QStringLiteral("Stick"),
                                                                      QStringLiteral("UUID-1"),
                                                                      QStringLiteral("Flash"),
                                                                      kDiskBytes,
                                                                      false};
    bool packageVerifies = true;
    bool trusted = true;
    // The chosen disk has a file system on the whole disk and no partition map.
    bool lacksPartitionMap = false;
    bool kitWritable = true;
    std::optional<QStringList> listing = QStringList{};
    std::optional<PatcherDownloadRecord> saved;
    QStringList copied;
    bool clipboardAccepts = true;
    int terminalOpens = 0;
    bool terminalPresent = true;
    int usbScans = 0;
    std::chrono::milliseconds clock{0};
    int slices = 0;
    PreflightServices services;
    FakeHost host;
    std::unique_ptr<Flow> flow;
};

// --- Opening and choosing -------------------------------------------------------------------

TEST_F(InstallerUSBFlowTest, OpeningOffersTheEligibleVolumesAndChoosingReadsWhatTheDriveHolds)
{
    saved = PatcherDownloadRecord{};
    listing = QStringList{QStringLiteral(".hidden"), QStringLiteral("Install macOS Sonoma.app"),
                          QStringLiteral("a"),       QStringLiteral("b"),
                          QStringLiteral("c"),       QStringLiteral("d"),
                          QStringLiteral("e"),       QStringLiteral("f")};
    flow->prepare(sonoma(), config(true));
    ASSERT_TRUE(host.guideValue);
    EXPECT_EQ(guide().choices.size(), 1);
    EXPECT_TRUE(guide().includeKit);
    // OpenCore is needed and a verified package is saved for the offer.
    EXPECT_TRUE(guide().includePatcher);
    EXPECT_EQ(host.usbChecks, 1);

    flow->acknowledge(true);
    EXPECT_FALSE(guide().acknowledged);
    flow->select(0);
    flow->acknowledge(true);
    EXPECT_TRUE(guide().acknowledged);
    ASSERT_TRUE(guide().contents);
    EXPECT_EQ(guide().contents->names.size(), Flow::kContentsShown);
    EXPECT_EQ(guide().contents->total, 7);
    EXPECT_EQ(guide().existingInstaller, QStringLiteral("Install macOS Sonoma.app"));

    flow->select(std::nullopt);
    EXPECT_FALSE(guide().acknowledged || guide().contents || guide().existingInstaller);
}

// --- Checks before erasing ------------------------------------------------------------------

struct CheckCase
{
    std::string name;
    bool packageVerifies;
    bool identified;
    bool trusted;
    bool replaced; // the fresh reading shows another drive
    bool filesFail;
    QString message;
    bool keepsSelection;
    bool keepsAcknowledgement;
    bool lacksPartitionMap = false;
};

class InstallerUSBCheckTest : public InstallerUSBFlowTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(InstallerUSBCheckTest, ARefusalReturnsToChoosingWithItsOwnMessage)
{
    const CheckCase &row = GetParam();
    saved = PatcherDownloadRecord{};
    packageVerifies = row.packageVerifies;
    trusted = row.trusted;
    lacksPartitionMap = row.lacksPartitionMap;
    if (!row.identified)
        identified.reset();
    runs->setFailToMake(row.filesFail);
    flow->prepare(sonoma(), config());
    flow->setIncludePatcher(true);
    flow->select(0);
    flow->acknowledge(true);
    if (row.replaced)
        freshStorage = storageWith(QStringLiteral("disk5"), QStringLiteral("Other"));
    flow->confirm();
    EXPECT_EQ(guide().stage, Stage::Checking);
    settle();

    EXPECT_EQ(guide().stage, Stage::Choose);
    EXPECT_EQ(guide().message, row.message);
    EXPECT_EQ(lastAnnouncement(), row.message);
    EXPECT_EQ(guide().selected.has_value(), row.keepsSelection);
    EXPECT_EQ(guide().acknowledged, row.keepsAcknowledgement);
    EXPECT_FALSE(runs->last() && runs->last()->started());
    // The fresh reading is published whatever the checks found.
    EXPECT_EQ(host.storageValue, freshStorage);
    if (row.replaced && row.message == Flow::kDriveNotConfirmed) {
        ASSERT_EQ(guide().choices.size(), 1);
        EXPECT_EQ(guide().choices.first().diskID, QStringLiteral("disk5"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerUSBCheckTest,
    ::testing::Values(
        // Only the package message shows when everything is wrong at once.
        CheckCase{"everythingWrong", false, false, false, true, false, Flow::kPackageNotVerified, true, false},
        CheckCase{"driveReplaced", true, true, true, true, false, Flow::kDriveNotConfirmed, false, false},
        CheckCase{"driveNotIdentified", true, false, true, false, false, Flow::kDriveNotConfirmed, false, false},
        // A stick refused for having no partition map is told what it needs.
        CheckCase{"noPartitionMap", true, false, true, false, false, Flow::kNoPartitionMap, false, false, true},
        CheckCase{"installerNotApple", true, true, false, false, false, Flow::kInstallerNotTrusted, true, true},
        CheckCase{"noProgressFiles", true, true, true, false, true, Flow::kFilesFailed, true, true}),
    CaseName());

TEST_F(InstallerUSBFlowTest, BothOptionsWithoutASavedPackageStayAtChooseWithoutChecking)
{
    chosen(true);
    flow->setIncludePatcher(true);
    flow->confirm();
    EXPECT_EQ(guide().stage, Stage::Choose);
    EXPECT_EQ(guide().message, Flow::kPackageUnavailable);
    EXPECT_EQ(lastAnnouncement(), Flow::kPackageUnavailable);
    EXPECT_EQ(executor->pending(), 0u);
}

// --- The run and its results ----------------------------------------------------------------

TEST_F(InstallerUSBFlowTest, AuthorizationMovesTheStageToCreatingWhileTheLogStillPrepares)
{
    FixtureInstallerUSBRun &run = started();
    EXPECT_EQ(run.installerApp(), sonoma().path);
    EXPECT_EQ(run.target(), *identified);
    EXPECT_EQ(guide().target, identified);
    EXPECT_EQ(host.evidenceResets, 1);
    EXPECT_EQ(lastAnnouncement(), Flow::kAskingPassword);

    InstallerUSBProgress preparing;
    preparing.percent = 3;
    run.setProgress(preparing);
    timers->advance(Flow::kTick);
    EXPECT_EQ(guide().stage, Stage::Authorizing);
    EXPECT_EQ(guide().progress, InstallerUSBProgress());

    run.setAuthorized(true);
    timers->advance(Flow::kTick);
    EXPECT_EQ(guide().stage, Stage::Creating);
    EXPECT_EQ(guide().progress, preparing);
    EXPECT_TRUE(flow->running());
}

TEST_F(InstallerUSBFlowTest, LogTextShowsTheLastTwelveNonEmptyLines)
{
    EXPECT_FALSE(flow->logText());
    FixtureInstallerUSBRun &run = started();
    EXPECT_EQ(flow->logText(), Flow::kNoOutput);
    QString log;
    for (int line = 1; line <= 14; ++line)
        log += QStringLiteral("line %1\r\n").arg(line);
    run.setLog(log);
    const QStringList lines = flow->logText()->split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.first(), QStringLiteral("line 3"));
    EXPECT_EQ(lines.last(), QStringLiteral("line 14"));
}

struct ResultCase
{
    std::string name;
    InstallerUSBResult result;
    Stage stage;
    std::optional<Outcome> outcome;
    QString announcement;
};

QString erased(const char *text)
{
    return QString::fromUtf8(text) + QStringLiteral(" Nothing was erased.");
}

ResultCase refusal(const char *reason, const char *text)
{
    return {std::string("refused_") + QString::fromLatin1(reason).replace('-', '_').toStdString(),
            InstallerUSBResult::refused(QString::fromLatin1(reason)), Stage::Finished, Outcome::refused(erased(text)),
            erased(text)};
}

class InstallerUSBResultTest : public InstallerUSBFlowTest, public ::testing::WithParamInterface<ResultCase>
{
};

TEST_P(InstallerUSBResultTest, EachResultSetsStageOutcomeAndAnnouncement)
{
    const ResultCase &row = GetParam();
    FixtureInstallerUSBRun &run = started();
    run.finish(row.result);
    EXPECT_EQ(guide().stage, Stage::Authorizing) << "the result is applied on the main thread's next turn";
    deliver();
    EXPECT_EQ(guide().stage, row.stage);
    EXPECT_EQ(guide().outcome, row.outcome);
    EXPECT_EQ(lastAnnouncement(), row.announcement);
    EXPECT_FALSE(row.announcement.isEmpty());
    // The tick ends with the run.
    EXPECT_EQ(timers->active(), 0u);
    if (row.result.kind == InstallerUSBResult::Kind::AuthorizationDeclined) {
        EXPECT_EQ(guide().message, Flow::kDeclined);
        EXPECT_FALSE(guide().acknowledged);
        EXPECT_EQ(run.cleanUps(), 1);
        EXPECT_FALSE(flow->logText());
    } else {
        // The run stays for its log until the flow is closed or restarted.
        EXPECT_EQ(run.cleanUps(), 0);
        flow->restartChoice();
        EXPECT_EQ(run.cleanUps(), 1);
        EXPECT_EQ(guide().stage, Stage::Choose);
        EXPECT_FALSE(guide().outcome || guide().target || guide().selected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerUSBResultTest,
    ::testing::Values(
        refusal("tool-missing", "Apple’s installer tool wasn’t found in this installer."),
        refusal("tool-owner", "Tessary couldn’t confirm this installer is Apple’s, so it didn’t run it."),
        refusal("tool-writable", "Tessary couldn’t confirm this installer is Apple’s, so it didn’t run it."),
        refusal("tool-signature", "Tessary couldn’t confirm this installer is Apple’s, so it didn’t run it."),
        refusal("destination-unavailable", "The drive isn't available any more."),
        refusal("destination-changed", "The drive changed after you chose it."),
        refusal("destination-internal", "That's an internal disk."),
        refusal("time-machine", "That drive is a Time Machine destination."),
        refusal("time-machine-unknown",
                "Time Machine destinations could not be checked safely. Try again when macOS can read them."),
        refusal("partition-changed", "The USB partition layout changed or is unsupported. Choose the drive again."),
        refusal("Time-Machine", "A safety check stopped the erase."),
        ResultCase{"couldNotStart", InstallerUSBResult::couldNotStart(QStringLiteral("No prompt.")), Stage::Finished,
                   Outcome::refused(erased("No prompt.")), erased("No prompt.")},
        ResultCase{"failed", InstallerUSBResult::failed(QStringLiteral("Apple’s tool reported an error.")),
                   Stage::Finished, Outcome::failed(QStringLiteral("Apple’s tool reported an error.")),
                   QStringLiteral("Apple’s tool reported an error.")},
        ResultCase{"stopped", InstallerUSBResult::stopped(), Stage::Finished, Outcome::stopped(),
                   Flow::kStoppedAnnouncement},
        ResultCase{"declined", InstallerUSBResult::authorizationDeclined(), Stage::Choose, std::nullopt,
                   Flow::kDeclined}),
    CaseName());

TEST_F(InstallerUSBFlowTest, AResultForAReplacedGuideChangesNothing)
{
    FixtureInstallerUSBRun &run = started();
    flow->prepare(sonoma(), config());
    // The replaced guide's run was cleaned up with it.
    EXPECT_EQ(run.cleanUps(), 1);
    const InstallerUSBGuide fresh = guide();
    run.finish(InstallerUSBResult::failed(QStringLiteral("late")));
    deliver();
    EXPECT_EQ(guide(), fresh);
}

// --- Reading the new USB back ---------------------------------------------------------------

struct ReadBackCase
{
    std::string name;
    QList<RecoveryUSBReport> drives;
    bool includeKit;
    Outcome outcome;
    KitState kit;
};

RecoveryUSBReport with(void (*change)(RecoveryUSBReport &))
{
    RecoveryUSBReport report = driveReport();
    change(report);
    return report;
}

class InstallerUSBReadBackTest : public InstallerUSBFlowTest, public ::testing::WithParamInterface<ReadBackCase>
{
};

TEST_P(InstallerUSBReadBackTest, TheDriveFoundAgainDecidesWhetherTheInstallerIsVerified)
{
    const ReadBackCase &row = GetParam();
    kitWritable = false;
    created(RecoveryUSBScan{row.drives, std::nullopt}, row.includeKit);
    EXPECT_EQ(guide().stage, Stage::Finished);
    EXPECT_EQ(guide().outcome, row.outcome);
    EXPECT_EQ(guide().kit, row.kit);
    EXPECT_EQ(guide().progress.phase, InstallerUSBPhase::Done);
    EXPECT_EQ(host.scanValue, freshScan);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerUSBReadBackTest,
    ::testing::Values(
        ReadBackCase{"verified", {driveReport()}, false, Outcome::created(true), KitState::notRequested()},
        ReadBackCase{"verifiedButNotWritable",
                     {driveReport()},
                     true,
                     Outcome::created(true),
                     KitState::failed(Flow::kKitNotWritable)},
        ReadBackCase{"twoCandidates",
                     {driveReport(), driveReport()},
                     true,
                     Outcome::created(false),
                     KitState::failed(Flow::kNotRediscovered)},
        ReadBackCase{"otherSize",
                     {with([](RecoveryUSBReport &report) { report.sizeBytes = 1; })},
                     false,
                     Outcome::created(false),
                     KitState::notRequested()},
        ReadBackCase{"noEFI",
                     {with([](RecoveryUSBReport &report) { report.efiPartition = USBEvidence::Missing; })},
                     true,
                     Outcome::created(false),
                     KitState::failed(Flow::kLayoutNotReady)},
        ReadBackCase{"otherInstaller",
                     {with([](RecoveryUSBReport &report) { report.installerName = QStringLiteral("Ventura"); })},
                     true,
                     Outcome::created(false),
                     KitState::failed(Flow::kNotConfirmed)}),
    CaseName());

// --- The recovery kit onto the new USB ------------------------------------------------------

TEST_F(InstallerUSBFlowTest, TheKitGoesCopyingThenAdded)
{
    host.destinations = {{QStringLiteral("disk4"), QStringLiteral("Install macOS Sonoma"),
                          QStringLiteral("/Volumes/Install macOS Sonoma"), 5'000'000'000}};
    created(freshScan, true);
    EXPECT_EQ(guide().stage, Stage::AddingKit);
    EXPECT_EQ(guide().kit, KitState::copying());
    ASSERT_EQ(host.copyRequests.size(), 1);
    EXPECT_EQ(host.copyRequests.first().selection.volumeName, QStringLiteral("Install macOS Sonoma"));

    // A verification finishing meanwhile is not the copy.
    KitOperation verification;
    verification.kind = KitOperation::Kind::Verify;
    verification.result = KitOperation::Verified{};
    flow->kitOperationPublished(verification);
    deliver();
    EXPECT_EQ(guide().stage, Stage::AddingKit);

    KitOperation copy = *host.kitValue;
    copy.result = KitCopySuccess{};
    host.kitValue = copy;
    flow->kitOperationPublished(copy);
    EXPECT_EQ(guide().kit, KitState::copying()) << "handled on the next turn of the main thread";
    deliver();
    EXPECT_EQ(guide().stage, Stage::Finished);
    EXPECT_EQ(guide().kit, KitState::added());
}

TEST_F(InstallerUSBFlowTest, AddingTheKitAfterAnUnverifiedCreationDoesNothing)
{
    RecoveryUSBScan unverified{{with([](RecoveryUSBReport &report) { report.gptLayout = USBEvidence::Unknown; })},
                               std::nullopt};
    created(unverified, false);
    ASSERT_EQ(guide().outcome, Outcome::created(false));
    const int scans = usbScans;
    flow->addKit();
    settle();
    EXPECT_EQ(guide().stage, Stage::Finished);
    EXPECT_FALSE(guide().includeKit);
    EXPECT_EQ(guide().kit, KitState::notRequested());
    EXPECT_EQ(usbScans, scans);
}

TEST_F(InstallerUSBFlowTest, ARetryDuringAUSBCheckEndsFinishedInsteadOfWaitingForEver)
{
    host.destinations = {{QStringLiteral("disk4"), QStringLiteral("Install macOS Sonoma"),
                          QStringLiteral("/Volumes/Install macOS Sonoma"), 5'000'000'000}};
    created(freshScan, false);
    ASSERT_EQ(guide().outcome, Outcome::created(true));
    host.verifying = true;
    flow->addKit();
    EXPECT_EQ(guide().stage, Stage::AddingKit);
    EXPECT_EQ(guide().kit, KitState::copying());
    // The flow's own read-back runs although a connected-USB check is running.
    settle();
    EXPECT_EQ(host.copyRequests.size(), 1);
    EXPECT_EQ(guide().stage, Stage::Finished);
    EXPECT_EQ(guide().kit, KitState::failed(Flow::kKitNotStarted));
    EXPECT_EQ(lastAnnouncement(), Flow::kKitNotStarted);
}

// --- The Terminal path ----------------------------------------------------------------------

TEST_F(InstallerUSBFlowTest, TheClipboardHoldsTheExactlyQuotedCommandAndATerminalOpens)
{
    const QString volume = QStringLiteral("It's $(x)");
    freshStorage = storageWith(QStringLiteral("disk4"), volume);
    host.storageValue = freshStorage;
    host.scanValue = freshScan;
    // The program's own clipboard writer, reading the text back.
    services.installerUSB.copyText = InstallerUSBServices::system(nullptr, nullptr, true).copyText;
    chosen();
    flow->copyCommand();
    EXPECT_EQ(guide().stage, Stage::Checking);
    settle();
    ASSERT_EQ(guide().stage, Stage::Terminal);
    EXPECT_EQ(terminalOpens, 1);

    const QString tool = sonoma().path + QStringLiteral("/Contents/Resources/createinstallmedia");
    const QString command = QGuiApplication::clipboard()->text();
    EXPECT_EQ(command, QStringLiteral("sudo '") + tool + QStringLiteral("' --volume '/Volumes/It'\\''s $(x)'"));
    QProcess check;
    check.start(QStringLiteral("sh"), {QStringLiteral("-n"), QStringLiteral("-c"), command});
    ASSERT_TRUE(check.waitForFinished(-1));
    EXPECT_EQ(check.exitCode(), 0);
    // The shell reads exactly three words after sudo, with nothing expanded.
    QString printing = command;
    printing.replace(0, 5, QStringLiteral("printf '%s\\n' "));
    QProcess split;
    split.start(QStringLiteral("sh"), {QStringLiteral("-c"), printing});
    ASSERT_TRUE(split.waitForFinished(-1));
    EXPECT_EQ(QString::fromUtf8(split.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{tool, QStringLiteral("--volume"), QStringLiteral("/Volumes/") + volume}));
    EXPECT_TRUE(host.announcements.isEmpty());
}

struct TerminalCase
{
    std::string name;
    bool guid;
    bool bothOptions;
    bool replaced;
    bool clipboardAccepts;
    Stage stage;
    std::optional<QString> message;
    int checks; // background checks started
};

class InstallerUSBTerminalTest : public InstallerUSBFlowTest, public ::testing::WithParamInterface<TerminalCase>
{
};

TEST_P(InstallerUSBTerminalTest, RefusalsLeaveTheDriveAloneAndSaySo)
{
    const TerminalCase &row = GetParam();
    host.scanValue = freshScan;
    if (!row.guid)
        host.scanValue->drives.first().gptLayout = USBEvidence::Unknown;
    clipboardAccepts = row.clipboardAccepts;
    chosen(row.bothOptions);
    flow->setIncludePatcher(row.bothOptions);
    if (row.replaced)
        freshStorage = storageWith(QStringLiteral("disk5"), QStringLiteral("Other"));
    flow->copyCommand();
    EXPECT_EQ(int(executor->pending()), row.checks);
    settle();
    EXPECT_EQ(guide().stage, row.stage);
    EXPECT_EQ(guide().message, row.message);
    EXPECT_EQ(lastAnnouncement(), row.message.value_or(QString()));
    EXPECT_EQ(terminalOpens, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerUSBTerminalTest,
    ::testing::Values(TerminalCase{"notKnownAsGUID", false, false, false, true, Stage::Choose, Flow::kNeedsGUID, 0},
                      TerminalCase{"packageMissing", true, true, false, true, Stage::Choose,
                                   Flow::kPackageUnavailableTerminal, 0},
                      TerminalCase{"driveChanged", true, false, true, true, Stage::Choose, Flow::kDriveChanged, 1},
                      TerminalCase{"clipboardRefuses", true, false, false, false, Stage::Choose, Flow::kCopyFailed, 1}),
    CaseName());

TEST_F(InstallerUSBFlowTest, WithoutATerminalTheCommandIsStillCopiedAndTheFlowSaysSo)
{
    terminalPresent = false;
    host.scanValue = freshScan;
    chosen();
    flow->copyCommand();
    settle();
    EXPECT_EQ(guide().stage, Stage::Terminal);
    EXPECT_EQ(copied.size(), 1);
    EXPECT_EQ(lastAnnouncement(), Flow::kTerminalUnavailable);
}

// --- Stopping before quitting ---------------------------------------------------------------

TEST_F(InstallerUSBFlowTest, StopBeforeQuitGivesASilentRunEightSecondsInTenthSlices)
{
    flow->stopBeforeQuit();
    EXPECT_EQ(slices, 0) << "nothing runs: nothing to wait for";

    FixtureInstallerUSBRun &run = started();
    run.setAuthorized(true);
    timers->advance(Flow::kTick);
    ASSERT_TRUE(flow->running());
    flow->stopBeforeQuit();
    EXPECT_EQ(run.stops(), 1);
    EXPECT_EQ(clock, 8000ms);
    EXPECT_EQ(slices, 80);
    EXPECT_EQ(guide().stage, Stage::Creating);
}

TEST_F(InstallerUSBFlowTest, StopBeforeQuitReturnsOnceTheStoppedResultIsApplied)
{
    FixtureInstallerUSBRun &run = started();
    run.setStopEndsRun(true);
    flow->stopBeforeQuit();
    EXPECT_EQ(slices, 1);
    EXPECT_EQ(guide().stage, Stage::Finished);
    EXPECT_EQ(guide().outcome, Outcome::stopped());
    EXPECT_EQ(lastAnnouncement(), Flow::kStoppedAnnouncement);
}

// --- Through the controller -----------------------------------------------------------------

class InstallerUSBControllerTest : public ::testing::Test
{
protected:
    InstallerUSBControllerTest()
    {
        harness.services.storage = [](const std::optional<TimeMachineStatus> &) {
            return storageWith(QStringLiteral("disk4"), QStringLiteral("Stick"));
        };
        harness.services.usbScan = [](const std::optional<TimeMachineStatus> &,
                                      const std::optional<PatcherDownloadOffer> &) {
            return RecoveryUSBScan{{driveReport()}, std::nullopt};
        };
        InstallerUSBServices &usb = harness.services.installerUSB;
        usb.identify = [](const AppleInstallerUSBCommand::Choice &) {
            return std::optional<InstallerUSBTarget>(
                InstallerUSBTarget{QStringLiteral("disk4"), QStringLiteral("/Volumes/Stick"), QStringLiteral("Stick"),
                                   QStringLiteral("UUID-1"), QStringLiteral("Flash"), kDiskBytes, false});
        };
        usb.trustedInstaller = [](const QString &) { return true; };
        usb.fileExists = [](const QString &) { return true; };
        usb.hasBackup = [](const QString &) { return false; };
        usb.listFolder = [](const QString &) { return std::optional<QStringList>(QStringList{}); };
    }

    void settleAll()
    {
        for (int round = 0; round < 20 && harness.executor->pending() > 0; ++round)
            harness.settle();
        deliver();
    }

    std::unique_ptr<PreflightModel> confirmed()
    {
        auto model = harness.make();
        model->refresh();
        settleAll();
        InstallerUSBConfig config;
        config.targetName = QStringLiteral("Sonoma");
        config.host = QStringLiteral("this Mac");
        model->prepareAppleInstallerUSB(sonoma(), config);
        settleAll();
        model->selectInstallerUSB(0);
        model->acknowledgeInstallerUSB(true);
        model->confirmInstallerUSB();
        return model;
    }

    testing::PreflightHarness harness;
};

QString blockDevices()
{
    const QString lsblk = QStandardPaths::findExecutable(QStringLiteral("lsblk"));
    if (lsblk.isEmpty())
        return {};
    QProcess process;
    process.start(lsblk, {QStringLiteral("--bytes"), QStringLiteral("--output"),
                          QStringLiteral("NAME,SIZE,FSTYPE,LABEL,UUID,PTTYPE,MOUNTPOINT")});
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(InstallerUSBControllerTest, OnThisSystemTheRealRunCannotStartAndNothingIsErased)
{
    harness.services.installerUSB.runs =
        UnavailableInstallerUSBRunning::forThisSystem(std::make_shared<ProcessToolRunner>());
    ASSERT_TRUE(dynamic_cast<const UnavailableInstallerUSBRunning *>(harness.services.installerUSB.runs.get()));
    const QString before = blockDevices();
    auto model = confirmed();
    QSignalSpy announced(model.get(), &PreflightModel::announcementRequested);
    settleAll();

    const InstallerUSBGuide &guide = *model->installerUSBGuide();
    EXPECT_EQ(guide.stage, Stage::Finished);
    const QString text = UnavailableInstallerUSBRunning::kUnavailable + QStringLiteral(" Nothing was erased.");
    EXPECT_EQ(guide.outcome, Outcome::refused(text));
    ASSERT_FALSE(announced.isEmpty());
    EXPECT_EQ(announced.last().at(0).toString(), text);
    EXPECT_FALSE(model->installerUSBRunning());
    EXPECT_EQ(blockDevices(), before);
}

TEST_F(InstallerUSBControllerTest, AGuideDroppedByAScenarioChangeCleansUpItsRun)
{
    const auto runs = std::make_shared<FixtureInstallerUSBRunning>();
    harness.services.installerUSB.runs = runs;
    auto model = confirmed();
    settleAll();
    ASSERT_EQ(model->installerUSBGuide()->stage, Stage::Authorizing);
    EXPECT_TRUE(model->installerUSBRunning());
    // A working guide survives the scenario change.
    model->scenarioChanged();
    ASSERT_TRUE(model->installerUSBGuide());
    runs->last()->finish(InstallerUSBResult::failed(QStringLiteral("Broke.")));
    deliver();
    ASSERT_EQ(model->installerUSBGuide()->stage, Stage::Finished);
    EXPECT_EQ(runs->last()->cleanUps(), 0);

    model->scenarioChanged();
    EXPECT_FALSE(model->installerUSBGuide());
    EXPECT_EQ(runs->last()->cleanUps(), 1);
}

} // namespace
} // namespace corbelan
