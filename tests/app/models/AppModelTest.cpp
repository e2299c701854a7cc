/*
 * Drives the app model through readings, manual entries, target choices, preparation checks and
 * navigation, and checks the state and announcements that come out. The harness supplies fake
 * hardware, stored preferences, a clock and an executor that queues work until a test runs it, so
 * a test decides when a reading finishes. The usual path is to set a profile, start, settle, act
 * on the model and settle again. Restarting the harness makes a new model over the same stored
 * values, which separates what is remembered from what lasts for one run.
 */
#include "models/AppModel.h"

#include "CaseName.h"
#include "ModelTesting.h"
#include "compat/engine/CompatibilityError.h"
#include "compat/engine/ScenarioTargets.h"
#include "core/kit/KitIntegrityFixtures.h"
#include "models/PlannerModel.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::AppModelHarness;
using testing::deliver;
using testing::engineFolder;
using testing::macProfile;
using testing::PreflightHarness;

// Announced when a reading has been applied, even if the engine then fails to load or to assess
// the Mac. Tests compare the whole announcement list, so an extra or missing line fails them.
const QString kFinished = QStringLiteral("Finished reading this Mac.");
const QString kEngineUnavailable = QStringLiteral("The local compatibility engine could not be loaded.");
const QString kEvaluationFailed =
    QStringLiteral("Compatibility could not be assessed. No upgrade recommendation is available.");

// GoogleTest builds a new fixture for each test, so queued work, preferences and announcements do
// not carry over between tests.
class AppModelTest : public ::testing::Test
{
protected:
    // Starts the model on a Mac and applies its first reading.
    void startOn(const char *model, const char *osVersion = "12.7")
    {
        // The profile is set before the start because starting queues the reading, and settle()
        // then runs and delivers it. On return the model is no longer scanning and this reading's
        // announcements are already in the list.
        harness.hardware->setProfile(macProfile(model, osVersion));
        harness.start();
        harness.settle();
    }

    // Goes through the drafts, as the entry form does. The entry is assessed within applyManual(),
    // so callers can check the result without settling. The call can be refused, in which case the
    // Mac shown stays.
    void enterManually(const char *model, const char *osVersion)
    {
        harness.model->navigation().setDraftModel(QString::fromLatin1(model));
        harness.model->navigation().setDraftOS(QString::fromLatin1(osVersion));
        harness.model->applyManual();
    }

    // Looks the model up on each call because harness.restart() replaces it; a pointer or
    // reference kept from before a restart must not be used afterwards.
    AppModel &model() { return *harness.model; }

    AppModelHarness harness;
};

// --- Reading this Mac -----------------------------------------------------------------------

TEST_F(AppModelTest, StartsReadingThisMacAtOnceOnOverview)
{
    // A stored section is not offered back while reopening is off.
    harness.preferences->setLastSection(QStringLiteral("health"));
    harness.start();

    EXPECT_TRUE(model().scanning());
    EXPECT_FALSE(model().profile().has_value());
    EXPECT_EQ(model().navigation().section(), AppSection::Overview);
    EXPECT_FALSE(model().target().has_value());
    ASSERT_EQ(harness.executor->pending(), 1u);
    // The first reading is what the user waits for, so it is queued above the Utility priority
    // that preparation readings get.
    EXPECT_EQ(harness.executor->priorityAt(0), Executor::Priority::UserInitiated);
}

TEST_F(AppModelTest, ReopensTheStoredSectionWhileReopeningIsOn)
{
    harness.preferences->setReopenLastSection(true);
    harness.preferences->setLastSection(QStringLiteral("troubleshooting"));
    harness.start();
    // Checked before and after settling: the section is restored at the start, and the arriving
    // reading must not move the user elsewhere.
    EXPECT_EQ(model().navigation().section(), AppSection::Troubleshooting);
    harness.settle();
    EXPECT_EQ(model().navigation().section(), AppSection::Troubleshooting);

    // A stored value that names no section leaves the model on Overview.
    harness.preferences->setLastSection(QStringLiteral("Troubleshooting"));
    harness.restart();
    EXPECT_EQ(model().navigation().section(), AppSection::Overview);
}

TEST_F(AppModelTest, AppliesAReadingAndAssessesIt)
{
    startOn("MacBookPro11,4");

    EXPECT_FALSE(model().scanning());
    ASSERT_TRUE(model().profile().has_value());
    EXPECT_EQ(model().profile()->modelIdentifier, QStringLiteral("MacBookPro11,4"));
    ASSERT_TRUE(model().assessment().has_value());
    // Nothing is stored for this Mac, so 13.0 is the automatic target. The assessment must carry
    // the same major as the model's target; the two are compared in many tests below.
    EXPECT_EQ(model().assessment()->targetMajor, 13.0);
    EXPECT_EQ(model().target(), 13.0);
    EXPECT_FALSE(model().scenario().engineError().has_value());
    EXPECT_NE(model().planner(), nullptr);
    EXPECT_EQ(harness.announced, QStringList{kFinished});
}

TEST_F(AppModelTest, OfTwoReadingsInARowOnlyTheSecondIsAppliedAndAnnounced)
{
    harness.start();
    model().scan();
    // A second scan does not take the first out of the queue. Both jobs run, and the older result
    // has to be turned away when it arrives.
    ASSERT_EQ(harness.executor->pending(), 2u);
    QSignalSpy macs(&model(), &AppModel::macChanged);

    // The second reading finishes first; the first, older one arrives afterwards.
    harness.hardware->setProfile(macProfile("Macmini7,1", "12.7"));
    // run(1) takes the second job and leaves the first at index 0. The fake hardware answers with
    // the profile set when a job runs, so the newer reading gives Macmini7,1 and the late one
    // MacBookPro11,4; the identifier shown tells which was applied.
    harness.executor->run(1);
    deliver();
    harness.hardware->setProfile(macProfile("MacBookPro11,4", "11.7"));
    harness.executor->run(0);
    deliver();

    ASSERT_TRUE(model().profile().has_value());
    EXPECT_EQ(model().profile()->modelIdentifier, QStringLiteral("Macmini7,1"));
    // The reading and the end of scanning arrive as one record.
    ASSERT_EQ(macs.count(), 1);
    const MacState published = macs.first().at(0).value<MacState>();
    EXPECT_EQ(published, model().mac());
    EXPECT_FALSE(published.scanning);
    EXPECT_EQ(harness.announced, QStringList{kFinished});
}

