/*
 * Checks the advice given for a USB that already holds a macOS installer, and the rule for when
 * the preparation review can be completed. For the advice, each row changes one ready-made drive
 * report and compares the full list of steps for a target model and macOS. The second test runs a
 * truth table twice, to show that the kit flags have no influence.
 */
#include "kit/ExistingInstallerHandoff.h"

#include "kit/RecoveryUSBReport.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// A Sonoma installer USB with an EFI partition but no OpenCore yet.
RecoveryUSBReport installerWithoutOpenCore()
{
    // The starting state is the one that gets all four steps: installer, GUID layout and EFI
    // partition found, OpenCore missing. Most rows spoil one of these and expect other steps or
    // none.
    RecoveryUSBReport drive;
    drive.id = QStringLiteral("disk4");
    drive.name = QStringLiteral("USB");
    drive.gptLayout = USBEvidence::Found;
    drive.efiPartition = USBEvidence::Found;
    drive.openCoreFiles = USBEvidence::Missing;
    drive.installerFiles = USBEvidence::Found;
    drive.installerName = QStringLiteral("Sonoma");
    return drive;
}

// Shared by the two rows that expect the full list. They are compared word for word, and must stay
// within Latin-1 because the test converts them with fromLatin1.
const char *const kKeep = "Keep this installer. Don't choose Create macOS Installer: it erases the whole USB.";
const char *const kBuild =
    "Choose Build and Install OpenCore. Carefully select this external USB and its EFI, not your internal disk.";
const char *const kTest = "After OCLP finishes, check again and test startup on the destination Mac. File "
                          "inspection cannot prove bootability.";

struct HandoffCase
{
    const char *name;
    void (*change)(RecoveryUSBReport &);
    // May be absent or empty; the last row passes an empty string and expects general words in
    // place of the model.
    std::optional<QString> targetModel;
    std::optional<QString> targetMacOS;
    // In the order they are shown. An empty list means that no advice is given for this drive.
    std::vector<const char *> steps;
};

class HandoffStepsTest : public ::testing::TestWithParam<HandoffCase>
{
};

TEST_P(HandoffStepsTest, StepsForTheDrive)
{
    const HandoffCase &c = GetParam();
    RecoveryUSBReport drive = installerWithoutOpenCore();
    c.change(drive);
    QStringList expected;
    for (const char *step : c.steps)
        expected.append(QString::fromLatin1(step));
    // Compares whole lists, so a missing, extra or reordered step fails as well as a changed word.
    EXPECT_EQ(ExistingInstallerHandoff::steps(drive, c.targetModel, c.targetMacOS), expected);
}

const std::optional<QString> kModel = QStringLiteral("MacBookPro11,4");
// Lower case on purpose: the drive says "Sonoma" and the full list is still expected, so the
// versions must be compared without regard to case. Where the target is quoted in a step, it keeps
// the spelling given here.
const std::optional<QString> kSonoma = QStringLiteral("sonoma");

// The drive's own state is decided first: a protected drive, an unconfirmed installer or layout,
// or OpenCore already present gives no steps. A version that differs or is unknown gives a single
// request to confirm it, and an unconfirmed EFI partition gives two steps of its own. With no
// target macOS there is nothing to compare, so the last row gets the full list although the
// installer's name is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandoffStepsTest,
    ::testing::Values(
        HandoffCase{
            "protected", [](RecoveryUSBReport &d) { d.protectedReason = QStringLiteral("TM"); }, kModel, kSonoma, {}},
        HandoffCase{"installer_unknown",
                    [](RecoveryUSBReport &d) { d.installerFiles = USBEvidence::Unknown; },
                    kModel,
                    kSonoma,
                    {}},
        HandoffCase{
            "layout_missing", [](RecoveryUSBReport &d) { d.gptLayout = USBEvidence::Missing; }, kModel, kSonoma, {}},
        HandoffCase{"opencore_already_there",
                    [](RecoveryUSBReport &d) { d.openCoreFiles = USBEvidence::Found; },
                    kModel,
                    kSonoma,
                    {}},
        HandoffCase{"other_version",
                    [](RecoveryUSBReport &d) { d.installerName = QStringLiteral("Ventura"); },
                    kModel,
                    QStringLiteral("Sonoma"),
                    {"Confirm this USB's installer is for macOS Sonoma before using the target-specific OCLP Build "
                     "steps."}},
        HandoffCase{"version_unknown",
                    [](RecoveryUSBReport &d) { d.installerName.reset(); },
                    kModel,
                    kSonoma,
                    {"Confirm this USB's installer is for macOS sonoma before using the target-specific OCLP Build "
                     "steps."}},
        HandoffCase{"efi_not_confirmed",
                    [](RecoveryUSBReport &d) { d.efiPartition = USBEvidence::Unknown; },
                    kModel,
                    kSonoma,
                    {"An EFI partition wasn't confirmed; the installer files alone don't prove the USB can hold "
                     "OpenCore.",
                     "Inspect its layout without erasing it. If OCLP can't use this disk, follow Dortania's official "
                     "installer preparation on separately backed-up disposable media."}},
        HandoffCase{"four_steps_for_the_model",
                    [](RecoveryUSBReport &) {},
                    kModel,
                    kSonoma,
                    {kKeep,
                     "In OCLP Settings, choose the destination Mac model: MacBookPro11,4. This matters when working "
                     "from another Mac.",
                     kBuild, kTest}},
        HandoffCase{"empty_model_and_no_target",
                    [](RecoveryUSBReport &d) { d.installerName.reset(); },
                    QString(),
                    std::nullopt,
                    {kKeep,
                     "In OCLP Settings, choose the destination Mac model: the destination Mac's identifier. This "
                     "matters when working from another Mac.",
                     kBuild, kTest}}),
    CaseName());

// The expected value follows one rule: already installed, or an installer together with either no
// need for OpenCore, OpenCore found, or a handoff. For example, installer and need without the
// other two gives false, and adding the handoff makes it true.
TEST(InstallationPreparationReviewTest, InstallerAndOpenCoreDecideTheKitFlagsDoNot)
{
    struct Row
    {
        // Seven rows fill these by position and all are bool, so the compiler would not notice two
        // swapped members.
        bool installed, installer, needsOpenCore, openCore, handoff, expected;
    };
    const Row rows[] = {
        {true, false, true, false, false, true},  {false, false, false, false, false, false},
        {false, true, false, false, false, true}, {false, true, true, false, false, false},
        {false, true, true, true, false, true},   {false, true, true, false, true, true},
        {false, false, true, true, true, false},
    };
    for (const Row &row : rows) {
        // Both kit arguments get the same value, first false and then true, and the expected
        // result stays the same.
        for (const bool kitFlags : {false, true}) {
            EXPECT_EQ(InstallationPreparationReview::canComplete(row.installed, row.installer, row.needsOpenCore,
                                                                 row.openCore, row.handoff, kitFlags, kitFlags),
                      row.expected)
                << row.installed << row.installer << row.needsOpenCore << row.openCore << row.handoff << kitFlags;
        }
    }
}

} // namespace
