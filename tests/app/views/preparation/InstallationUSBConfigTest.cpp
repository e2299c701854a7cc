/*
 * Checks that choosing a USB in the installation area opens the installer guide with that area's
 * own configuration. For each of four routes a fresh program is built, the route is chosen, and
 * PreparationControls starts the guide; the configuration is then read from the preflight model
 * and compared with the assessment. The program is settled after each of these steps, before its
 * results are read. The Installer USB page is built last, to show that its configuration names a
 * different host.
 */
#include "app/models/ModelTesting.h"
#include "app/views/ProgramTesting.h"

#include "models/NavigationState.h"
#include "models/PlannerModel.h"
#include "models/PreflightModel.h"
#include "shell/PreparationComposition.h"
#include "views/usb/InstallerUSBScreen.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// A plan's scenario: the target of the shown Mac, or a Mac entered by hand.
struct Route
{
    const char *name;
    // Gets a fresh program and need not settle it at the end, as the loop does so before reading
    // the assessment.
    std::function<void(ProgramUnderTest &)> choose;
};

// Takes its name and path from the assessed target, so the installer suits whichever route is
// being tried.
LocalInstaller installerFor(const CompatibilityAssessment &assessment)
{
    LocalInstaller installer;
    installer.name = QStringLiteral("Install macOS ") + assessment.targetName + QStringLiteral(".app");
    installer.path = QStringLiteral("/Applications/") + installer.name;
    installer.version = QStringLiteral("1.0");
    return installer;
}

// "Next: Choose USB…" of the installation area hands the controller the area's own inputs: made
// on this preparation Mac, the plan label with the model, the reviewed offer only for reported
// hardware; the Installer USB page's "Choose USB…" still hands its own.
TEST(InstallationUSBConfig, TheInstallationAreaHandsItsOwnInputsOnEveryRoute)
{
    const QList<Route> routes{
        {"OpenCore upgrade", [](ProgramUnderTest &p) { p.model().setTarget(26); }},
        {"downgrade", [](ProgramUnderTest &p) { p.model().setTarget(10.15); }},
        {"already on the target", [](ProgramUnderTest &p) { p.model().setTarget(11); }},
        {"a Mac entered by hand",
         [](ProgramUnderTest &p) {
             // The entered Mac is applied and settled before the target is set, so that the target
             // belongs to this Mac and not to the one shown before.
             p.model().beginManualEntry();
             p.model().navigation().setDraftModel(QStringLiteral("iMac14,2"));
             p.model().navigation().setDraftOS(QStringLiteral("10.15.7"));
             p.model().applyManual();
             p.settle();
             p.model().setTarget(26);
         }},
    };
    for (const Route &route : routes) {
        ProgramUnderTest program;
        route.choose(program);
        program.settle();
        ASSERT_TRUE(program.model().assessment()) << route.name;
        ASSERT_NE(program.model().planner(), nullptr) << route.name;
        // A copy, so the expected values stay fixed while the program goes on working.
        const CompatibilityAssessment assessment = *program.model().assessment();
        const bool reported = assessment.assessmentScope == QStringLiteral("reported-hardware");
        // The record is optional, so it is tested before its offer is read; without a record no
        // offer is expected, even for reported hardware.
        const std::optional<PatcherDownloadOffer> reviewed =
            reported && assessment.compatibility ? assessment.compatibility->oclp.download : std::nullopt;

        // The controls receive the neighbours by reference, so these are declared first and
        // destroyed last.
        const std::unique_ptr<PreparationNeighbours> neighbours = programNeighbours(program.model());
        const PreparationControls controls(program.model(), *neighbours);
        controls.prepareAppleInstallerUSB(installerFor(assessment));
        program.settle();
        ASSERT_TRUE(program.preflight().installerUSBGuide()) << route.name;
        // Copied out of the guide, because cancelling at the end of the loop ends the guide it
        // came from.
        const InstallerUSBConfig config = program.preflight().installerUSBGuide()->config;
        EXPECT_EQ(config.host, QStringLiteral("this preparation Mac")) << route.name;
        EXPECT_EQ(config.targetName, assessment.targetName) << route.name;
        EXPECT_EQ(config.needsOpenCore, assessment.requiresOpenCore()) << route.name;
        EXPECT_EQ(config.modelId, assessment.modelId) << route.name;
        EXPECT_EQ(config.offer, reviewed) << route.name;
        EXPECT_FALSE(config.patcherAvailable) << route.name;
        EXPECT_EQ(config.phonePlanner.data(), program.model().planner()) << route.name;
        ASSERT_TRUE(config.kitRequest) << route.name;
        RecoveryToolsVolumeSelection tools{QStringLiteral("disk4"), QStringLiteral("TESSARY"),
                                           QStringLiteral("/Volumes/TESSARY"), 8'000'000'000};
        // The configuration carries a function that turns a chosen volume into a copy request. It
        // is called directly here, with a volume made up for the test, whose name must come back
        // as the drive name.
        const std::optional<PendingKitCopy> request = config.kitRequest(tools, RecoveryUSBSummary{}, true);
        ASSERT_TRUE(request) << route.name;
        EXPECT_EQ(request->host, QStringLiteral("this preparation Mac")) << route.name;
        // With the model iMac14,2 and a target named Sequoia the label reads "iMac14,2 → macOS
        // Sequoia"; without a model it is "macOS Sequoia" alone.
        const QString target = QStringLiteral("macOS ") + assessment.targetName;
        EXPECT_EQ(request->planFor, assessment.modelId ? *assessment.modelId + QStringLiteral(" → ") + target : target)
            << route.name;
        EXPECT_EQ(request->driveName, QStringLiteral("TESSARY")) << route.name;

        // The page's button builds the page's configuration.
        InstallerUSBScreen page(program.model(), program.preflight(), modelHooks(program.model(), program.preflight()));
        EXPECT_EQ(page.config().host, QStringLiteral("this Mac")) << route.name;
        // Ends the guide and lets that take effect before the program is destroyed with this round
        // of the loop.
        program.preflight().cancelInstallerUSB();
        program.settle();
    }
}

} // namespace
} // namespace corbelan::testing