TEST_F(AppModelTest, AReadingThatArrivesAfterAManualEntryIsDropped)
{
    harness.hardware->setProfile(macProfile("MacBookPro11,4", "12.7"));
    harness.start();
    // The blanks and the line break around both drafts test the trimming: the profile must hold
    // "Macmini7,1" and "12.6".
    enterManually("  Macmini7,1\n", " 12.6 ");
    // Scanning ends with the entry itself, although the reading's job is still in the queue until
    // settle() below.
    EXPECT_FALSE(model().scanning());

    harness.settle();

    EXPECT_TRUE(model().manual());
    ASSERT_TRUE(model().profile().has_value());
    EXPECT_EQ(model().profile()->modelIdentifier, QStringLiteral("Macmini7,1"));
    EXPECT_EQ(model().profile()->osVersion, QStringLiteral("12.6"));
    EXPECT_EQ(model().profile()->warnings,
              QStringList{QStringLiteral("This assessment uses a manually supplied model and macOS version.")});
    EXPECT_FALSE(harness.announced.contains(kFinished));
    // The dropped reading did not become the remembered reading of this Mac either.
    EXPECT_FALSE(model().canReturnToDetected());
}

TEST_F(AppModelTest, ReturningToThisMacMakesTheReadingInFlightStale)
{
    startOn("MacBookPro11,4");
    enterManually("Macmini7,1", "12.7");
    // This scan starts from the manual entry and is still queued when restoreDetected() runs. The
    // profile set in between, Macmini7,1 on 13.1, marks it: if the stale reading were applied, the
    // model would show 13.1 and not the remembered 12.7.
    model().scan();
    harness.hardware->setProfile(macProfile("Macmini7,1", "13.1"));
    model().restoreDetected();
    harness.settle();

    EXPECT_FALSE(model().manual());
    EXPECT_EQ(model().profile()->osVersion, QStringLiteral("12.7"));
    EXPECT_EQ(model().profile()->modelIdentifier, QStringLiteral("MacBookPro11,4"));
    // The one announcement belongs to startOn(); the stale reading must not add a second.
    EXPECT_EQ(harness.announced.count(kFinished), 1);
}

TEST_F(AppModelTest, ReadingIsRefusedWhileAnInstallerUSBIsBeingMade)
{
    startOn("MacBookPro11,4");
    // Leaves the creation's checks waiting in the executor. They are the single pending job
    // counted below, so a reading that slipped through would make it two.
    harness.preflightFixtures.holdInstallerUSBChecks(harness.preflight());
    ASSERT_TRUE(harness.preflight().installerUSBWorking());
    harness.announced.clear();

    // Each way to change the Mac or the target is tried while the USB operation holds. The
    // refusals after setTarget() leave one line between them, which is why five attempts give
    // three announcements.
    model().scan();
    model().setTarget(12.0);
    model().beginManualEntry();
    enterManually("Macmini7,1", "12.7");
    model().restoreDetected();

    // Only the creation's own checks wait; no reading started.
    EXPECT_EQ(harness.executor->pending(), 1u);
    EXPECT_FALSE(model().scanning());
    EXPECT_FALSE(model().manual());
    EXPECT_FALSE(model().navigation().showingManualEntry());
    EXPECT_EQ(model().target(), 13.0);
    EXPECT_EQ(harness.announced,
              (QStringList{QStringLiteral("Finish or stop the USB operation before changing Macs."),
                           QStringLiteral("Finish or stop the USB operation before changing macOS."),
                           QStringLiteral("Finish or stop the USB operation before changing Macs.")}));
}

// --- The engine -----------------------------------------------------------------------------

TEST_F(AppModelTest, AFailedEngineLoadLeavesTheCatalogEmptyAndTheNextReadingTriesAgain)
{
    int loads = 0;
    // The factory has to be replaced before the model starts. Its first call gets a folder with
    // only a manifest, which fails to load; the second gets a complete one, so the counter shows
    // both that a retry happened and that it succeeded.
    harness.makeEngine = [&loads] {
        ++loads;
        return std::make_unique<CompatibilityService>(engineFolder(loads == 1 ? "manifest-only" : "planner"));
    };
    startOn("MacBookPro11,4");

    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(model().scenario().models().isEmpty());
    EXPECT_TRUE(model().releases().isEmpty());
    EXPECT_EQ(model().scenario().engineError(), kEngineUnavailable);
    EXPECT_FALSE(model().assessment().has_value());
    EXPECT_EQ(model().planner(), nullptr);
    EXPECT_TRUE(model().scenario().reviewedPatcherPackages().isEmpty());
    EXPECT_EQ(harness.announced,
              (QStringList{QStringLiteral("Compatibility could not be assessed. ") + kEngineUnavailable, kFinished}));

    model().scan();
    // The old error is gone as soon as the new scan begins, before its reading has run, so no
    // outdated message stands beside a scan in progress.
    EXPECT_FALSE(model().scenario().engineError().has_value());
    harness.settle();

    EXPECT_EQ(loads, 2);
    EXPECT_EQ(model().scenario().models().size(), 3);
    EXPECT_FALSE(model().scenario().engineError().has_value());
    EXPECT_TRUE(model().assessment().has_value());
}

TEST_F(AppModelTest, TheEngineIsLoadedOnceAndItsCatalogPublishedOnce)
{
    int loads = 0;
    harness.makeEngine = [&loads] {
        ++loads;
        return std::make_unique<CompatibilityService>(engineFolder("planner"));
    };
    harness.start();
    // Attached after the start but before the first reading is delivered, so that the publication
    // of the catalog is among the recorded states.
    QSignalSpy states(harness.model.get(), &AppModel::assessmentStateChanged);
    harness.settle();
    model().scan();
    harness.settle();
    model().setTarget(12.0);

    EXPECT_EQ(loads, 1);
    QList<Release> previous;
    // Counts how often the release list differs from the one in the state before it. The
    // comparison starts from an empty list, so the first filled catalog adds 1 and later states
    // with the same releases add 0, however many the second scan and the target change publish.
    int catalogChanges = 0;
    for (const QList<QVariant> &emitted : states) {
        const QList<Release> releases = emitted.at(0).value<AssessmentState>().releases;
        catalogChanges += releases != previous ? 1 : 0;
        previous = releases;
    }
    EXPECT_EQ(catalogChanges, 1);
    // Newest major first, whatever the catalog's order.
    QList<double> majors;
    for (const Release &release : model().releases())
        majors << release.major;
    // Majors are numbers with a fraction, not text: 10.15 sorts below 11, and a list sorted as
    // strings would not guarantee that.
    EXPECT_EQ(majors, (QList<double>{13, 12, 11, 10.15}));
}

