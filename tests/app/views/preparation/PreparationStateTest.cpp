/*
 * These tests fill a plain PreparationInputs by hand, give it to PreparationState and compare what
 * it derives: the route, the state of each area, review keys, kit destinations and navigation. No
 * window, drive or running program is involved. The table-driven tests build fresh inputs for each
 * row, while the others change one set of inputs step by step, so their later expectations depend
 * on what the earlier steps left in place. PreparationState is constructed again after each change
 * to the inputs.
 */
#include "views/preparation/PreparationState.h"
#include "views/preparation/InstallationNextStep.h"

#include "PreparationTesting.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::installerDrive;
using testing::preparationAssessment;
using Route = PreparationState::Route;
using AreaState = PreparationState::AreaState;

// Everything but the assessment and the clock keeps its default, so a test states only the inputs
// it is about. The clock is fixed at noon UTC, which keeps results that depend on the age of a
// backup the same on every run.
PreparationInputs inputsFor(CompatibilityAssessment assessment)
{
    PreparationInputs in;
    in.assessment = std::move(assessment);
    in.now = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    return in;
}

// One row of the route table. An empty `current` or `target` stands for a version that is not
// known, which is a different case from two versions that differ.
struct RouteCase
{
    const char *name;
    const char *status;
    bool openCore;
    const char *scope;
    std::optional<double> current;
    std::optional<double> target;
    Route expected;
};

TEST(PreparationStateRoute, FollowsTheAssessment)
{
    // The rows show which fact wins when several apply. Going from 13 to 13 is on target even with
    // the catalog-only scope, but without a target the same scope gives Unconfirmed. A downgrade
    // that needs OpenCore takes the OpenCore route, and the experimental status leads there even
    // with the flag off. The last row pins that the status is matched with its exact case.
    const RouteCase cases[] = {
        {"official-on-target-any-scope", "official", false, "catalog-only", 13, 13, Route::OfficialOnTarget},
        {"official-no-target-reported", "official", false, "reported-hardware", 13, std::nullopt, Route::Official},
        {"official-no-target-catalog", "official", false, "catalog-only", 13, std::nullopt, Route::Unconfirmed},
        {"opencore-on-target", "experimental", true, "reported-hardware", 15, 15, Route::OpenCoreOnTarget},
        {"experimental-no-opencore", "experimental", false, "reported-hardware", 12, 15, Route::OpenCore},
        {"downgrade-with-opencore", "downgrade", true, "reported-hardware", 15, 12, Route::OpenCore},
        {"downgrade", "downgrade", false, "reported-hardware", 15, 12, Route::Downgrade},
        {"blocked", "blocked", false, "reported-hardware", 12, 15, Route::Unconfirmed},
        {"case-differs", "Official", false, "reported-hardware", 12, 15, Route::Unconfirmed},
    };
    for (const RouteCase &c : cases) {
        CompatibilityAssessment a = preparationAssessment(QString::fromLatin1(c.status), c.openCore);
        a.assessmentScope = QString::fromLatin1(c.scope);
        // Both versions are assigned even when empty, so a row without a target clears whatever
        // the helper had put there.
        a.currentOs = c.current;
        a.targetMajor = c.target;
        EXPECT_EQ(PreparationState(inputsFor(a)).route(), c.expected) << c.name;
    }
}

// One row of the storage table. An empty `free` means there is no storage reading at all, and an
// empty `installerSize` means no installer is listed; a size of 0 still lists one, with an
// unusable size.
struct StorageCase
{
    const char *name;
    std::optional<qint64> free;
    std::optional<qint64> installerSize;
    bool manual;
    bool hasTask;
    bool checked;
    bool belowReference;
    AreaState expected;
};

