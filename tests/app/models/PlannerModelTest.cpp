/*
 * Builds a PlannerModel over a real CompatibilityService and a recording store, then checks what
 * it shows, saves and publishes. The model loads its saved answers while it is constructed, so a
 * test fills the store's answer before calling plannerFor. A later setCheck makes a new plan first
 * and then saves that plan's progress, and the tests follow the two steps apart: a plan that fails
 * never reaches the store, while a save that fails leaves the new plan in place. Signal spies are
 * attached after construction and so count what later calls publish.
 */
#include "models/PlannerModel.h"

#include "ModelTesting.h"
#include "compat/engine/CompatibilityError.h"
#include "compat/plan/PlannerProgressStoring.h"
#include "foundation/AtomicFile.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::engineFolder;
using testing::macProfile;

// A store that answers what the test put in and records what was loaded and saved.
class FixtureStore final : public PlannerProgressStoring
{
public:
    // The interface makes loading const, so the list it appends to has to be mutable.
    PlannerLoadResult load(const PlannerContext &context) const override
    {
        loads.push_back(context);
        return answer;
    }

    // A set failure throws before the call is recorded, so saves holds accepted saves and its size
    // can be compared directly. The returned flag is what leads the model to say that an
    // unreadable file was preserved.
    bool save(const PlannerProgress &progress, const PlannerContext &context) override
    {
        if (failure)
            throw FileError(*failure);
        saves.push_back({progress, context});
        return preservedUnreadable;
    }

    // Left default-constructed, this stands for a Mac with nothing saved.
    PlannerLoadResult answer;
    std::optional<QString> failure;
    bool preservedUnreadable = false;
    mutable std::vector<PlannerContext> loads;
    std::vector<std::pair<PlannerProgress, PlannerContext>> saves;
};

// Builds progress with just these checks and default values elsewhere, so it serves both as stored
// input and as the expected value of a save. A task named twice keeps its last value.
PlannerProgress answersWith(std::initializer_list<std::pair<const char *, bool>> checks)
{
    PlannerProgress progress;
    for (const auto &[task, checked] : checks)
        progress.checks.insert(QString::fromLatin1(task), checked);
    return progress;
}

class PlannerModelTest : public ::testing::Test
{
protected:
    // Assesses the Mac as running macOS 12.7 with 13.0 as the target, then constructs the model
    // from that assessment. Planners made in one test share the fixture's store, so its records
    // cover them together. Errors from either step pass through to the caller.
    std::unique_ptr<PlannerModel> plannerFor(const char *model, bool manual = false,
                                             const std::optional<PreparationFindings> &findings = std::nullopt)
    {
        const HardwareProfile profile = macProfile(model, "12.7");
        return std::make_unique<PlannerModel>(engine.assess(profile, 13.0), profile, manual, store, engine, findings);
    }

    // Sets the check time alone, which is enough to tell one set of findings from another in a
    // plan.
    static PreparationFindings findingsAt(const char *checkedAt)
    {
        PreparationFindings findings;
        findings.checkedAt = QString::fromLatin1(checkedAt);
        return findings;
    }

    CompatibilityService engine{engineFolder("planner")};
    // Shared with the model, so a test can change the store's answers and read its records while
    // the planner is in use.
    std::shared_ptr<FixtureStore> store = std::make_shared<FixtureStore>();
};

TEST_F(PlannerModelTest, WithNothingSavedStartsEmptyAndSavesNothing)
{
    const auto planner = plannerFor("MacBookPro11,4");

    // Construction alone loads, once, with no further call from the test.
    ASSERT_EQ(store->loads.size(), 1u);
    // The key holds the model with its comma turned into an underscore, and 13 from the target
    // 13.0 rather than 12 from the installed 12.7.
    EXPECT_EQ(store->loads[0].key, QStringLiteral("v1_detected_MacBookPro11_4_13"));
    EXPECT_EQ(planner->saveStatus(), QStringLiteral("Your answers save on this Mac as you make them."));
    EXPECT_EQ(planner->saveState(), PlannerModel::SaveState::Idle);
    EXPECT_FALSE(planner->notice().has_value());
    EXPECT_FALSE(planner->error().has_value());
    EXPECT_FALSE(planner->isChecked(QStringLiteral("backup")));
    // A task the plan doesn't know reads as unchecked and is no error.
    EXPECT_FALSE(planner->isChecked(QStringLiteral("no-such-task")));
    EXPECT_EQ(planner->document().checklist.size(), 4);
    // Opening a plan must not write, or a visit without any answer would leave a saved record
    // behind.
    EXPECT_TRUE(store->saves.empty());
}