TEST_F(AppModelTest, AFailedAssessmentPublishesTheErrorAndKeepsTheChosenTarget)
{
    startOn("Unassessable1,1");

    EXPECT_EQ(model().scenario().engineError(), kEvaluationFailed);
    EXPECT_FALSE(model().assessment().has_value());
    EXPECT_EQ(model().planner(), nullptr);
    // The target is chosen from the catalog before the assessment is tried, so a failed assessment
    // does not take it away.
    EXPECT_EQ(model().target(), 13.0);
    EXPECT_EQ(harness.announced,
              (QStringList{QStringLiteral("Compatibility could not be assessed. ") + kEvaluationFailed, kFinished}));
}

TEST_F(AppModelTest, APlannerThatCannotBeBuiltLeavesTheAssessmentOnScreen)
{
    startOn("Unplannable1,1");

    EXPECT_TRUE(model().assessment().has_value());
    EXPECT_EQ(model().planner(), nullptr);
    // A planner failure has an error of its own. The scenario's engine error would also mean that
    // there is no assessment, whereas here the verdict stays and only the preparation part is
    // lost; nothing but the finished reading is announced.
    EXPECT_EQ(model().plannerError(), QStringLiteral("Preparation could not be loaded. ") + kEvaluationFailed);
    EXPECT_EQ(harness.announced, QStringList{kFinished});
}

// --- The target rule ------------------------------------------------------------------------

struct TargetCase
{
    const char *name;
    const char *model;
    // An empty value stores nothing before the start. It is separate from the expected target,
    // where empty means that the scenario ends without one.
    std::optional<double> remembered; // stored for the Mac's scenario key in an earlier run
    bool rememberSetting;
    std::optional<double> expected;
};

class AppModelTargetTest : public AppModelTest, public ::testing::WithParamInterface<TargetCase>
{
};