TEST(PreparationStateAreas, Storage)
{
    // The rule under test asks for twice the installer's size: 15 GB needs 30,000,000,000 bytes
    // free. Exactly that much passes on to the checklist question, while one byte less needs
    // attention, even if the user has confirmed the check.
    constexpr qint64 size = 15'000'000'000;
    const StorageCase cases[] = {
        {"exactly-twice", 2 * size, size, false, true, false, false, AreaState::ReviewNeeded},
        {"twice-minus-one", 2 * size - 1, size, false, true, false, false, AreaState::NeedsAttention},
        {"twice-minus-one-confirmed", 2 * size - 1, size, false, true, true, false, AreaState::NeedsAttention},
        {"fits-confirmed", 3 * size, size, false, true, true, false, AreaState::Reviewed},
        {"fits-no-task", 3 * size, size, false, false, false, false, AreaState::Ready},
        {"size-zero-skips-rule", 10, 0, false, true, false, false, AreaState::ReviewNeeded},
        {"size-absent-skips-rule", 10, std::nullopt, false, false, false, false, AreaState::Ready},
        {"manual-below-reference", 3 * size, size, true, true, true, true, AreaState::NeedsAttention},
        {"manual-confirmed", 10, size, true, true, true, false, AreaState::Reviewed},
        {"no-reading", std::nullopt, size, false, true, false, false, AreaState::NotChecked},
    };
    // A manual entry is judged without this computer's free space: 10 bytes free still ends as
    // Reviewed, while 45 GB free needs attention once the detected row says below-reference.
    for (const StorageCase &c : cases) {
        PreparationInputs in = inputsFor(preparationAssessment(QStringLiteral("official")));
        in.manual = c.manual;
        if (c.free) {
            in.storage = StorageInventory{};
            in.storage->startupAvailableBytes = c.free;
        }
        if (c.installerSize)
            in.installers = {testing::localInstaller(QStringLiteral("15.1"), c.installerSize)};
        if (c.hasTask)
            in.document.checklist = {testing::taskOf(QStringLiteral("storage"))};
        // The entry is written for false as well, so the unconfirmed rows test an explicit false,
        // not an absent key.
        in.document.progress.checks[QStringLiteral("storage")] = c.checked;
        if (c.belowReference)
            in.document.detectedPreparation.rows = {
                testing::detectedRow(QStringLiteral("storage"), QString(), QStringLiteral("below-reference"))};
        EXPECT_EQ(PreparationState(in).state(PreparationArea::Storage), c.expected) << c.name;
    }
}

// The saved checks stay true throughout; the review flag alone must take both areas back from
// Reviewed to ReviewNeeded.
TEST(PreparationStateAreas, SavedAnswersAwaitingReviewCountAsUnconfirmed)
{
    PreparationInputs in = inputsFor(preparationAssessment(QStringLiteral("official")));
    in.document.progress.checks[QStringLiteral("apps")] = true;
    in.document.progress.checks[QStringLiteral("backup")] = true;
    TimeMachineStatus status;
    status.state = TimeMachineStatus::State::Configured;
    status.lastBackup = in.now.addSecs(-3600);
    in.timeMachine = status;
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Apps), AreaState::Reviewed);
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Backup), AreaState::Reviewed);

    in.document.progress.reviewRequired = true;
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Apps), AreaState::ReviewNeeded);
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Backup), AreaState::ReviewNeeded);
}

// The steps build on each other: the last operation and the saved kit stay in the inputs until a
// line replaces them.
TEST(PreparationStateAreas, Recovery)
{
    PreparationInputs in = inputsFor(preparationAssessment(QStringLiteral("experimental"), true));
    in.assessment.compatibility = CompatibilityRecord{};
    in.assessment.compatibility->oclp.download = PatcherDownloadOffer{};
    in.assessment.compatibility->oclp.download->version = QStringLiteral("2.4.1");
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Recovery), AreaState::Optional);

    KitOperation job;
    job.result = RecoveryKitFailure{};
    in.kitOperation = job;
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Recovery), AreaState::NeedsAttention);

    // A finished verification replaces the failure and brings the area back to Optional; it does
    // not count as having saved a kit.
    job.result = KitOperation::Verified{};
    in.kitOperation = job;
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Recovery), AreaState::Optional);

    job.result = testing::copied(false);
    in.kitOperation = job;
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Recovery), AreaState::NeedsAttention);
    job.result = testing::copied(true);
    in.kitOperation = job;
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Recovery), AreaState::Ready);

    // The operation still holds the copy that just gave Ready, so this shows that a saved kit
    // without the patcher outweighs it.
    RecoveryKitFolderReport kit;
    kit.state = RecoveryKitState::Verified;
    kit.includesPatcher = false;
    in.savedLocalKit = kit;
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Recovery), AreaState::NeedsAttention);
    // A kit without the patcher is incomplete also where this version reviewed no package to add.
    PreparationInputs noOffer = in;
    testing::withoutReviewedPackage(noOffer);
    EXPECT_EQ(PreparationState(noOffer).state(PreparationArea::Recovery), AreaState::NeedsAttention);
    // With the saved kit gone, the operation's result decides again, which tests the same rule
    // through the other input.
    noOffer.savedLocalKit.reset();
    noOffer.kitOperation->result = testing::copied(false);
    EXPECT_EQ(PreparationState(noOffer).state(PreparationArea::Recovery), AreaState::NeedsAttention);
    // The incomplete kit is still in these inputs. The official route has no use for the patcher,
    // so the same kit is now enough.
    in.assessment = preparationAssessment(QStringLiteral("official"));
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Recovery), AreaState::Ready);
}

