/*
 * Pins down the wording and the effect that each listed preflight step reports, and the text and
 * change flag that belong to each listed effect. A table pairs a step, built from one alternative
 * such as Step::BackUpNow with its payload, with the exact title, reason and effect expected of
 * it. One parameterised body compares a row with what the step returns, so a further case needs
 * only a further row. A separate plain test passes effects alone to the free functions text and
 * changesMac, so the table says which effect a step has and that test says what the effect tells
 * the user.
 */
#include "compat/advice/PreflightStep.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

using Step = PreflightStep;
using E = PreflightEffect;

// The step is held by value, so a row carries its own payload. The expected texts are string
// literals, which have static storage and stay valid for as long as gtest keeps the rows.
struct WordingCase
{
    // Kept unique and limited to letters, digits and underscores, which is what gtest demands of a
    // generated test name.
    const char *name;
    Step step;
    const char16_t *title;
    const char16_t *reason;
    PreflightEffect effect;
};

class StepWordingTest : public ::testing::TestWithParam<WordingCase>
{
};

// Runs once per row. The three checks are non-fatal, so a row with a wrong title still reports on
// its reason and effect.
TEST_P(StepWordingTest, TitleReasonAndEffect)
{
    const WordingCase &c = GetParam();
    // The match is exact down to the typography: the curly apostrophe in “isn’t” and the
    // single-character ellipsis in “Install OCLP 2.0.1…” must agree, which is why the expected
    // texts are UTF-16 literals.
    EXPECT_EQ(c.step.title(), QString::fromUtf16(c.title));
    EXPECT_EQ(c.step.reason(), QString::fromUtf16(c.reason));
    EXPECT_EQ(c.step.effect(), c.effect);
}

// A fixed UTC moment keeps the row independent of the clock and time zone. Passing it to BackUpNow
// switches the reason from “no completed backup on record” to “isn’t recent”; the title stays the
// same.
const QDateTime kLastBackup(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC);
// The reason is assembled from number, title and detail: 3 gives “Step 3: Make the installer USB.
// Use a drive of 32 GB or more.” The title has no full stop because the step adds one, while the
// detail brings its own.
const PreflightPathItem kUsbItem{QStringLiteral("usb"), 3, QStringLiteral("Make the installer USB"),
                                 QStringLiteral("Use a drive of 32 GB or more."), false};
// Counterpart with another id: instead of the special title “Check the USB” it expects one built
// from the number, so 12 gives “Go to Step 12”.
const PreflightPathItem kKitItem{QStringLiteral("kit"), 12, QStringLiteral("Save a recovery kit"),
                                 QStringLiteral("Keep it offline."), false};

