/*
 * Checks the cards shown around an installation by giving AfterInstall a PreparationInputs
 * snapshot and examining the widgets it returns. The tests start from paneInputs, change the few
 * fields under test, build a card through a static function and look for object names, label
 * texts, glyph marks or enabled states. Each returned widget is held by a unique_ptr, while
 * ProgramControls supplies the controls and the view state. It is declared before the cards, so it
 * outlives them.
 */
#include "views/preparation/AfterInstall.h"

#include "ControlsTesting.h"
#include "PaneTesting.h"

#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/StatusGlyph.h"

#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan {
namespace {

using testing::namesUnder;
using testing::paneInputs;
using Action = AfterInstall::RecoveryAction;

// The OpenCore route on a Mac that already runs the target.
PreparationInputs onTarget()
{
    PreparationInputs in = paneInputs(QStringLiteral("experimental"), true);
    // macOS 15 is Sequoia, the release that the upgrade card names as the destination, so the Mac
    // counts as already on its target.
    in.assessment.currentOs = 15;
    return in;
}

// One row of the table: the flags describe the snapshot, and the last two fields hold the expected
// decision and the expected button.
struct ActionCase
{
    const char *name;
    bool installed;
    bool saved;
    bool kit;
    // False clears the compatibility assessment; true keeps whatever paneInputs put there.
    bool offer;
    bool manual;
    Action action;
    // The test reads the first character, so this must not be null. If that character is the
    // terminator, no recovery button is expected.
    const char *identifier;
};

class RecoveryActionTable : public ::testing::TestWithParam<ActionCase>
{
};

// Checks the decision and the drawn card from the same snapshot, so the two can't drift apart.
// Rows leave lower-ranking flags set to prove the ranking: saved_package also has a kit and an
// offer, yet must yield OpenSavedInstaller.
TEST_P(RecoveryActionTable, FirstMatchWins)
{
    const ActionCase &c = GetParam();
    PreparationInputs in = onTarget();
    if (c.installed)
        in.patcher = testing::patchedMac();
    in.hasSavedPackage = c.saved;
    if (c.kit)
        in.kitFolder = QStringLiteral("/media/usb/Tessary Recovery Kit");
    if (!c.offer)
        in.assessment.compatibility.reset();
    in.manual = c.manual;
    EXPECT_EQ(AfterInstall::recoveryAction(in), c.action);

    testing::ProgramControls program;
    const std::unique_ptr<QWidget> card(AfterInstall::postInstallRecovery(in, program.view, program.controls));
    // The pattern is unanchored and keeps names that contain oclp, pkg or kit. Other parts of the
    // card, such as postinstall-rootpatch-summary, drop out before the comparison.
    const QStringList buttons =
        namesUnder(*card, QStringLiteral("postinstall-")).filter(QRegularExpression(QStringLiteral("oclp|pkg|kit")));
    // Comparing whole lists also catches a second recovery button drawn beside the right one.
    EXPECT_EQ(buttons, *c.identifier ? QStringList{QString::fromUtf8(c.identifier)} : QStringList{});
}

// The first four rows remove the winning flag one at a time: installed patcher, saved package, kit
// folder, offer. The row names become test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AfterInstall, RecoveryActionTable,
    ::testing::Values(
        ActionCase{"installed_wins", true, true, true, true, false, Action::OpenPatcher, "postinstall-open-oclp"},
        ActionCase{"saved_package", false, true, true, true, false, Action::OpenSavedInstaller,
                   "postinstall-saved-pkg"},
        ActionCase{"kit_folder", false, false, true, true, false, Action::OpenKit, "postinstall-offline-kit"},
        ActionCase{"offer_only", false, false, false, true, false, Action::GetPatcher, "postinstall-get-oclp"},
        // This Mac's installed patcher is no button for a Mac entered by hand.
        ActionCase{"hand_entered", true, false, false, true, true, Action::None, ""},
        ActionCase{"nothing", false, false, false, false, false, Action::None, ""}),
    [](const ::testing::TestParamInfo<ActionCase> &param) { return std::string(param.param.name); });