TEST(PreparationStateAreas, Installation)
{
    PreparationInputs in = inputsFor(preparationAssessment(QStringLiteral("downgrade")));
    in.assessment.currentOs = 15;
    in.assessment.targetMajor = 12;
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Installation), AreaState::NotChecked);
    // A scan that ran and found no drives differs from no scan: the downgrade now lacks something,
    // instead of being unchecked.
    in.recoveryUSB = RecoveryUSBScan{};
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Installation), AreaState::NeedsAttention);
    // Drives that could not be read at all found nothing wanting.
    in.recoveryUSB = RecoveryUSBScan{{}, QStringLiteral("External drives couldn’t be inspected.")};
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Installation), AreaState::NotChecked);

    in = inputsFor(preparationAssessment(QStringLiteral("official")));
    // Without a scan the official route asks for a review, where the downgrade above reported
    // NotChecked.
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Installation), AreaState::ReviewNeeded);
    in.recoveryUSB = testing::scanOf({installerDrive()});
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Installation), AreaState::FilesFound);
}

TEST(PreparationStateReview, OpenCoreOnTargetReviewStopsCountingWhenTheKeyChanges)
{
    CompatibilityAssessment a = preparationAssessment(QStringLiteral("experimental"), true);
    a.currentOs = 15;
    PreparationInputs in = inputsFor(a);
    // The key is taken from the inputs as they are now, so the review holds only as long as they
    // yield the same key.
    in.installationReviewedFor = PreparationState(in).reviewKey();
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Installation), AreaState::Reviewed);

    in.recoveryUSB = testing::scanOf({installerDrive()});
    EXPECT_EQ(PreparationState(in).state(PreparationArea::Installation), AreaState::ReviewNeeded);
}

TEST(PreparationStateReview, RaisingTheInstallerRevisionFlipsTheRules)
{
    PreparationInputs in = inputsFor(preparationAssessment(QStringLiteral("experimental"), true));
    in.recoveryUSB = testing::scanOf({installerDrive()});
    const PreparationState before(in);
    // Without an installer on the drive the expectations below could hold for another reason, so
    // the test stops here if none is found.
    ASSERT_TRUE(before.usbProgress().installerFound);
    EXPECT_FALSE(before.canReviewInstallation());
    EXPECT_TRUE(before.addOpenCoreFirst());
    EXPECT_EQ(before.state(PreparationArea::Installation), AreaState::ReviewNeeded);

    in.handoffReviewedFor = before.reviewKey();
    const PreparationState reviewed(in);
    EXPECT_TRUE(reviewed.canReviewInstallation());
    EXPECT_FALSE(reviewed.addOpenCoreFirst());
    EXPECT_FALSE(InstallationNextStep::addOpenCoreFirst(in));
    EXPECT_EQ(reviewed.state(PreparationArea::Installation), AreaState::FilesFound);

    // Nothing else changes, so the handoff review stored above must lapse through the revision
    // alone. The static helper has to agree with the method both times.
    in.installerCreationRevision += 1;
    const PreparationState raised(in);
    EXPECT_FALSE(raised.canReviewInstallation());
    EXPECT_TRUE(raised.addOpenCoreFirst());
    EXPECT_TRUE(InstallationNextStep::addOpenCoreFirst(in));
    EXPECT_EQ(raised.state(PreparationArea::Installation), AreaState::ReviewNeeded);
}

