/*
 * Checks how the kit status code turns a folder report into words, a chip and a review mark. The
 * inventory tests alter a complete, verified report and compare the status of each resource, then
 * check that the widget presents the same entries. The saved contents test sets a save's own
 * result against a later check of a folder. The last test covers the offline review, whose stored
 * key stops counting once the installer revision changes.
 */
#include "views/preparation/RecoveryKitStatus.h"

#include "ControlsTesting.h"
#include "RecoveryTesting.h"

#include "design/StatusChip.h"
#include "design/StatusGlyph.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace testing;

// Keeps the order of the entries, so a row's expected list is compared by position: guide, plan,
// file checks, app and, if present, OCLP.
QStringList statuses(const QList<RecoveryKitStatus::InventoryEntry> &entries)
{
    QStringList out;
    for (const auto &entry : entries)
        out << entry.status;
    return out;
}

// Each row starts from a verified kit with the patcher and changes only the fields it is about.
// The statuses come from different sources, flags, the missing list and the kit's state, and the
// rows show which one wins.
TEST(RecoveryKitInventory, StatusOfEachResource)
{
    const struct
    {
        const char *name;
        std::function<void(RecoveryKitFolderReport &)> change;
        // Adds the fifth entry, for OCLP. Without it the list ends after the app, even though the
        // report used here includes the patcher.
        bool needsOpenCore;
        QStringList expected;
    } cases[] = {
        {"verified with everything",
         [](RecoveryKitFolderReport &) {},
         true,
         {"Included", "Included", "14 files verified", "Included", "Verified"}},
        {"unreadable reads not checked twice",
         [](RecoveryKitFolderReport &kit) {
             // An unreadable folder makes its missing list no proof: the plan reads "Not checked"
             // here, while the same list in the next row gives "Missing".
             kit.state = RecoveryKitState::Unreadable;
             kit.missing = {QStringLiteral("offline plan")};
         },
         false,
         {"Included", "Not checked", "Not checked", "Included"}},
        {"plan missing, guide absent, app left out",
         [](RecoveryKitFolderReport &kit) {
             // The plan's status hangs on this exact text in the missing list; the guide and the
             // app have flags of their own.
             kit.missing = {QStringLiteral("offline plan")};
             kit.hasGuide = false;
             kit.includesTessary = false;
         },
         false,
         {"Missing", "Missing", "14 files verified", "Not included"}},
        {"only the guide and the checksum list missing keeps the plan",
         [](RecoveryKitFolderReport &kit) {
             // The guide stays "Included" although the list names it, because its status follows
             // hasGuide, which is still set.
             kit.missing = {QStringLiteral("checksum list"), QStringLiteral("START HERE guide")};
         },
         false,
         {"Included", "Included", "14 files verified", "Included"}},
        {"failed verification, package present but unchecked",
         [](RecoveryKitFolderReport &kit) {
             // With no verified version the package is merely present, so it reads "Included". It
             // would be "Verified" with the version and "Missing" without the package.
             kit.state = RecoveryKitState::FailedVerification;
             kit.verifiedPatcherVersion.reset();
         },
         true,
         {"Included", "Included", "Check failed", "Included", "Included"}},
        {"verified package version wins over a missing package",
         [](RecoveryKitFolderReport &kit) {
             kit.includesPatcher = false;
             kit.verifiedPatcherVersion = QStringLiteral("2.4.1");
         },
         true,
         {"Included", "Included", "14 files verified", "Included", "Verified"}},
        {"no package",
         [](RecoveryKitFolderReport &kit) {
             // Both fields must be cleared to get "Missing": a version left in place would win, as
             // the row above shows.
             kit.verifiedPatcherVersion.reset();
             kit.includesPatcher = false;
         },
         true,
         {"Included", "Included", "14 files verified", "Included", "Missing"}},
        {"verified with no files checked",
         [](RecoveryKitFolderReport &kit) { kit.checkedFiles = 0; },
         false,
         {"Included", "Included", "0 files verified", "Included"}},
    };
    for (const auto &c : cases) {
        RecoveryKitFolderReport kit = kitFolder(RecoveryKitState::Verified, true);
        c.change(kit);
        EXPECT_EQ(statuses(RecoveryKitStatus::inventory(kit, c.needsOpenCore)), c.expected) << c.name;
    }
}

// Uses a failed report without guide or patcher, so that the list mixes good and bad entries.
TEST(RecoveryKitInventory, WidgetNamesEntriesAndColoursWarnings)
{
    RecoveryKitFolderReport kit = kitFolder(RecoveryKitState::FailedVerification, false);
    kit.hasGuide = false;
    RecoveryKitInventory inventory(kit, true);
    EXPECT_EQ(inventory.objectName(), QStringLiteral("local-kit-contents"));
    const QStringList ids{"kit-resource-guide", "kit-resource-plan", "kit-resource-checks", "kit-resource-app",
                          "kit-resource-oclp"};
    for (const QString &id : ids)
        EXPECT_TRUE(inventory.findChild<QWidget *>(id)) << id.toStdString();
    const auto entries = RecoveryKitStatus::inventory(kit, true);
    // Positions follow the inventory's order: 0 is the guide, 2 the file checks and 3 the app.
    EXPECT_TRUE(entries[0].caution());  // Missing
    EXPECT_TRUE(entries[2].caution());  // Check failed
    EXPECT_FALSE(entries[3].caution()); // Included
    // The accessible name carries resource and status together, so the warning does not depend on
    // colour alone.
    EXPECT_EQ(inventory.findChild<QWidget *>(QStringLiteral("kit-resource-checks"))->accessibleName(),
              QStringLiteral("File Checks, Check failed"));
}