TEST_P(AppModelTargetTest, ChoosesTheTargetForTheScenario)
{
    const TargetCase &target = GetParam();
    // Writes the remembered target as an earlier run would have left it, before the model exists.
    // The comma in the identifier becomes an underscore: "MacBookPro11,4" is stored under
    // "target_v1_detected_MacBookPro11_4". A change to the key format has to be made here too, or
    // the remembered cases would silently test an empty store.
    if (target.remembered) {
        const QString key = QStringLiteral("target_v1_detected_")
                            + QString::fromLatin1(target.model).replace(QLatin1Char(','), QLatin1Char('_'));
        ScenarioTargets(*harness.defaults).select(*target.remembered, key, true);
    }
    harness.preferences->setRememberTarget(target.rememberSetting);
    startOn(target.model);

    EXPECT_EQ(model().target(), target.expected);
    ASSERT_TRUE(model().assessment().has_value());
    EXPECT_EQ(model().assessment()->targetMajor, target.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppModelTargetTest,
                         ::testing::Values(TargetCase{"rememberedCatalogRelease", "MacBookPro11,4", 12.0, true, 12.0},
                                           TargetCase{"rememberedDecimalRelease", "MacBookPro11,4", 10.15, true, 10.15},
                                           TargetCase{"rememberedBeyondTheCatalog", "MacBookPro11,4", 14.0, true, 13.0},
                                           TargetCase{"rememberingSwitchedOff", "MacBookPro11,4", 12.0, false, 13.0},
                                           TargetCase{"nothingRemembered", "MacBookPro11,4", std::nullopt, true, 13.0},
                                           TargetCase{"noAutomaticTarget", "NoTarget1,1", std::nullopt, true,
                                                      std::nullopt},
                                           TargetCase{"noScenarioKey", "Keyless1,1", std::nullopt, true, 13.0}),
                         CaseName());

// Such a Mac has no key to store a pick under, so the pick lives in the running model. It survives
// another reading of the same Mac, but not a switch between the detected and a hand-entered one:
// 11.0 holds after the first scan, while the 12.0 picked for the manual entry gives way to 13.0.
TEST_F(AppModelTest, WithoutAScenarioKeyTheTargetPickedEarlierInThisRunHolds)
{
    startOn("Keyless1,1");
    model().setTarget(11.0);
    EXPECT_EQ(model().target(), 11.0);

    model().scan();
    harness.settle();
    EXPECT_EQ(model().target(), 11.0);
    EXPECT_EQ(model().assessment()->targetMajor, 11.0);

    // A new reading started from a hand-entered Mac forgets the pick.
    enterManually("Keyless1,1", "12.7");
    EXPECT_EQ(model().target(), 13.0);
    model().setTarget(12.0);
    model().scan();
    harness.settle();
    EXPECT_EQ(model().target(), 13.0);
}

TEST_F(AppModelTest, AKeyedScenarioTakesTheAutomaticTargetOverAPickForAnotherScenario)
{
    startOn("Keyless1,1");
    model().setTarget(11.0);
    // The new profile has a scenario key and nothing stored for it. The 11.0 picked for the Mac
    // without a key must not leak into it, so the automatic 13.0 is expected.
    harness.hardware->setProfile(macProfile("MacBookPro11,4", "12.7"));
    model().scan();
    harness.settle();

    EXPECT_EQ(model().target(), 13.0);
}

TEST_F(AppModelTest, APickWithRememberingOffHoldsForThisRunOnly)
{
    // With remembering off the pick is held in memory. The second scan shows that a new reading
    // alone does not lose it; the restart shows that it was never stored as a choice for later
    // runs.
    harness.preferences->setRememberTarget(false);
    startOn("MacBookPro11,4");
    model().setTarget(12.0);
    model().scan();
    harness.settle();
    EXPECT_EQ(model().target(), 12.0);

    harness.restart();
    harness.settle();
    EXPECT_EQ(model().target(), 13.0);
}

TEST_F(AppModelTest, APickWithRememberingOnOutlastsARestart)
{
    startOn("MacBookPro11,4");
    model().setTarget(11.0);

    // The restarted model shares only the stored preferences and defaults with the old one, so
    // 11.0 can come from nowhere else.
    harness.restart();
    harness.settle();
    EXPECT_EQ(model().target(), 11.0);
}

TEST_F(AppModelTest, ATargetOutsideTheCatalogChangesNothing)
{
    startOn("MacBookPro11,4");
    model().setSelectedTopic(QStringLiteral("boot"));
    QSignalSpy states(harness.model.get(), &AppModel::assessmentStateChanged);

    // 14.0 is not in the catalog and an empty target is no choice, so both calls return without
    // effect. The open topic is the telltale: an accepted change would close it.
    model().setTarget(14.0);
    model().setTarget(std::nullopt);

    EXPECT_EQ(model().target(), 13.0);
    EXPECT_EQ(model().selectedTopic(), QStringLiteral("boot"));
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(harness.announced, QStringList{kFinished});
}

TEST_F(AppModelTest, ATargetChangeReassessesAndClosesTheTopic)
{
    startOn("MacBookPro11,4");
    model().setSelectedTopic(QStringLiteral("boot"));
    QSignalSpy states(harness.model.get(), &AppModel::assessmentStateChanged);

    // A target change is assessed within the call, with no settle() needed. The single state
    // recorded must already pair 10.15 with the verdict for 10.15, and the open topic, chosen
    // under the old target, is closed.
    model().setTarget(10.15);

    // The new target is never published with the verdict for the old one.
    ASSERT_EQ(states.count(), 1);
    const AssessmentState published = states.first().at(0).value<AssessmentState>();
    EXPECT_EQ(published.target, 10.15);
    ASSERT_TRUE(published.assessment.has_value());
    EXPECT_EQ(published.assessment->targetMajor, 10.15);
    EXPECT_EQ(published, model().assessmentState());
    EXPECT_EQ(model().target(), 10.15);
    EXPECT_EQ(model().assessment()->targetMajor, 10.15);
    EXPECT_FALSE(model().selectedTopic().has_value());
    ASSERT_TRUE(model().scenario().targetRelease().has_value());
    EXPECT_EQ(model().scenario().targetRelease()->name, QStringLiteral("Catalina"));
    ASSERT_TRUE(model().installedRelease().has_value());
    // The installed release follows the profile and not the target: 12.7 gives Monterey, while the
    // target 10.15 gives Catalina.
    EXPECT_EQ(model().installedRelease()->name, QStringLiteral("Monterey"));
}

// --- Scenarios and the planner --------------------------------------------------------------

TEST_F(AppModelTest, OnlyAChangedScenarioResetsThePreparationController)
{
    harness.hardware->setProfile(macProfile("MacBookPro11,4", "12.7"));
    harness.start();
    PreflightModel &preflight = harness.preflight();
    // The kit error line belongs to the scenario it was shown for: a reset drops it.
    const auto resets = [&](const std::function<void()> &change) {
        // Plants a kit error, makes the change and lets it finish. If the line is gone, the
        // preparation controller was reset; if it is still there, the scenario counted as the
        // same.
        preflight.setKitError(QStringLiteral("The kit couldn’t be put together."));
        change();
        harness.settle();
        return !preflight.kitError().has_value();
    };

    EXPECT_FALSE(resets([] {})) << "the first reading";
    PlannerModel *first = model().planner();
    EXPECT_FALSE(resets([&] { model().refresh(); }));
    // A new planner alone is no new scenario: refresh() builds another one for the same Mac and
    // target and must leave the controller's state in place.
    EXPECT_NE(model().planner(), first);
    EXPECT_TRUE(resets([&] { model().setTarget(12.0); }));
    // Model and version equal those of the detected Mac, but the entry mode is part of a scenario,
    // so this counts as a change. Repeating the same entry on the next line does not.
    EXPECT_TRUE(resets([&] { enterManually("MacBookPro11,4", "12.7"); }));
    EXPECT_FALSE(resets([&] { enterManually("MacBookPro11,4", "12.7"); }));
}

TEST_F(AppModelTest, ThePlannerGetsThePatcherOfferOnlyWhenOpenCoreIsNeeded)
{
    PreflightHarness &fixtures = harness.preflightFixtures;
    fixtures.rememberKits();
    QStringList opened;
    // Replaced before the model starts, so that an attempt to open a folder is recorded from the
    // first plan on.
    fixtures.services.showInFolder = [&opened](const QString &path) {
        opened << path;
        return true;
    };
    startOn("MacBookPro11,4");
    const QString kit = fixtures.folder.filePath(QStringLiteral("Tessary Recovery Kit – Patched1,1"));
    kittest::makeKitFolder(kit);
    // The kit is filed under the plan it was made for: detected, Patched1,1, target 13. While the
    // first Mac is shown, it must stay unseen.
    fixtures.services.kitLocations->remember(kit, QStringLiteral("v1_detected_Patched1_1_13"));
    // The offer is what the next connected-USB check, started by a drive appearing, looks for.
    const auto nextCheckLooksFor = [&]() -> std::optional<PatcherDownloadOffer> {
        const std::size_t before = fixtures.usbScanOffers.size();
        // The check does not start on the event itself but after the settle delay, so the fake
        // timer has to be moved on before the executor has something to run.
        fixtures.volumes->send(DiskEvent{DiskEvent::Kind::Appeared, QStringLiteral("sdb"), false});
        fixtures.timers->advance(PreflightModel::kVolumeSettleDelay);
        harness.settle();
        EXPECT_EQ(fixtures.usbScanOffers.size(), before + 1) << "a drive appeared and no USB check ran";
        // Without a new entry, back() would return the offer of an earlier check, or read an empty
        // list. The size is compared first, so a check that never ran gives an empty offer beside
        // the failure above.
        return fixtures.usbScanOffers.size() > before ? fixtures.usbScanOffers.back() : std::nullopt;
    };
    // MacBookPro11,4 does not need the patcher for this plan, so the USB check is given no package
    // to look for.
    EXPECT_FALSE(nextCheckLooksFor().has_value());
    EXPECT_FALSE(harness.preflight().savedLocalKit().has_value());

    harness.hardware->setProfile(macProfile("Patched1,1", "12.7"));
    model().scan();
    harness.settle();
    const std::optional<PatcherDownloadOffer> offer = nextCheckLooksFor();
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->version, QStringLiteral("2.0.2"));
    // The kit remembered for the new plan is found and checked, and its folder is not opened.
    ASSERT_TRUE(harness.preflight().savedLocalKit().has_value());
    EXPECT_EQ(harness.preflight().savedLocalKit()->path, kit);
    EXPECT_EQ(harness.preflight().savedLocalKit()->state, RecoveryKitState::Verified);
    EXPECT_TRUE(opened.isEmpty());
    // The same plan built again is not checked again.
    model().refresh();
    EXPECT_TRUE(harness.preflight().savedLocalKit().has_value());
    EXPECT_EQ(harness.executor->pending(), 0u);
}

