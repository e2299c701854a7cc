/*
 * Checks the value logic of the installer USB guide without touching a disk: tests build a guide
 * from fixed data, write its public fields directly and compare what its query methods derive from
 * them. Two table-driven suites cover the selection rules and the texts per stage, while plain
 * tests cover the starting values, equality and the summary context. Setting the stage by hand
 * lets a row reach a state without running the steps that normally lead there. Each test works on
 * its own guide, so no changes carry over between rows.
 */
#include "models/InstallerUSBGuide.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Stage = InstallerUSBGuide::Stage;
using Outcome = InstallerUSBGuide::Outcome;

// Both sticks made here share the same disk ID and size, so the name and the mount path derived
// from it are all that tell them apart. The name must be set before the path: "A" gives
// "/Volumes/A".
AppleInstallerUSBCommand::Choice stick(const char *name)
{
    AppleInstallerUSBCommand::Choice choice;
    choice.diskID = QStringLiteral("disk4");
    choice.displayName = QString::fromUtf8(name);
    choice.mountPath = QStringLiteral("/Volumes/") + choice.displayName;
    choice.diskBytes = 64'000'000'000;
    return choice;
}

// Offers exactly two sticks, so the valid indexes are 0 for "A" and 1 for "B". The choice table
// depends on that count and order, and the expected stage texts depend on the "Sonoma" target
// name.
InstallerUSBGuide guide()
{
    InstallerUSBConfig config;
    config.targetName = QStringLiteral("Sonoma");
    config.host = QStringLiteral("this Mac");
    return InstallerUSBGuide(LocalInstaller(), config, {stick("A"), stick("B")}, true);
}

TEST(InstallerUSBGuideTest, StartsAtChooseWithTheDocumentedDefaults)
{
    const InstallerUSBGuide fresh = guide();
    EXPECT_EQ(fresh.stage, Stage::Choose);
    EXPECT_FALSE(fresh.selected);
    EXPECT_FALSE(fresh.acknowledged);
    EXPECT_FALSE(fresh.includePatcher);
    EXPECT_TRUE(fresh.includeKit);
    EXPECT_EQ(fresh.kit, InstallerUSBGuide::KitState::notRequested());
    EXPECT_EQ(fresh.progress, InstallerUSBProgress());
    // One field that is set is enough to fail this, so a failure means looking at all five.
    EXPECT_FALSE(fresh.outcome || fresh.target || fresh.message || fresh.contents || fresh.existingInstaller);
    // Every guide is a creation of its own.
    EXPECT_NE(fresh.id, guide().id);
    // Both guides come from identical inputs, so equality has to take in something unique to each
    // instance, such as the id.
    EXPECT_NE(fresh, guide());
}

struct ChoiceCase
{
    std::string name;
    // Signed, so a row can hold -1; an empty optional means that nothing is selected, which
    // differs from index 0.
    std::optional<qsizetype> selected;
    bool acknowledged;
    Stage stage;
    // Display name of the expected stick, or empty when the selection must not resolve to one.
    std::optional<QString> choice;
    bool canContinue;
};

class InstallerUSBGuideChoiceTest : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(InstallerUSBGuideChoiceTest, ChoiceNeedsAValidIndexAndContinuingAlsoTheAcknowledgementAtChoose)
{
    const ChoiceCase &row = GetParam();
    InstallerUSBGuide subject = guide();
    subject.selected = row.selected;
    subject.acknowledged = row.acknowledged;
    subject.stage = row.stage;
    const auto choice = subject.choice();
    // Mapping to an optional name avoids dereferencing an empty choice and lets one comparison
    // cover both a missing stick and a wrong one.
    EXPECT_EQ(choice ? std::optional<QString>(choice->displayName) : std::nullopt, row.choice);
    EXPECT_EQ(subject.canContinue(), row.canContinue);
}

// With two sticks, index 2 is the first one past the end. The bad indexes keep the acknowledgement
// and the Choose stage, so only the index can block continuing. The last two rows show the
// reverse: stick "A" still resolves, but the stage alone forbids it.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerUSBGuideChoiceTest,
    ::testing::Values(ChoiceCase{"second", 1, true, Stage::Choose, QStringLiteral("B"), true},
                      ChoiceCase{"notAcknowledged", 0, false, Stage::Choose, QStringLiteral("A"), false},
                      ChoiceCase{"pastTheEnd", 2, true, Stage::Choose, std::nullopt, false},
                      ChoiceCase{"negative", -1, true, Stage::Choose, std::nullopt, false},
                      ChoiceCase{"none", std::nullopt, true, Stage::Choose, std::nullopt, false},
                      ChoiceCase{"checking", 0, true, Stage::Checking, QStringLiteral("A"), false},
                      ChoiceCase{"finished", 0, true, Stage::Finished, QStringLiteral("A"), false}),
    CaseName());

struct StageCase
{
    std::string name;
    Stage stage;
    // Empty for stages that have not ended, and also for the row that finishes without a result.
    std::optional<Outcome> outcome;
    bool withTarget;
    bool working;
    QString title;
    // An empty optional means no subtitle at all, which is not the same as an empty string.
    std::optional<QString> subtitle;
};

class InstallerUSBGuideStageTest : public ::testing::TestWithParam<StageCase>
{
};