// The saved kit's chip, with its one mark, follows the latest check of that folder: a later check that failed
// is not drawn over by the save's own count.
TEST(RecoveryKitSavedContents, TheChipFollowsTheLatestCheckOfTheSavedFolder)
{
    const QString folder = QStringLiteral("/home/me/Kits/Kit");
    KitCopySuccess success = copied(false);
    success.folder = folder;
    // Differs on purpose from the 14 files in the report, so the chip's text shows which source it
    // came from: 2 means the save, 14 the later check.
    success.checkedFiles = 2;
    const struct
    {
        const char *name;
        // Empty when no check followed the save. A report counts only if its folder is the saved
        // one; the row with /other/Kit has failed, yet leaves the save's count in place.
        std::optional<RecoveryKitFolderReport> remembered;
        QString chip;
        Tone tone;
    } cases[] = {
        {"no later check", std::nullopt, QStringLiteral("2 files verified"), Tone::Positive},
        {"another folder checked", kitFolder(RecoveryKitState::FailedVerification, false, QStringLiteral("/other/Kit")),
         QStringLiteral("2 files verified"), Tone::Positive},
        {"verified again", kitFolder(RecoveryKitState::Verified, false, folder), QStringLiteral("14 files verified"),
         Tone::Positive},
        {"failed its check", kitFolder(RecoveryKitState::FailedVerification, false, folder),
         QStringLiteral("Check failed"), Tone::Critical},
        {"incomplete", kitFolder(RecoveryKitState::Incomplete, false, folder), QStringLiteral("Incomplete"),
         Tone::Caution},
        {"unreadable", kitFolder(RecoveryKitState::Unreadable, false, folder), QStringLiteral("Couldn’t be checked"),
         Tone::Caution},
    };
    testing::ProgramControls program;
    for (const auto &row : cases) {
        std::unique_ptr<QWidget> contents(
            RecoveryKitStatus::savedContents(KitOperation(), success, row.remembered, program.controls, program.view));
        auto *chip = contents->findChild<StatusChip *>(QStringLiteral("planner-kit-saved"));
        ASSERT_TRUE(chip) << row.name;
        EXPECT_EQ(chip->title(), row.chip) << row.name;
        EXPECT_EQ(chip->tone(), row.tone) << row.name;
        EXPECT_TRUE(contents->findChildren<StatusGlyph *>().isEmpty()) << row.name << ": the chip's mark is the one";
    }
}

// Plays the part of the caller: offlineReviewToggled only returns the next value, and the test
// stores it in the inputs as the key of the review.
TEST(RecoveryKitOfflineReview, ToggleClearsOnSecondPressAndGoesStaleAfterARevisionBump)
{
    PreparationInputs in = recoveryInputs(true);
    in.recoveryUSB = scanOf({installerDrive()});
    EXPECT_FALSE(RecoveryKitStatus::offlineReviewed(PreparationState(in)));

    in.offlineReviewedFor = RecoveryKitStatus::offlineReviewToggled(PreparationState(in));
    ASSERT_TRUE(in.offlineReviewedFor);
    // The key names the drive, so a review belongs to that particular installer drive and is more
    // than a yes or no.
    EXPECT_TRUE(in.offlineReviewedFor->contains(QStringLiteral("disk4")));
    EXPECT_TRUE(RecoveryKitStatus::offlineReviewed(PreparationState(in)));

    // Pressing again while the key is current returns no key, which withdraws the review.
    in.offlineReviewedFor = RecoveryKitStatus::offlineReviewToggled(PreparationState(in));
    EXPECT_FALSE(in.offlineReviewedFor);
    EXPECT_FALSE(RecoveryKitStatus::offlineReviewed(PreparationState(in)));

    in.offlineReviewedFor = RecoveryKitStatus::offlineReviewToggled(PreparationState(in));
    // The stored key stays as it was, but the key for the current state now differs, so the review
    // no longer counts without anything being cleared.
    in.installerCreationRevision += 1;
    EXPECT_FALSE(RecoveryKitStatus::offlineReviewed(PreparationState(in))) << "a new installer voids the review";
    // Pressing a stale confirmation stores the current key rather than clearing.
    const std::optional<QString> again = RecoveryKitStatus::offlineReviewToggled(PreparationState(in));
    ASSERT_TRUE(again);
    EXPECT_NE(again, in.offlineReviewedFor);
}

} // namespace
} // namespace corbelan