TEST_F(PlannerModelTest, RestoredAnswersComeBackThroughThePlan)
{
    store->answer = {answersWith({{"backup", true}, {"storage", false}}), std::nullopt, true};
    const auto planner = plannerFor("MacBookPro11,4");

    EXPECT_EQ(planner->saveStatus(), QStringLiteral("Saved preparation restored on this Mac."));
    EXPECT_TRUE(planner->isChecked(QStringLiteral("backup")));
    EXPECT_FALSE(planner->isChecked(QStringLiteral("storage")));
    EXPECT_FALSE(planner->notice().has_value());
    EXPECT_TRUE(store->saves.empty());
}

TEST_F(PlannerModelTest, SavedFieldsThePlanDropsAreReportedAndNotSavedAgain)
{
    // The plan has no retired-task, so that answer is dropped. The store sends a notice of its own
    // as well, which the model replaces with the one about ignored fields.
    store->answer = {answersWith({{"backup", true}, {"retired-task", true}}), QStringLiteral("Restored."), true};
    const auto planner = plannerFor("MacBookPro11,4");
    EXPECT_EQ(planner->notice(), QStringLiteral("Unrecognized saved fields were ignored. Review your confirmations."));

    planner->setCheck(QStringLiteral("storage"), true);

    ASSERT_EQ(store->saves.size(), 1u);
    // What is saved is the progress of the new plan and not the loaded record, so retired-task is
    // gone while the restored backup answer is kept beside the new one.
    EXPECT_EQ(store->saves[0].first, answersWith({{"backup", true}, {"storage", true}}));
    EXPECT_EQ(store->saves[0].second.key, QStringLiteral("v1_detected_MacBookPro11_4_13"));
    EXPECT_EQ(planner->saveStatus(), QStringLiteral("Saved"));
    EXPECT_EQ(planner->saveState(), PlannerModel::SaveState::Saved);
}

TEST_F(PlannerModelTest, ConfirmingAnswersSavedUnderAnotherRevisionClearsOnlyTheReviewFlag)
{
    PlannerProgress saved = answersWith({{"backup", true}});
    saved.reviewRequired = true;
    // Set so that the test can tell clearing the review flag from resetting the whole progress.
    saved.unsupportedAcknowledged = true;
    store->answer = {saved, QStringLiteral("This Mac changed since the answers were saved."), true};
    const auto planner = plannerFor("MacBookPro11,4");
    EXPECT_TRUE(planner->document().progress.reviewRequired);

    // Confirming is itself a change to the progress and is saved at once, without an answer being
    // set.
    planner->reviewSavedConfirmations();

    ASSERT_EQ(store->saves.size(), 1u);
    PlannerProgress expected = saved;
    expected.reviewRequired = false;
    EXPECT_EQ(store->saves[0].first, expected);
    // The store's notice stays after the confirmation. It was shown unchanged here because the
    // plan dropped none of the saved fields.
    EXPECT_EQ(planner->notice(), QStringLiteral("This Mac changed since the answers were saved."));
}

TEST_F(PlannerModelTest, APlanWithoutAScenarioKeyKeepsAnswersForTheSessionOnly)
{
    // The engine's data gives this model a plan that can be shown and answered but has no key to
    // save under.
    const auto planner = plannerFor("Unsaved1,1");
    EXPECT_EQ(planner->notice(),
              QStringLiteral("The model or macOS version is unconfirmed, so answers for this scenario aren’t saved."));
    EXPECT_EQ(planner->saveState(), PlannerModel::SaveState::SessionOnly);
    // The status under the plan agrees with the notice from the start, before any answer.
    EXPECT_EQ(planner->saveStatus(), QStringLiteral("Not saved: the model or macOS version is unconfirmed."));

    // The answer still goes through a new plan, which is why it reads back as checked. The save is
    // left out, so the state stays SessionOnly and does not become Saved.
    planner->setCheck(QStringLiteral("backup"), true);

    EXPECT_TRUE(planner->isChecked(QStringLiteral("backup")));
    EXPECT_EQ(planner->saveStatus(), QStringLiteral("Not saved: the model or macOS version is unconfirmed."));
    EXPECT_EQ(planner->saveState(), PlannerModel::SaveState::SessionOnly);
    EXPECT_TRUE(store->saves.empty());
}