// Draws one snapshot twice, changing only `manual` in between. The check mark and root patch
// summary must give way to an info mark and wording about "that Mac".
TEST(AfterInstall, TheHeadingAndGlyphFollowTheMacAndTheAdvice)
{
    PreparationInputs in = onTarget();
    in.patcher = testing::patchedMac();
    in.osBuild = QStringLiteral("24G84");
    testing::ProgramControls program;
    std::unique_ptr<QWidget> card(AfterInstall::postInstallRecovery(in, program.view, program.controls));
    EXPECT_EQ(AfterInstall::postInstallResult(in).action, PostInstallNextAction::CheckHardwareFeatures);
    auto glyphs = card->findChildren<StatusGlyph *>();
    // Stops here if there is no glyph, because first() must not be called on an empty list.
    ASSERT_FALSE(glyphs.isEmpty());
    EXPECT_EQ(glyphs.first()->mark(), GlyphMark::Check);
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("postinstall-rootpatch-summary")), nullptr);

    in.manual = true;
    // The new card is built before reset() deletes the old one. The glyph pointers found earlier
    // die with the old card, so they are looked up again.
    card.reset(AfterInstall::postInstallRecovery(in, program.view, program.controls));
    glyphs = card->findChildren<StatusGlyph *>();
    EXPECT_EQ(glyphs.first()->mark(), GlyphMark::Info);
    EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("postinstall-rootpatch-summary")), nullptr);
    bool thatMac = false;
    for (const QLabel *label : card->findChildren<QLabel *>())
        thatMac = thatMac || label->text() == QStringLiteral("Restore what macOS needs on that Mac");
    EXPECT_TRUE(thatMac);
}

// The exact one-element lists prove both that the right control is present and that its
// counterpart is absent, for the upgrade card and for the card of a Mac already on its target.
TEST(AfterInstall, HandEnteredMacsGetTheAppleArticleAndDetectedOnesSoftwareUpdate)
{
    testing::ProgramControls program;
    for (const bool manual : {false, true}) {
        PreparationInputs in = paneInputs(QStringLiteral("official"), false);
        in.manual = manual;
        const std::unique_ptr<QWidget> upgrade(AfterInstall::directAppleUpgrade(in, program.controls));
        const QStringList names = namesUnder(*upgrade, QStringLiteral("installation-apple-"));
        EXPECT_EQ(names, QStringList{manual ? QStringLiteral("installation-apple-destination")
                                            : QStringLiteral("installation-apple-update")});
        // Moves the same snapshot on to the target only after the upgrade card has been built from
        // the earlier state.
        in.assessment.currentOs = 15;
        const std::unique_ptr<QWidget> installed(AfterInstall::alreadySupportedMac(in, program.controls));
        EXPECT_EQ(namesUnder(*installed, QStringLiteral("installed-")),
                  QStringList{manual ? QStringLiteral("installed-remote-update-guide")
                                     : QStringLiteral("installed-open-software-update")});
    }
}

// Two independent conditions share one card: a missing model identifier changes the destination
// text, and a running USB check renames and disables the link.
TEST(AfterInstall, TheUpgradeNamesAnUnconfirmedDestinationAndWaitsForAUSBCheck)
{
    PreparationInputs in = paneInputs(QStringLiteral("official"), false);
    in.assessment.modelId.reset();
    in.verifyingRecoveryUSB = true;
    testing::ProgramControls program;
    const std::unique_ptr<QWidget> upgrade(AfterInstall::directAppleUpgrade(in, program.controls));
    bool detail = false;
    for (const QLabel *label : upgrade->findChildren<QLabel *>())
        detail = detail || label->text() == QStringLiteral("Destination: unconfirmed · macOS Sequoia");
    EXPECT_TRUE(detail);
    auto *check = upgrade->findChild<LinkButton *>(QStringLiteral("installation-check-existing"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->title(), QStringLiteral("Checking…"));
    EXPECT_FALSE(check->isEnabled());
}

TEST(AfterInstall, OnlyTheOpenCoreRouteAddsRootPatchNotesAfterInstalling)
{
    testing::ProgramControls program;
    program.view.afterInstallExpanded = true;
    for (const bool openCore : {false, true}) {
        const PreparationInputs in =
            paneInputs(openCore ? QStringLiteral("experimental") : QStringLiteral("official"), openCore);
        const std::unique_ptr<QWidget> after(AfterInstall::afterInstallation(in, program.view, program.controls));
        const QStringList names = namesUnder(*after);
        // Comparing with the loop flag tests both directions: the notes must appear on the
        // OpenCore route and be missing on the official one.
        EXPECT_EQ(names.contains(QStringLiteral("installation-root-patch-note")), openCore);
        EXPECT_EQ(names.contains(QStringLiteral("installation-offline-limitation")), openCore);
        EXPECT_EQ(names.contains(QStringLiteral("installation-post-guide")), openCore);
    }
}

} // namespace
} // namespace corbelan
