#include "views/overview/OverviewPage.h"

#include "OverviewWiring.h"
#include "design/InteractiveControl.h"
#include "models/NavigationState.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// A drive holding the installer for the plan's target is ready to install from: the overview's
// next step continues with it, and the compact card names the drive.
TEST(OverviewWiring, AnInstallerUSBForThePlansTargetBecomesTheNextStep)
{
    WiredOverview wired;
    // Sequoia is reached through OpenCore Legacy Patcher on this Intel MacBook Pro.
    OverviewPage &page = wired.show(15);
    const std::optional<CompatibilityAssessment> &assessment = wired.program.model().assessment();
    ASSERT_TRUE(assessment.has_value());
    EXPECT_TRUE(assessment->requiresOpenCore());
    // diskutil is missing so far: the card's check on appearance found no drive.
    EXPECT_EQ(wired.nextAction(), QStringLiteral("Plan an Upgrade"));
    ASSERT_NE(shown(page, QStringLiteral("connected-usb")), nullptr) << "the overview shows no connected-USB card";
    EXPECT_TRUE(wired.program.preflight().recoveryUSB().has_value()) << "showing the overview checked no USB";

    wired.connectInstallerDrive(assessment->targetName);
    auto *refresh = shown<InteractiveControl>(page, QStringLiteral("connected-usb-refresh"));
    ASSERT_NE(refresh, nullptr);
    refresh->activate();
    wired.program.settle();

    EXPECT_EQ(wired.nextAction(), QStringLiteral("Continue with Installer USB"));
    EXPECT_EQ(wired.installerChip(), QStringLiteral("macOS ") + assessment->targetName);
    EXPECT_TRUE(shownTexts(page).contains(QStringLiteral("SanDisk Ultra · 32 GB")))
        << shownTexts(page).join(QStringLiteral(" | ")).toStdString();

    // Following it opens the installation area and checks the drive again.
    shown<NativeButton>(page, QStringLiteral("overview-plan"))->activate();
    EXPECT_EQ(wired.program.model().navigation().section(), AppSection::Preparation);
    EXPECT_EQ(wired.program.model().navigation().preparationArea(), PreparationArea::Installation);
    EXPECT_TRUE(wired.program.preflight().verifyingRecoveryUSB());
    wired.program.settle();
}

// The patcher line under the verdict follows the controller's reading of this Mac: its package
// receipt decides whether the patcher counts as installed. The test engine offers the reviewed
// patcher package the line is about.
TEST(OverviewWiring, ThePatcherLineFollowsTheControllersReading)
{
    struct Row
    {
        const char *name;
        bool receipt;
        bool line;
    };
    const Row rows[] = {
        {"no receipt", false, false},
        {"the patcher's package receipt", true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        WiredOverview wired(row.receipt ? &WiredOverview::patcherInstalled : nullptr, macProfile("Patched1,1", "12.7"));
        OverviewPage &page = wired.show(15);
        ASSERT_TRUE(wired.program.preflight().patcher().has_value()) << "showing the overview read no patcher";
        const std::optional<CompatibilityAssessment> &assessment = wired.program.model().assessment();
        ASSERT_TRUE(assessment && assessment->compatibility && assessment->compatibility->oclp.download);
        EXPECT_EQ(labelText(page, QStringLiteral("overview-patcher-installed")),
                  row.line ? QStringLiteral("OpenCore Legacy Patcher is installed on this Mac") : QString())
            << shownTexts(page).join(QStringLiteral(" | ")).toStdString();
        EXPECT_NE(shown(page, QStringLiteral("secondary-evidence")), nullptr);
    }
}

// With the installed release as target, the check button asks Software Update through the
// controller and the answer comes back to the block.
TEST(OverviewWiring, CheckForUpdatesAsksSoftwareUpdate)
{
    struct Row
    {
        const char *name;
        const char *output;
        int status;
        QString expected;
    };
    const Row rows[] = {
        {"nothing offered", "softwareupdate/list-none-output.txt", 0,
         QStringLiteral("Software Update has no macOS update for this Mac.")},
        {"the tool fails", "softwareupdate/list-offline-output.txt", 1, QStringLiteral(" Tried ")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        WiredOverview wired;
        answer(wired.program, QStringLiteral("/usr/sbin/softwareupdate"), {QStringLiteral("--list")},
               fixture(row.output), row.status);
        // This MacBook Pro runs Big Sur, the newest release Apple supports for it.
        OverviewPage &page = wired.show(11);
        auto *check = shown<NativeButton>(page, QStringLiteral("overview-check-updates"));
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->title(), QStringLiteral("Check for Big Sur Updates"));
        ASSERT_TRUE(check->isEnabled());
        EXPECT_TRUE(shownTexts(page).contains(
            QStringLiteral("Not checked yet. Tessary asks Software Update only when you click.")));

        check->activate();
        ProgramUnderTest::turn();
        const auto *checking = shown<NativeButton>(page, QStringLiteral("overview-check-updates"));
        ASSERT_NE(checking, nullptr);
        EXPECT_EQ(checking->title(), QStringLiteral("Checking…"));
        EXPECT_FALSE(checking->isEnabled());

        wired.program.settle();
        const QStringList texts = shownTexts(page);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString &text) {
            return text.contains(row.expected);
        })) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(shown<NativeButton>(page, QStringLiteral("overview-check-updates"))->isEnabled());
    }
}

} // namespace
} // namespace corbelan::testing