// Several rows differ in one input to show what that input controls. The flag of DownloadPatcher
// changes the reason but not the title pattern. Confirm has own wording for four ids, and
// “limitations” stands for the remaining case. System names are passed bare, since the text
// supplies the prefix: “Monterey” becomes “macOS Monterey”.
INSTANTIATE_TEST_SUITE_P(
    Table, StepWordingTest,
    ::testing::Values(
        WordingCase{"back_up_without_backup", Step{Step::BackUpNow{}}, u"Back Up Now",
                    u"Time Machine has no completed backup on record.", E::StartsBackup},
        WordingCase{"back_up_stale", Step{Step::BackUpNow{kLastBackup}}, u"Back Up Now",
                    u"Your last backup isn’t recent.", E::StartsBackup},
        WordingCase{"confirm_backup", Step{Step::Confirm{QStringLiteral("backup")}}, u"Confirm You Can Restore",
                    u"A backup only helps if you know how to restore it.", E::ChangesNothing},
        WordingCase{"confirm_storage", Step{Step::Confirm{QStringLiteral("storage")}}, u"Confirm Storage",
                    u"Check the free space against the installer you’ll use.", E::ChangesNothing},
        WordingCase{"confirm_apps", Step{Step::Confirm{QStringLiteral("apps")}}, u"Confirm Apps and Devices",
                    u"Make sure the apps and devices you rely on work with this version.", E::ChangesNothing},
        WordingCase{"confirm_recovery", Step{Step::Confirm{QStringLiteral("recovery")}}, u"Confirm a Recovery Method",
                    u"Know how you’ll start up and reinstall if the upgrade fails.", E::ChangesNothing},
        WordingCase{"confirm_other_task", Step{Step::Confirm{QStringLiteral("limitations")}}, u"Review Known Issues",
                    u"Read the requirements and known issues for this Mac and version.", E::ChangesNothing},
        WordingCase{"download_prerelease", Step{Step::DownloadPatcher{QStringLiteral("2.1.0b2"), true}},
                    u"Download OCLP 2.1.0b2…",
                    u"This prerelease is the only release that covers this version. Download it while you’re online.",
                    E::Downloads},
        WordingCase{"download_stable", Step{Step::DownloadPatcher{QStringLiteral("2.0.1"), false}},
                    u"Download OCLP 2.0.1…", u"Get Dortania’s official installer while you’re online.", E::Downloads},
        WordingCase{"find_installer", Step{Step::FindInstaller{QStringLiteral("Monterey")}},
                    u"Check Apple’s Installers", u"Going back to macOS Monterey needs its full installer.",
                    E::ChangesNothing},
        WordingCase{"install_saved_patcher", Step{Step::InstallSavedPatcher{QStringLiteral("2.0.1")}},
                    u"Install OCLP 2.0.1…",
                    u"Your verified OCLP package is saved. Install it, then run Post-Install Root Patch.",
                    E::InstallsAfterConfirmation},
        WordingCase{"guide_apple_install", Step{Step::OpenGuide{Step::Guide::AppleInstall}},
                    u"Open Apple’s Installation Guide", u"Everything you’ve confirmed is in place.", E::ChangesNothing},
        WordingCase{"guide_apple_update", Step{Step::OpenGuide{Step::Guide::AppleUpdate}},
                    u"Apple’s Software Update Steps",
                    u"Update macOS on the destination Mac. Software Update on this Mac would update the wrong "
                    u"computer.",
                    E::ChangesNothing},
        WordingCase{"guide_dortania", Step{Step::OpenGuide{Step::Guide::Dortania}}, u"Open Dortania’s Guide",
                    u"Follow Dortania’s steps for this model, with your backup at hand.", E::ChangesNothing},
        WordingCase{"guide_apple_reinstall", Step{Step::OpenGuide{Step::Guide::AppleReinstall}},
                    u"Open Apple’s Reinstall Guide",
                    u"Apple’s steps cover erasing and reinstalling an earlier version.", E::ChangesNothing},
        WordingCase{"guide_post_install", Step{Step::OpenGuide{Step::Guide::DortaniaPostInstall}},
                    u"Open Dortania’s Post-Install Guide",
                    u"Check that Wi-Fi, graphics, sleep and other features work. Tessary can’t test them for you.",
                    E::ChangesNothing},
        WordingCase{"software_update", Step{Step::UpgradeWithSoftwareUpdate{QStringLiteral("Sonoma")}},
                    u"Upgrade with Software Update",
                    u"Everything you’ve confirmed is in place. Software Update downloads and installs macOS Sonoma.",
                    E::OpensApp},
        WordingCase{"continue_usb", Step{Step::ContinuePath{kUsbItem}}, u"Check the USB",
                    u"Step 3: Make the installer USB. Use a drive of 32 GB or more.", E::ChangesNothing},
        WordingCase{"continue_other", Step{Step::ContinuePath{kKitItem}}, u"Go to Step 12",
                    u"Step 12: Save a recovery kit. Keep it offline.", E::ChangesNothing},
        WordingCase{"review_compatibility", Step{Step::ReviewCompatibility{}}, u"See Why",
                    u"There’s no supported route to this version, so preparation can’t help yet.", E::ChangesNothing},
        WordingCase{"set_up_time_machine", Step{Step::SetUpTimeMachine{}}, u"Set Up Time Machine…",
                    u"No Time Machine backup is set up on this Mac.", E::OpensApp},
        WordingCase{"choose_use", Step{Step::ChooseUse{}}, u"Say How You Use This Mac",
                    u"It decides whether Tessary suggests waiting for this unsupported upgrade.", E::ChangesNothing},
        WordingCase{"open_patcher", Step{Step::OpenPatcher{}}, u"Open OCLP",
                    u"In OCLP, choose Post-Install Root Patch. It may restore Wi-Fi, graphics and other features, and "
                    u"asks before changing anything.",
                    E::OpensApp},
        WordingCase{"open_software_update", Step{Step::OpenSoftwareUpdate{}}, u"Open Software Update",
                    u"Your recovery safeguards are confirmed. Software Update keeps this macOS current.", E::OpensApp}),
    CaseName());

// The flag does not simply follow whether the user is asked: InstallsAfterConfirmation counts as a
// change although it asks first, while OpensApp does not, because there the opened app does the
// asking.
TEST(PreflightEffectTest, TextsAndWhichEffectsChangeTheMac)
{
    // The effects are listed by hand, so one added to the enumeration is checked only after it
    // gets a row here.
    const std::tuple<E, const char16_t *, bool> rows[] = {
        {E::ChangesNothing, u"Changes nothing on your Mac", false},
        {E::OpensApp, u"Opens an app that asks before changing anything", false},
        {E::Downloads, u"Downloads and verifies a file. Nothing is installed", false},
        {E::StartsBackup, u"Starts a backup to your Time Machine disk", true},
        {E::InstallsAfterConfirmation, u"Asks first, then opens Apple’s Installer", true},
    };
    for (const auto &[effect, expectedText, expectedChange] : rows) {
        EXPECT_EQ(text(effect), QString::fromUtf16(expectedText));
        // A failed bool comparison would not tell which row it came from, so the effect's text is
        // added to the message.
        EXPECT_EQ(changesMac(effect), expectedChange) << text(effect).toStdString();
    }
}

} // namespace