TEST_F(AppModelTest, EveryFamilyOfThePlannerReachesTheAppModelsObservers)
{
    startOn("MacBookPro11,4");
    PlannerModel *planner = model().planner();
    QSignalSpy forwarded(harness.model.get(), &AppModel::planChanged);

    // A new answer changes the plan and its save status.
    planner->setCheck(QStringLiteral("backup"), true);
    // The spy's count only grows, so the later numbers build on this one: 2 after the answer, 3
    // after the review key, still 3 after the equal key, and 4 after the planner is replaced.
    ASSERT_EQ(forwarded.count(), 2);
    EXPECT_EQ(forwarded.first().at(0).value<PlannerModel *>(), planner);

    // The session's review keys are part of the plan's family too.
    planner->setHandoffReviewedFor(QStringLiteral("handoff-key"));
    EXPECT_EQ(forwarded.count(), 3);
    planner->setHandoffReviewedFor(QStringLiteral("handoff-key"));
    EXPECT_EQ(forwarded.count(), 3) << "an equal key publishes nothing";

    // Replacing the planner tells of the new one.
    model().refresh();
    ASSERT_EQ(forwarded.count(), 4);
    EXPECT_NE(model().planner(), planner);
    EXPECT_EQ(forwarded.last().at(0).value<PlannerModel *>(), model().planner());
}