TEST_P(InstallerUSBGuideStageTest, TitleSubtitleAndWorkingFollowStageAndOutcome)
{
    const StageCase &row = GetParam();
    InstallerUSBGuide subject = guide();
    subject.stage = row.stage;
    subject.outcome = row.outcome;
    // The initializer is positional, so reordering the target's fields would shift these values.
    // "Stick", "Flash" and the byte count are the parts that reappear in the expected subtitles.
    if (row.withTarget)
        subject.target = InstallerUSBTarget{QStringLiteral("disk4"),
                                            QStringLiteral("/Volumes/Stick"),
                                            QStringLiteral("Stick"),
                                            QStringLiteral("UUID"),
                                            QStringLiteral("Flash"),
                                            64'000'000'000,
                                            false};
    EXPECT_EQ(subject.isWorking(), row.working);
    EXPECT_EQ(subject.title(), row.title);
    // The caller supplies the size formatter, which keeps the expected text fixed: 64'000'000'000
    // divided by 1'000'000'000 gives "64 GB".
    EXPECT_EQ(subject.subtitle([](qint64 bytes) { return QString::number(bytes / 1'000'000'000) + " GB"; }),
              row.subtitle);
}

// Built from the configured target name, so it is expected with a USB target set (choose) and
// without one (checking).
const QString kChooseSubtitle = QStringLiteral("macOS Sonoma installer");
const QString kFullSubtitle = QStringLiteral("Stick · Flash · 64 GB");
// Leaves out the volume name "Stick", unlike the full form used while authorizing and creating.
const QString kMediaSubtitle = QStringLiteral("Flash · 64 GB");

// Working holds from Checking through AddingKit and ends at Finished or Terminal. Where a subtitle
// describes the USB, a missing target yields none, as in authorizingNoTarget. Finished takes its
// title from the outcome and falls back to the opening title when there is none. Terminal has a
// fixed subtitle even though a target is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerUSBGuideStageTest,
    ::testing::Values(
        StageCase{"choose", Stage::Choose, {}, true, false, "Create Installer USB", kChooseSubtitle},
        StageCase{"checking", Stage::Checking, {}, false, true, "Create Installer USB", kChooseSubtitle},
        StageCase{"authorizing", Stage::Authorizing, {}, true, true, "Waiting for your permission", kFullSubtitle},
        StageCase{"authorizingNoTarget", Stage::Authorizing, {}, false, true, "Waiting for your permission", {}},
        StageCase{"creating", Stage::Creating, {}, true, true, "Creating your macOS Sonoma installer", kFullSubtitle},
        StageCase{"verifying", Stage::Verifying, {}, true, true, "Checking the USB", kMediaSubtitle},
        StageCase{"addingKit", Stage::AddingKit, {}, true, true, "Adding your recovery kit", kMediaSubtitle},
        StageCase{"verified", Stage::Finished, Outcome::created(true), true, false, "Installer created",
                  kMediaSubtitle},
        StageCase{"unverified",
                  Stage::Finished,
                  Outcome::created(false),
                  false,
                  false,
                  QStringLiteral("Apple’s tool finished"),
                  {}},
        StageCase{"refused", Stage::Finished, Outcome::refused("No. Nothing was erased."), true, false,
                  "Nothing was erased", kMediaSubtitle},
        StageCase{"failed", Stage::Finished, Outcome::failed("Broke."), true, false,
                  QStringLiteral("The installer wasn’t finished"), kMediaSubtitle},
        StageCase{"stopped", Stage::Finished, Outcome::stopped(), true, false, "Stopped", kMediaSubtitle},
        StageCase{"finishedWithoutOutcome", Stage::Finished, {}, true, false, "Create Installer USB", kMediaSubtitle},
        StageCase{"terminal",
                  Stage::Terminal,
                  {},
                  true,
                  false,
                  "Finish in Terminal",
                  QStringLiteral("Apple’s command is copied and Terminal is open.")}),
    CaseName());

TEST(InstallerUSBGuideTest, OutcomesAndKitStatesCompareByCaseAndPayload)
{
    EXPECT_NE(Outcome::created(true), Outcome::created(false));
    // The same text on both sides proves that the case itself counts; the next check keeps the
    // case and varies only the text.
    EXPECT_NE(Outcome::refused("a"), Outcome::failed("a"));
    EXPECT_NE(Outcome::refused("a"), Outcome::refused("b"));
    EXPECT_NE(InstallerUSBGuide::KitState::failed("a"), InstallerUSBGuide::KitState::failed("b"));
    EXPECT_NE(InstallerUSBGuide::KitState::added(), InstallerUSBGuide::KitState::copying());
}

// Values pass from the config into the context unchanged, while the destinations come out empty.
TEST(InstallerUSBGuideTest, ConfigBuildsTheSummaryContextOfTheReadBack)
{
    InstallerUSBConfig config;
    config.targetName = QStringLiteral("Sequoia");
    config.needsOpenCore = true;
    config.modelId = QStringLiteral("MacBookPro11,4");
    config.patcherAvailable = true;
    config.host = QStringLiteral("this preparation Mac");
    const RecoveryUSBSummary::Context context = config.summaryContext();
    EXPECT_EQ(context.targetName, QStringLiteral("Sequoia"));
    EXPECT_TRUE(context.needsOpenCore);
    EXPECT_EQ(context.modelId, QStringLiteral("MacBookPro11,4"));
    EXPECT_TRUE(context.patcherAvailable);
    EXPECT_TRUE(context.destinations.isEmpty());
}

} // namespace
} // namespace corbelan