TEST_F(PlannerModelTest, AStoreThatFailsIsReportedAndAnnouncedOnce)
{
    // The failure applies to save alone. Loading ignores it, so the planner is constructed
    // normally and the first answer is what meets the error.
    store->failure = QStringLiteral("The disk is full.");
    const auto planner = plannerFor("MacBookPro11,4");
    QSignalSpy announced(planner.get(), &PlannerModel::announcementRequested);

    planner->setCheck(QStringLiteral("backup"), true);

    EXPECT_EQ(planner->saveState(), PlannerModel::SaveState::Failed);
    EXPECT_EQ(planner->saveStatus(), QStringLiteral("Progress has not been saved."));
    // The store's own text follows a fixed opening, and the announcement below carries the same
    // full sentence.
    EXPECT_EQ(planner->error(), QStringLiteral("Could not save preparation: The disk is full."));
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.first().at(0).toString(), QStringLiteral("Could not save preparation: The disk is full."));
    // The answer stays on screen although it is not on disk.
    EXPECT_TRUE(planner->isChecked(QStringLiteral("backup")));
}

TEST_F(PlannerModelTest, ASaveThatKeptAnUnreadableFileSaysSo)
{
    // The store reports this through its return value and not by throwing, so the save counts as a
    // success.
    store->preservedUnreadable = true;
    const auto planner = plannerFor("MacBookPro11,4");
    QSignalSpy announced(planner.get(), &PlannerModel::announcementRequested);

    planner->setCheck(QStringLiteral("backup"), true);

    EXPECT_EQ(planner->saveStatus(), QStringLiteral("Saved"));
    EXPECT_EQ(planner->notice(),
              QStringLiteral("New progress saved. The unreadable previous file was preserved alongside it."));
    // The notice is shown in the plan but not announced, unlike a failed save.
    EXPECT_EQ(announced.count(), 0);
}

TEST_F(PlannerModelTest, AFailedReplanKeepsThePreviousAnswersAndSavesNothing)
{
    const auto planner = plannerFor("MacBookPro11,4");
    planner->setCheck(QStringLiteral("backup"), true);
    // A copy, so the comparison after the failed answer is with the earlier plan and not with the
    // model's current one.
    const UpgradePlan before = planner->document();

    // The engine cannot assess a plan with this task checked. The model therefore has no new plan
    // to take over and keeps the old one whole.
    planner->setCheck(QStringLiteral("fail"), true);

    EXPECT_EQ(planner->error(),
              QStringLiteral("Compatibility could not be assessed. No upgrade recommendation is available."));
    EXPECT_FALSE(planner->isChecked(QStringLiteral("fail")));
    EXPECT_EQ(planner->document(), before);
    // The one save is that of the backup answer. As no second save was tried, the status still
    // describes the first.
    EXPECT_EQ(store->saves.size(), 1u);
    EXPECT_EQ(planner->saveStatus(), QStringLiteral("Saved"));

    // Only a save the store accepts clears the error.
    planner->setCheck(QStringLiteral("storage"), true);
    EXPECT_FALSE(planner->error().has_value());
}

TEST_F(PlannerModelTest, ASessionOnlyReplanLeavesAnEarlierErrorInPlace)
{
    const auto planner = plannerFor("Unsaved1,1");
    // With no key there is no save, so the error can only come from making the plan.
    planner->setCheck(QStringLiteral("fail"), true);
    ASSERT_TRUE(planner->error().has_value());

    planner->setCheck(QStringLiteral("backup"), true);

    // The new plan is taken over, yet the error remains: a session-only answer has no accepted
    // save that would clear it.
    EXPECT_TRUE(planner->isChecked(QStringLiteral("backup")));
    EXPECT_TRUE(planner->error().has_value());
}