TEST_F(AppModelTest, OnlyTheCurrentPlannersAnnouncementsReachTheAppModelsObservers)
{
    // A file where the answers folder belongs: every save fails.
    QFile blocker(harness.folder.filePath(QStringLiteral("Preparation")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Closing leaves the empty file on disk, and that file is what keeps the folder of the same
    // name from being created.
    blocker.close();
    startOn("MacBookPro11,4");
    PlannerModel *replaced = model().planner();
    model().refresh();
    // From here the old pointer is good only until the event loop runs; no settle() may come
    // between this line and its last use.
    ASSERT_NE(model().planner(), replaced);
    harness.announced.clear();

    // The replaced planner lives on until the event loop deletes it, but speaks to no one.
    replaced->setCheck(QStringLiteral("backup"), true);
    EXPECT_TRUE(harness.announced.isEmpty());
    model().planner()->setCheck(QStringLiteral("backup"), true);
    ASSERT_EQ(harness.announced.size(), 1);
    EXPECT_TRUE(harness.announced.first().startsWith(QLatin1String("Could not save preparation: ")))
        << qPrintable(harness.announced.first());
}

TEST_F(AppModelTest, EachChangeOfTheMacShownIsPublishedOnceWithAllItsFields)
{
    startOn("MacBookPro11,4");
    QSignalSpy macs(harness.model.get(), &AppModel::macChanged);

    // A hand-entered Mac: a new profile, and manual.
    enterManually("Macmini7,1", "12.6");
    ASSERT_EQ(macs.count(), 1);
    MacState published = macs.last().at(0).value<MacState>();
    EXPECT_TRUE(published.manual);
    ASSERT_TRUE(published.profile.has_value());
    EXPECT_EQ(published.profile->modelIdentifier, QStringLiteral("Macmini7,1"));

    // Reading this Mac again from there: scanning, and no longer manual.
    model().scan();
    // Two fields change in this step, scanning and manual, yet one record is expected. Publishing
    // them one by one would show observers a hand-entered Mac that is being scanned.
    ASSERT_EQ(macs.count(), 2);
    published = macs.last().at(0).value<MacState>();
    EXPECT_TRUE(published.scanning);
    EXPECT_FALSE(published.manual);
    EXPECT_EQ(published, model().mac());

    // The same Mac entered twice changes nothing the second time.
    harness.settle();
    enterManually("Macmini7,1", "12.6");
    // Entering the Mac after the reading does publish, so the count is taken only now and compared
    // with itself after the repeated entry.
    const int afterFirst = static_cast<int>(macs.count());
    enterManually("Macmini7,1", "12.6");
    EXPECT_EQ(macs.count(), afterFirst);
}

TEST_F(AppModelTest, AReadingClearsTheAssessmentAndPlannerUntilItArrives)
{
    startOn("MacBookPro11,4");
    model().scan();

    EXPECT_TRUE(model().scanning());
    EXPECT_FALSE(model().assessment().has_value());
    EXPECT_EQ(model().planner(), nullptr);
    // The profile stays during the scan so that there is still a Mac to show. Verdict and planner
    // go, since they may not fit what the new reading finds.
    ASSERT_TRUE(model().profile().has_value());
}

struct IdentityCase
{
    const char *name;
    bool manual;
    const char *model;
    const char *osVersion;
    std::optional<double> target;
    // The expected text: mode, model, version and target joined by bars, with a question mark for
    // each missing part.
    const char *identity;
};

class ScenarioIdentityTest : public ::testing::TestWithParam<IdentityCase>
{
};

TEST_P(ScenarioIdentityTest, JoinsModeModelVersionAndTarget)
{
    const IdentityCase &identity = GetParam();
    EXPECT_EQ(ScenarioAssessment::scenarioIdentity(identity.manual, macProfile(identity.model, identity.osVersion),
                                                   identity.target),
              QLatin1String(identity.identity));
}

// A whole major keeps one decimal, so 13 is written "13.0", while 10.15 keeps both. The last case
// passes null for model and version and no target, and its three question marks hold the places,
// so that a missing part cannot shift the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioIdentityTest,
    ::testing::Values(IdentityCase{"wholeMajor", false, "MacBookPro11,4", "12.6.1", 13.0,
                                   "detected|MacBookPro11,4|12.6.1|13.0"},
                      IdentityCase{"decimalMajor", true, "iMac14,4", "10.15.7", 10.15, "manual|iMac14,4|10.15.7|10.15"},
                      IdentityCase{"missingParts", true, nullptr, nullptr, std::nullopt, "manual|?|?|?"}),
    CaseName());

// --- Preparation readings -------------------------------------------------------------------

TEST_F(AppModelTest, SelectingPreparationTwiceWithinAMinuteReadsOnce)
{
    startOn("MacBookPro11,4");
    model().setSection(AppSection::Preparation);
    EXPECT_TRUE(model().reading().checkingPreparation());
    // The controller's own readings first, then this Mac's, at utility priority.
    ASSERT_EQ(harness.executor->pending(), 2u);
    EXPECT_EQ(harness.executor->priorityAt(1), Executor::Priority::Utility);
    harness.settle();
    EXPECT_FALSE(model().reading().checkingPreparation());

    // A reading counts as fresh for less than 60 seconds: at 59 nothing is queued, and one second
    // later, at exactly 60, a new one is. That time only one job is pending, because the
    // controller already holds a Time Machine reading and does not repeat its own.
    harness.now = harness.now.addSecs(59);
    model().setSection(AppSection::Preparation);
    EXPECT_EQ(harness.executor->pending(), 0u);

    harness.now = harness.now.addSecs(1);
    model().setSection(AppSection::Preparation);
    EXPECT_EQ(harness.executor->pending(), 1u);
    harness.settle();
    EXPECT_EQ(harness.preparation->scans(), 2);
}

TEST_F(AppModelTest, AReadingTimeInTheFutureDoesNotCountAsFresh)
{
    startOn("MacBookPro11,4");
    model().refreshPreparation(false);
    harness.settle();

    // The clock was set back after the reading.
    harness.now = harness.now.addSecs(-30);
    // The last reading now lies 30 seconds ahead of the clock. Its age is negative, and a plain
    // "less than a minute" test would take it for fresh until the clock caught up.
    model().refreshPreparation(false);
    harness.settle();
    EXPECT_EQ(harness.preparation->scans(), 2);
}

TEST_F(AppModelTest, AForcedRefreshReadsAgainUnlessAReadingRuns)
{
    startOn("MacBookPro11,4");
    model().refreshPreparation(true);
    // The first reading is still in the queue, so this call adds nothing. Forcing skips the
    // freshness limit, not the rule that one reading runs at a time; the later forced call works
    // because settle() has finished the first.
    model().refreshPreparation(true);
    // This Mac's reading and the controller's own, once each.
    EXPECT_EQ(harness.executor->pending(), 2u);
    harness.settle();

    model().refreshPreparation(true);
    harness.settle();
    EXPECT_EQ(harness.preparation->scans(), 2);
    // Forced, the controller reads again although it holds a Time Machine reading.
    EXPECT_EQ(harness.preflightFixtures.patcherReads, 2);
}

TEST_F(AppModelTest, TheControllerRefreshesItsOwnReadingsUntilItHasATimeMachineReading)
{
    startOn("MacBookPro11,4");
    model().refreshPreparation(false);
    harness.settle();
    EXPECT_EQ(harness.preflightFixtures.patcherReads, 1);
    ASSERT_TRUE(harness.preflight().hasTimeMachineReading());

    // Two minutes are past the freshness limit, so this Mac is read again and the scans rise to 2.
    // The patcher reads stay at 1, because an unforced refresh leaves the controller alone once it
    // has its Time Machine reading.
    harness.now = harness.now.addSecs(120);
    model().refreshPreparation(false);
    harness.settle();
    EXPECT_EQ(harness.preparation->scans(), 2);
    EXPECT_EQ(harness.preflightFixtures.patcherReads, 1);
}

TEST_F(AppModelTest, ACompletedReadingWhilePreparationShowsIsForcedAndReachesThePlanner)
{
    startOn("MacBookPro11,4");
    model().setSection(AppSection::Preparation);
    harness.settle();
    EXPECT_EQ(harness.preparation->scans(), 1);

    // The clock has not moved since the first preparation reading, so an unforced refresh would be
    // skipped as fresh. The second scan proves that the new reading forces it.
    model().scan();
    harness.settle();
    EXPECT_EQ(harness.preparation->scans(), 2);
    ASSERT_NE(model().planner(), nullptr);
    EXPECT_EQ(model().planner()->document().detectedPreparation.checkedAt, QStringLiteral("2026-03-02T09:00:00Z"));
}

TEST_F(AppModelTest, AHandEnteredMacHasNoPreparationReading)
{
    startOn("MacBookPro11,4");
    model().refreshPreparation(false);
    harness.settle();
    enterManually("Macmini7,1", "12.7");

    // Even a forced refresh queues nothing here: the readings describe the Mac the program runs
    // on, not the one typed in. For the same reason, the findings gathered before the entry must
    // not reach the new planner.
    model().refreshPreparation(true);
    EXPECT_EQ(harness.executor->pending(), 0u);
    EXPECT_EQ(harness.preflightFixtures.patcherReads, 1);
    ASSERT_NE(model().planner(), nullptr);
    EXPECT_FALSE(model().planner()->environment().findings.has_value());
}

struct PortabilityCase
{
    const char *name;
    const char *model;
    // Three answers are possible: empty means that the family is not known, which must not be
    // passed on as "not portable".
    std::optional<bool> portable;
};

class AppModelPortabilityTest : public AppModelTest, public ::testing::WithParamInterface<PortabilityCase>
{
};

TEST_P(AppModelPortabilityTest, ComesFromTheCatalogFamily)
{
    startOn(GetParam().model);
    model().refreshPreparation(true);
    harness.settle();

    const std::vector<std::optional<bool>> asked = harness.preparation->portability();
    // Stops the test before the index below if no reading, or more than one, asked for the
    // portability.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], GetParam().portable);
}

// The catalog's family decides, not the spelling of the identifier. Keyless1,1 has an identifier
// but no catalog entry, and the last case has no identifier; both are passed on as unknown.
INSTANTIATE_TEST_SUITE_P(Cases, AppModelPortabilityTest,
                         ::testing::Values(PortabilityCase{"macBookFamily", "MacBookPro11,4", true},
                                           PortabilityCase{"otherFamily", "Macmini7,1", false},
                                           PortabilityCase{"notInCatalog", "Keyless1,1", std::nullopt},
                                           PortabilityCase{"noModel", nullptr, std::nullopt}),
                         CaseName());

// --- Manual entry ---------------------------------------------------------------------------

TEST_F(AppModelTest, ManualEntryIsPrefilledFromTheMacShown)
{
    startOn("MacBookPro11,4");
    model().beginManualEntry();
    EXPECT_TRUE(model().navigation().showingManualEntry());
    EXPECT_EQ(model().navigation().draftModel(), QStringLiteral("MacBookPro11,4"));
    EXPECT_EQ(model().navigation().draftOS(), QStringLiteral("12.7"));

    enterManually("Macmini7,1", "11.7");
    EXPECT_FALSE(model().navigation().showingManualEntry());
    // Empties the draft so that the next lines can tell a fresh fill from leftover text. The
    // values must come from the Mac now shown, the hand-entered Macmini7,1, and not from the
    // detected one.
    model().navigation().setDraftModel(QString());
    model().beginManualEntry();
    EXPECT_EQ(model().navigation().draftModel(), QStringLiteral("Macmini7,1"));
    EXPECT_EQ(model().navigation().draftOS(), QStringLiteral("11.7"));
}

TEST_F(AppModelTest, AnEmptyModelFieldIsAssessedWithoutAModel)
{
    startOn("MacBookPro11,4");
    // Blanks alone trim to nothing, and the profile then holds no identifier at all, not an empty
    // one. The Mac is still assessed, and the detected reading is kept for the way back.
    enterManually(" \t", "12.7");

    ASSERT_TRUE(model().profile().has_value());
    EXPECT_FALSE(model().profile()->modelIdentifier.has_value());
    EXPECT_TRUE(model().assessment().has_value());
    EXPECT_TRUE(model().canReturnToDetected());

    model().restoreDetected();
    EXPECT_FALSE(model().manual());
    EXPECT_EQ(model().profile()->modelIdentifier, QStringLiteral("MacBookPro11,4"));
}

// --- Sections and Escape --------------------------------------------------------------------

TEST_F(AppModelTest, EverySectionChangeIsStoredAndEvidenceRemembersWhereItWasOpened)
{
    startOn("MacBookPro11,4");
    harness.preferences->setReopenLastSection(true);
    model().setSection(AppSection::Health);
    model().setSection(AppSection::Evidence);
    EXPECT_EQ(model().evidenceReturnSection(), AppSection::Health);
    // Selecting Evidence while it is already shown must not make it its own return section, or the
    // way back would lead nowhere.
    model().setSection(AppSection::Evidence);
    EXPECT_EQ(model().evidenceReturnSection(), AppSection::Health);
    EXPECT_EQ(harness.preferences->lastSection(), QStringLiteral("evidence"));

    // Removes the stored value behind the model's back. Selecting the section already shown has to
    // write it again, so storing cannot depend on the section having changed.
    harness.defaults->remove(QLatin1String(Preferences::kLastSectionKey));
    model().setSection(AppSection::Evidence);
    EXPECT_EQ(harness.preferences->lastSection(), QStringLiteral("evidence"));
}

TEST_F(AppModelTest, EscapeClosesTheInnermostThingFirst)
{
    startOn("MacBookPro11,4");
    model().setSection(AppSection::Troubleshooting);
    model().setSelectedTopic(QStringLiteral("boot"));
    harness.preflight().requestKitCopy(PendingKitCopy(
        {QStringLiteral("disk4"), QStringLiteral("TESSARY"), QStringLiteral("/Volumes/TESSARY"), std::nullopt},
        QStringLiteral("Flash"), RecoveryUSBSummary{}, OfflineKit::Context{}, false, QStringLiteral("this Mac"),
        QStringLiteral("the upgrade"), std::nullopt));
    // A request that was not taken up would leave one layer too few, and the Escape steps below
    // would each be off by one.
    ASSERT_TRUE(harness.preflight().pendingKitCopy().has_value());
    model().navigation().setShowingManualEntry(true);
    model().setShowingMacLibrary(true);

    // Each press closes one layer and returns true: the Mac library, the manual entry, the pending
    // kit copy, the topic, then the section itself, which falls back to Overview. The sixth press
    // finds nothing to close and returns false.
    EXPECT_TRUE(model().handleEscape());
    EXPECT_FALSE(model().navigation().showingMacLibrary());
    EXPECT_TRUE(model().navigation().showingManualEntry());
    EXPECT_TRUE(model().handleEscape());
    EXPECT_FALSE(model().navigation().showingManualEntry());
    EXPECT_TRUE(model().handleEscape());
    EXPECT_FALSE(harness.preflight().pendingKitCopy().has_value());
    EXPECT_TRUE(model().handleEscape());
    EXPECT_FALSE(model().selectedTopic().has_value());
    EXPECT_EQ(model().navigation().section(), AppSection::Troubleshooting);
    EXPECT_TRUE(model().handleEscape());
    EXPECT_EQ(model().navigation().section(), AppSection::Overview);
    EXPECT_FALSE(model().handleEscape());
}

TEST_F(AppModelTest, TroubleshootingOpensAtAKnownTopicOnly)
{
    startOn("MacBookPro11,4");
    model().showTroubleshooting(QStringLiteral("graphics"));
    EXPECT_EQ(model().navigation().section(), AppSection::Troubleshooting);
    EXPECT_EQ(model().selectedTopic(), QStringLiteral("graphics"));

    // Topics are matched exactly, so the capital G makes this one unknown. The section still
    // opens, and the topic left from the call above is cleared rather than kept.
    model().showTroubleshooting(QStringLiteral("Graphics"));
    EXPECT_FALSE(model().selectedTopic().has_value());
}

TEST_F(AppModelTest, TheInstallationAreaChecksUSBDrivesForThePlansPackage)
{
    startOn("Patched1,1");
    model().showInstallation(false);
    EXPECT_EQ(model().navigation().preparationArea(), PreparationArea::Installation);
    EXPECT_EQ(model().navigation().section(), AppSection::Preparation);
    harness.settle();
    // Without the flag the call only moves to the installation area. The drive check runs on the
    // second call, and the offer it is given is the one the current plan needs.
    EXPECT_TRUE(harness.preflightFixtures.usbScanOffers.empty());

    model().showInstallation(true);
    harness.settle();
    ASSERT_EQ(harness.preflightFixtures.usbScanOffers.size(), 1u);
    ASSERT_TRUE(harness.preflightFixtures.usbScanOffers[0].has_value());
    EXPECT_EQ(harness.preflightFixtures.usbScanOffers[0]->fileName, QStringLiteral("OpenCore-Patcher.pkg"));
}

TEST_F(AppModelTest, ReviewedPackagesListTheStableChannelFirst)
{
    startOn("MacBookPro11,4");
    QStringList versions;
    for (const PatcherDownloadOffer &offer : model().scenario().reviewedPatcherPackages())
        versions << offer.version;
    EXPECT_EQ(versions, (QStringList{QStringLiteral("2.0.2"), QStringLiteral("2.1.0 beta#1")}));
    EXPECT_EQ(model().scenario().reviewedPatcherReleases().size(), 1);
}

TEST_F(AppModelTest, TheNextActionLeadsToItsSectionOrTheManualEntry)
{
    startOn("MacBookPro11,4");
    model().go(NextDestination::Evidence);
    EXPECT_EQ(model().navigation().section(), AppSection::Evidence);
    // Going by the next action remembers the section left behind, just as choosing Evidence
    // directly does.
    EXPECT_EQ(model().evidenceReturnSection(), AppSection::Overview);
    model().go(NextDestination::Preparation);
    EXPECT_EQ(model().navigation().section(), AppSection::Preparation);
    model().go(NextDestination::ConfirmDetails);
    EXPECT_TRUE(model().navigation().showingManualEntry());
    EXPECT_EQ(model().navigation().draftModel(), QStringLiteral("MacBookPro11,4"));
}

struct NameCase
{
    const char *name;
    const char *model;         // nullptr: no identifier
    const char *readModelName; // the name the reading found, nullptr for none
    bool identityConflict;
    const char *displayName;
};

class AppModelNameTest : public AppModelTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(AppModelNameTest, NamesTheMacShown)
{
    const NameCase &name = GetParam();
    HardwareProfile profile = macProfile(name.model, "12.7");
    if (name.readModelName)
        profile.modelName = QString::fromLatin1(name.readModelName);
    profile.identityConflict = name.identityConflict;
    harness.hardware->setProfile(profile);
    harness.start();
    // Before the first reading arrives there is no profile to name, so the general name stands in
    // even for cases that end as not identified.
    EXPECT_EQ(model().displayName(), QStringLiteral("This Mac"));
    harness.settle();

    EXPECT_EQ(model().displayName(), QLatin1String(name.displayName));
}

// The cases run from strongest to weakest source. A conflict overrides even a catalog match. A
// catalog name comes next, then the name from the reading, where "Mac mini (2020) / Mac mini
// (2018)" is folded into one name with the years in rising order. After that the bare identifier
// is used, and last a fixed text.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppModelNameTest,
    ::testing::Values(NameCase{"catalogNameInDisplayForm", "Macmini8,1", "Mac mini", false, "Mac mini (2018 or 2020)"},
                      NameCase{"conflictingIdentity", "Macmini8,1", "Mac mini", true,
                               "Model identity needs confirmation"},
                      NameCase{"readNameOutsideTheCatalog", "Keyless1,1", "Mac mini (2020) / Mac mini (2018)", false,
                               "Mac mini (2018 or 2020)"},
                      NameCase{"identifierOnly", "Keyless1,1", nullptr, false, "Keyless1,1"},
                      NameCase{"nothingIdentified", nullptr, nullptr, false, "Mac not identified"}),
    CaseName());