TEST(PreparationStateDrives, KitDestinationAndInstallerSize)
{
    PreparationInputs in = inputsFor(preparationAssessment(QStringLiteral("official")));
    RecoveryUSBReport drive = installerDrive();
    drive.installerName = QStringLiteral("sequoia");
    in.recoveryUSB = testing::scanOf({drive});
    EXPECT_FALSE(PreparationState(in).kitDestination()) << "no tools volume on the drive";
    // The disk ID ties this volume to the scanned drive; a destination needs both the drive and
    // its tools volume.
    RecoveryToolsVolumeSelection tools;
    tools.diskID = QStringLiteral("disk4");
    tools.volumeName = QStringLiteral("TESSARY-TOOLS");
    in.usbDestinations = {tools};
    const auto destination = PreparationState(in).kitDestination();
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->drive.id, QStringLiteral("disk4"));

    // The sizes 1, 2 and 3 serve as labels that show which installer was picked: the result 2 is
    // the 15.2 entry, not 14.7 or the local 15.1.
    in.appleInstallers = QList<AppleFullInstaller>{testing::appleInstaller(QStringLiteral("14.7"), 1),
                                                   testing::appleInstaller(QStringLiteral("15.2"), 2)};
    in.installers = {testing::localInstaller(QStringLiteral("15.1"), 3)};
    EXPECT_EQ(PreparationState(in).targetInstallerSize(), 2);
    in.manual = true;
    EXPECT_FALSE(PreparationState(in).targetInstallerSize());
}

TEST(PreparationStateNavigation, JumpAndMoveArea)
{
    const PreparationState official(inputsFor(preparationAssessment(QStringLiteral("official"))));
    const PreparationState openCore(inputsFor(preparationAssessment(QStringLiteral("experimental"), true)));
    struct
    {
        // `alternates` is whether the jump must also unfold the Apple options. The same id can
        // differ by route: "usb" unfolds them on the official route but not on the OpenCore one.
        // Ids without a case of their own, such as "Backup" with a capital, lead to Installation.
        const char *id;
        const PreparationState *state;
        PreparationArea area;
        bool alternates;
    } const cases[] = {
        {"backup", &official, PreparationArea::Backup, false},
        {"Backup", &official, PreparationArea::Installation, false},
        {"storage", &official, PreparationArea::Storage, false},
        {"apps", &official, PreparationArea::Apps, false},
        {"kit-contents", &official, PreparationArea::Recovery, false},
        {"usb", &official, PreparationArea::Recovery, true},
        {"installer", &official, PreparationArea::Installation, true},
        {"usb", &openCore, PreparationArea::Recovery, false},
        {"usb-create", &official, PreparationArea::Installation, false},
    };
    for (const auto &c : cases) {
        PreparationArea selected = PreparationArea::Backup;
        PreparationViewState view;
        view.jumpTarget = QStringLiteral("old");
        // Starting at request 4, a jump must make its own anchor 5 and leave the old target's at
        // 0, so only the latest target is scrolled to.
        view.jumpRequest = 4;
        c.state->jump(QString::fromLatin1(c.id), selected, view);
        EXPECT_EQ(selected, c.area) << c.id;
        EXPECT_EQ(view.appleOptionsExpanded, c.alternates) << c.id;
        EXPECT_EQ(PreparationState::anchor(view, QString::fromLatin1(c.id)), 5) << c.id;
        EXPECT_EQ(PreparationState::anchor(view, QStringLiteral("old")), 0) << c.id;
    }

    // Moves past either end give no area instead of wrapping or stopping at the edge. Apps lies
    // three places after Backup and one before Installation, so -3 still lands exactly on the
    // first area.
    EXPECT_EQ(PreparationState::moveArea(PreparationArea::Backup, -1), std::nullopt);
    EXPECT_EQ(PreparationState::moveArea(PreparationArea::Installation, 1), std::nullopt);
    EXPECT_EQ(PreparationState::moveArea(PreparationArea::Backup, 1), PreparationArea::Storage);
    EXPECT_EQ(PreparationState::moveArea(PreparationArea::Apps, -3), PreparationArea::Backup);
    EXPECT_EQ(PreparationState::moveArea(PreparationArea::Apps, 1), PreparationArea::Installation);
}

} // namespace
} // namespace corbelan