TEST_F(PlannerModelTest, FindingsReplanWithoutSavingAndOnlyForAMacThatWasRead)
{
    const auto detected = plannerFor("MacBookPro11,4");
    QSignalSpy plans(detected.get(), &PlannerModel::planStateChanged);
    detected->setFindings(findingsAt("2026-03-02T09:00:00Z"));
    // New findings lead to one new plan, published with the findings already in it.
    ASSERT_EQ(plans.count(), 1);
    EXPECT_EQ(plans.first().at(0).value<PlanState>().document.detectedPreparation.checkedAt,
              QStringLiteral("2026-03-02T09:00:00Z"));
    EXPECT_EQ(detected->document().detectedPreparation.checkedAt, QStringLiteral("2026-03-02T09:00:00Z"));
    // Still the opening text, which shows that the new plan was not followed by a save.
    EXPECT_EQ(detected->saveStatus(), QStringLiteral("Your answers save on this Mac as you make them."));

    // Findings passed to the constructor of a hand-entered Mac are dropped, since they would
    // describe the Mac the app runs on and not the one entered.
    const auto manual = plannerFor("MacBookPro11,4", true, findingsAt("2026-03-02T09:00:00Z"));
    EXPECT_FALSE(manual->environment().findings.has_value());
    QSignalSpy manualPlans(manual.get(), &PlannerModel::planStateChanged);
    // The time differs from the first by five minutes, so findings that were wrongly taken over
    // would change the plan and be published.
    manual->setFindings(findingsAt("2026-03-02T09:05:00Z"));
    EXPECT_EQ(manualPlans.count(), 0) << "the plan of a hand-entered Mac stays as it was";
    EXPECT_FALSE(manual->environment().findings.has_value());
    EXPECT_FALSE(manual->document().detectedPreparation.checkedAt.has_value());
    // Both planners write to this store, so the check covers the detected Mac and the hand-entered
    // one.
    EXPECT_TRUE(store->saves.empty());
}

TEST_F(PlannerModelTest, AnAnswerPublishesThePlanAndItsSaveOnceEachAndAnUnchangedRecordNotAgain)
{
    const auto planner = plannerFor("MacBookPro11,4");
    QSignalSpy plans(planner.get(), &PlannerModel::planStateChanged);
    QSignalSpy files(planner.get(), &PlannerModel::fileStateChanged);

    planner->setCheck(QStringLiteral("backup"), true);
    ASSERT_EQ(plans.count(), 1);
    ASSERT_EQ(files.count(), 1);
    const PlanState plan = plans.first().at(0).value<PlanState>();
    EXPECT_TRUE(plan.document.progress.checks.value(QStringLiteral("backup")));
    // The signal carries the complete current state, so a receiver need not ask the model again.
    EXPECT_EQ(plan, planner->planState());
    const PlanFileState saved = files.first().at(0).value<PlanFileState>();
    EXPECT_EQ(saved.saveStatus, QStringLiteral("Saved"));
    EXPECT_EQ(saved.saveState, SaveState::Saved);

    // Another answer is a new plan, saved with the same outcome as before.
    planner->setCheck(QStringLiteral("storage"), true);
    EXPECT_EQ(plans.count(), 2);
    EXPECT_EQ(files.count(), 1);

    // The same answer again saves again but changes neither record.
    planner->setCheck(QStringLiteral("storage"), true);
    // Three answers make three saves, but the signals count changes: two different plans, and one
    // file state that went to Saved with the first answer and stayed equal afterwards.
    EXPECT_EQ(store->saves.size(), 3u);
    EXPECT_EQ(plans.count(), 2);
    EXPECT_EQ(files.count(), 1);
}

TEST_F(PlannerModelTest, AFailedSaveIsPublishedBeforeItIsAnnounced)
{
    store->failure = QStringLiteral("The disk is full.");
    const auto planner = plannerFor("MacBookPro11,4");
    QSignalSpy plans(planner.get(), &PlannerModel::planStateChanged);
    QSignalSpy files(planner.get(), &PlannerModel::fileStateChanged);
    // Starts below zero so that an announcement that never came differs from one that came before
    // anything was published.
    qsizetype publishedWhenAnnounced = -1;
    // The slot runs inside the emission, as sender and receiver share a thread, so it reads the
    // spies' counts at the moment of the announcement.
    QObject::connect(planner.get(), &PlannerModel::announcementRequested, planner.get(),
                     [&] { publishedWhenAnnounced = plans.count() + files.count(); });

    planner->setCheck(QStringLiteral("backup"), true);

    // The new answer and the error of its save arrive in one plan state. With the one file state
    // that makes the 2 expected below.
    ASSERT_EQ(plans.count(), 1);
    EXPECT_EQ(plans.first().at(0).value<PlanState>().error,
              QStringLiteral("Could not save preparation: The disk is full."));
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.first().at(0).value<PlanFileState>().saveState, SaveState::Failed);
    EXPECT_EQ(publishedWhenAnnounced, 2) << "a slot of the announcement sees the failure published";
}

TEST_F(PlannerModelTest, APlanTheEngineCannotMakeFailsConstruction)
{
    // A failed plan at the start has no previous plan to fall back on, so the error reaches the
    // caller and no model exists.
    EXPECT_THROW(plannerFor("Unplannable1,1"), CompatibilityError);
}

} // namespace
} // namespace corbelan