// --- Sections -------------------------------------------------------------------------------

TEST(AppSectionTest, RawValuesAreExactAndKeysFollowTheMenu)
{
    QStringList raws;
    QString keys;
    for (AppSection section : allAppSections()) {
        raws << rawValue(section);
        keys += keyEquivalent(section);
        // The raw values are what the preferences store for the last section, so each must lead
        // back to its own section. Changing one would lose the section stored by an earlier run.
        EXPECT_EQ(appSectionFromRaw(rawValue(section)), section);
    }
    EXPECT_EQ(raws, (QStringList{QStringLiteral("overview"), QStringLiteral("health"), QStringLiteral("preparation"),
                                 QStringLiteral("installerUSB"), QStringLiteral("troubleshooting"),
                                 QStringLiteral("evidence"), QStringLiteral("downloads")}));
    // Read in the order of the raw values above: overview 1, health 7, preparation 2, installerUSB
    // 6, troubleshooting 3, evidence 4, downloads 5. The shortcuts therefore do not count up in
    // the order in which the sections are listed.
    EXPECT_EQ(keys, QStringLiteral("1726345"));
    EXPECT_EQ(title(AppSection::Evidence), QStringLiteral("Evidence & Sources"));
    EXPECT_EQ(symbol(AppSection::InstallerUSB), QStringLiteral("externaldrive"));
    // Parsing is exact: other capitals, a leading blank and an empty text name no section.
    for (const char *text : {"Overview", "installerusb", " overview", ""})
        EXPECT_FALSE(appSectionFromRaw(QString::fromLatin1(text)).has_value()) << text;
}

} // namespace
} // namespace corbelan

namespace corbelan {
namespace {

// The knowledge package that ships in the core resource bundle, through the app model as the
// program runs it. The expected verdict is the release fixture's for this MacBook Pro: beyond
// Apple's support, the newest release only through the patcher's prerelease.
TEST(AppModelKnowledgePackageTest, AHandEnteredMacIsAssessedAndItsAnswersOutlastARestart)
{
    testing::AppModelHarness harness;
    harness.makeEngine = [] { return std::make_unique<CompatibilityService>(); };
    harness.hardware->setProfile(macProfile("iMac20,2", "15.7"));
    harness.start();
    harness.settle();
    AppModel *model = harness.model.get();
    // The message after the check is evaluated only when it fails, which is when an error exists,
    // so reading the optional there is sound.
    ASSERT_FALSE(model->scenario().engineError().has_value()) << qPrintable(*model->scenario().engineError());
    EXPECT_EQ(model->releases().first().name, QStringLiteral("Tahoe"));

    model->navigation().setDraftModel(QStringLiteral("MacBookPro11,3"));
    model->navigation().setDraftOS(QStringLiteral("12.7"));
    model->applyManual();
    // Picked explicitly and never set again after the restart below, so that the 26.0 found there
    // must have been remembered for this scenario.
    model->setTarget(26.0);

    ASSERT_TRUE(model->assessment().has_value());
    EXPECT_EQ(model->assessment()->status, QStringLiteral("experimental"));
    EXPECT_EQ(model->assessment()->route, QStringLiteral("oclp-prerelease"));
    EXPECT_EQ(model->assessment()->targetMajor, 26.0);
    ASSERT_NE(model->planner(), nullptr);
    // Kept as a copy, because the planner and its document do not outlive the restart. The same
    // key has to come back afterwards, or the saved answers could not be found again.
    const std::optional<QString> key = model->planner()->document().context.key;
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(key->startsWith(QLatin1String("v1_manual_"))) << qPrintable(*key);
    model->planner()->setCheck(QStringLiteral("backup"), true);
    EXPECT_EQ(model->planner()->saveState(), PlannerModel::SaveState::Saved);
    EXPECT_EQ(model->savedScenarioCount(), 1);

    harness.restart();
    harness.settle();
    // The restart has replaced the model, so the pointer is fetched anew. The new model begins on
    // the detected iMac, and the same model and version have to be entered again to reach the
    // saved scenario.
    model = harness.model.get();
    model->navigation().setDraftModel(QStringLiteral("MacBookPro11,3"));
    model->navigation().setDraftOS(QStringLiteral("12.7"));
    model->applyManual();

    EXPECT_EQ(model->target(), 26.0);
    ASSERT_TRUE(model->assessment().has_value());
    EXPECT_EQ(model->assessment()->status, QStringLiteral("experimental"));
    ASSERT_NE(model->planner(), nullptr);
    EXPECT_EQ(model->planner()->document().context.key, key);
    EXPECT_EQ(model->planner()->saveStatus(), QStringLiteral("Saved preparation restored on this Mac."));
    EXPECT_TRUE(model->planner()->isChecked(QStringLiteral("backup")));
}

} // namespace
} // namespace corbelan
