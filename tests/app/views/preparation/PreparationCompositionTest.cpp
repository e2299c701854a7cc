// The Preparation screen as the program composes it, scenario by scenario: every area, step and
// sheet a scenario calls for is drawn with its controls, found by identifier, on the real models
// over canned tools.

#include "PreparationScenarios.h"
#include "core/TestPrinters.h"

#include "design/DisclosureButton.h"
#include "design/StatusChip.h"
#include "testing/FixtureVolumeIdentity.h"
#include "views/preparation/HandoffSheet.h"
#include "views/usb/InstallerUSBSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

void expectNames(const QStringList &names, const QStringList &present, const QStringList &absent, const char *where)
{
    for (const QString &name : present)
        EXPECT_TRUE(names.contains(name)) << where << ": " << name.toStdString() << " is missing";
    for (const QString &name : absent)
        EXPECT_FALSE(names.contains(name)) << where << ": " << name.toStdString() << " is shown";
}

class PreparationComposition : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(PreparationComposition, EveryAreaStepAndSheetOfTheScenarioIsDrawn)
{
    const Scenario &scenario = GetParam();
    ScenarioProgram program(scenario);
    ASSERT_NE(program.wired.pane, nullptr);
    ASSERT_NE(program.wired.model().planner(), nullptr) << "the scenario has no plan";

    program.wired.showArea(PreparationArea::Installation);
    // The layouts that start folded: the USB alternative of Apple's route, the steps once the
    // installer is on a drive, and the kit contents of step 4.
    program.press("installation-usb-alternative");
    if (program.wired.shown<QWidget>(QStringLiteral("installation-preparation-details"))
        && !program.wired.shown<QWidget>(QStringLiteral("installation-step-1")))
        program.press("installation-preparation-details");
    program.press("installation-kit-contents");
    // The after-install notes with their technical details, where the patcher's lines are.
    program.press("installation-after-details");
    program.press("postinstall-technical");
    expectNames(program.names(), scenario.installation, scenario.notInstallation, "installation area");

    // The installation guide opens as a sheet over the pane.
    if (*scenario.guide) {
        ASSERT_TRUE(program.press(scenario.guide)) << scenario.guide;
        auto *sheet = program.wired.pane->findChild<InstallationHandoffSheet *>();
        ASSERT_NE(sheet, nullptr) << "no installation guide sheet";
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->objectName(), QStringLiteral("installation-guide-sheet"));
        sheet->reject();
        program.wired.settle();
    }

    program.wired.showArea(PreparationArea::Recovery);
    expectNames(program.names(), scenario.recovery, scenario.notRecovery, "recovery area");
}

const QStringList kSteps{"installation-step-1", "installation-step-2", "installation-step-3", "installation-step-4"};

QStringList with(QStringList names, const QStringList &more)
{
    return names + more;
}

INSTANTIATE_TEST_SUITE_P(
    RoutesAndStates, PreparationComposition,
    ::testing::Values(
        // Apple's route: Software Update first; the installer USB instead shows the steps, and
        // without an installer in Applications the hand-off offers the one way to get it.
        Scenario{"apple",
                 Mac::Apple,
                 false,
                 false,
                 Kit::None,
                 false,
                 with(kSteps, {"installation-back-to-apple", "path-find-installer", "installer-download-status",
                               "installation-check-existing", "installer-check-again", "installation-alternates"}),
                 {"installation-next-create", "installation-oclp-readiness"},
                 {"recovery-kit-state", "planner-kit", "planner-share", "recovery-usb-section", "usb-check"},
                 {"recovery-download-oclp"}},
        Scenario{"apple_with_local_installer",
                 Mac::Apple,
                 true,
                 false,
                 Kit::None,
                 false,
                 with(kSteps, {"installation-next-create", "installer-local", "installer-usb-assistant"}),
                 {"path-find-installer", "installer-fetch", "installer-apple-options"},
                 {"recovery-kit-state"},
                 {}},
        Scenario{"already_on_target",
                 Mac::OnTarget,
                 false,
                 false,
                 Kit::None,
                 false,
                 {"installation-layout-already-supported", "installed-supported", "installed-open-software-update",
                  "installation-open-recovery"},
                 kSteps,
                 {"recovery-kit-state", "planner-kit"},
                 {},
                 ""},
        Scenario{"downgrade",
                 Mac::Downgrade,
                 false,
                 false,
                 Kit::None,
                 false,
                 with(kSteps, {"installation-downgrade-warning", "path-find-installer"}),
                 {"installation-back-to-apple", "installation-oclp-readiness"},
                 {"recovery-kit-state"},
                 {}},
        // OpenCore without a reviewed package: the card says none is offered, the steps point to
        // the releases, and Apple's installer is still found through the download action.
        Scenario{"opencore",
                 Mac::OpenCore,
                 false,
                 false,
                 Kit::None,
                 false,
                 with(kSteps, {"installation-oclp-readiness", "installation-oclp-unavailable", "path-find-installer",
                               "opencore-oclp-releases"}),
                 {"installation-get-oclp", "patcher-status"},
                 {"recovery-get-patcher"},
                 {"recovery-download-oclp"}},
        // The reviewed offer without a saved package: the download button and its state lines.
        Scenario{"opencore_with_offer",
                 Mac::OpenCoreWithOffer,
                 false,
                 false,
                 Kit::None,
                 false,
                 with(kSteps, {"installation-get-oclp", "installation-oclp-readiness/patcher-status"}),
                 {"installation-oclp-ready", "installation-oclp-unavailable"},
                 {"recovery-download-oclp", "recovery-get-patcher"},
                 {}},
        // The same Mac already on its target: the post-install checks, whose technical details
        // carry the package's download lines.
        Scenario{"opencore_on_target",
                 Mac::OpenCoreOnTarget,
                 false,
                 false,
                 Kit::None,
                 false,
                 {"installation-layout-post-install", "postinstall", "patcher-detail/patcher-status"},
                 kSteps,
                 {"recovery-kit-state"},
                 {},
                 ""},
        Scenario{"opencore_with_saved_package",
                 Mac::OpenCoreWithOffer,
                 true,
                 true,
                 Kit::None,
                 false,
                 with(kSteps, {"installation-oclp-ready", "installation-reveal-oclp", "patcher-open",
                               "installation-next-create"}),
                 {"installation-get-oclp", "patcher-status"},
                 {"recovery-kit-state"},
                 {"recovery-download-oclp"}},
        // A folder kit saved, and one that failed: step 4 and the recovery area show the job.
        Scenario{"kit_saved",
                 Mac::OpenCore,
                 false,
                 false,
                 Kit::Saved,
                 false,
                 with(kSteps, {"planner-kit-saved"}),
                 {"planner-kit-error"},
                 {"planner-kit-saved"},
                 {"planner-kit-error"}},
        Scenario{"kit_failed",
                 Mac::OpenCore,
                 false,
                 false,
                 Kit::Failed,
                 false,
                 with(kSteps, {"planner-kit-error"}),
                 {"planner-kit-saved"},
                 {"planner-kit-error"},
                 {"planner-kit-saved"}},
        // A connected drive holding the plan's kit: step 4 lists its contents; the recovery area
        // carries the connected-USB panel.
        Scenario{"drive_with_kit",
                 Mac::OpenCore,
                 false,
                 false,
                 Kit::None,
                 true,
                 with(kSteps, {"installation-kit-contents", "local-kit-contents", "installation-save-kit"}),
                 {"installation-no-usb"},
                 {"usb-panel"},
                 {"usb-check"}},
        Scenario{"hand_entered",
                 Mac::HandEntered,
                 false,
                 false,
                 Kit::None,
                 false,
                 with(kSteps, {"installation-destination-handoff", "patcher-manual-target", "path-find-installer"}),
                 {},
                 {"recovery-kit-state"},
                 {}}),
    [](const ::testing::TestParamInfo<Scenario> &param) { return std::string(param.param.name); });

// Before an installer is on a USB the steps are open whatever the disclosure holds: it is drawn
// open, cannot be pressed to fold them, and the offline-recovery notes, open in step 4, are not
// drawn a second time in the after-install notes with their own confirmation.
TEST(PreparationCompositionSteps, OpenStepsAreDrawnOpenAndTheirNotesOnce)
{
    ScenarioProgram program(scenarioOf(Mac::OpenCore));
    WiredPreparation &wired = program.wired;
    wired.showArea(PreparationArea::Installation);
    auto *steps = wired.shown<DisclosureButton>(QStringLiteral("installation-preparation-details"));
    ASSERT_NE(steps, nullptr);
    EXPECT_TRUE(steps->isExpanded());
    EXPECT_EQ(steps->chevronRotation(), 90) << "drawn folded";
    EXPECT_FALSE(steps->isEnabled());
    EXPECT_NE(wired.shown<QWidget>(QStringLiteral("installation-step-1")), nullptr);

    ASSERT_TRUE(program.press("installation-recovery-details"));
    ASSERT_TRUE(program.press("installation-after-details"));
    EXPECT_EQ(program.names().count(QStringLiteral("installation-offline-reviewed")), 1);
    EXPECT_EQ(program.names().count(QStringLiteral("installation-offline-details")), 1);
    // Folded in step 4, the notes are in the after-install notes instead.
    ASSERT_TRUE(program.press("installation-recovery-details"));
    EXPECT_EQ(program.names().count(QStringLiteral("installation-offline-reviewed")), 1);
    EXPECT_TRUE(program.names().contains(QStringLiteral("installation-after/installation-offline-reviewed")));
}

// "Choose USB…" opens the installer-USB sheet over the pane, which stays as it was; Cancel
// returns to it with the area, the scroll position and the open disclosures it had.
TEST(PreparationCompositionSheets, TheInstallerUSBSheetOpensOverThePaneAndCancelReturnsToIt)
{
    const Scenario scenario = scenarioOf(Mac::OpenCore, true);
    ScenarioProgram program(scenario);
    WiredPreparation &wired = program.wired;
    wired.showArea(PreparationArea::Installation);
    ASSERT_TRUE(program.press("installation-recovery-details"));
    auto *scroll = wired.pane->findChild<QScrollArea *>(QStringLiteral("preparation"));
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    const int position = scroll->verticalScrollBar()->value();
    ASSERT_GT(position, 0);
    const QPointer<PreparationPane> pane = wired.pane;
    const PreparationViewState before = pane->view();

    ASSERT_TRUE(program.press("installer-usb-assistant"));
    ASSERT_TRUE(wired.preflight().installerUSBGuide());
    auto *sheet = wired.app.delegate.mainWindow()->window()->findChild<InstallerUSBSheet *>();
    ASSERT_NE(sheet, nullptr) << "the installer-USB sheet did not open over the pane";
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), pane.data());
    EXPECT_EQ(wired.model().navigation().section(), AppSection::Preparation);
    EXPECT_EQ(wired.preflight().installerUSBGuide()->config.host, QStringLiteral("this preparation Mac"));

    sheet->reject();
    wired.settle();
    EXPECT_FALSE(wired.preflight().installerUSBGuide());
    EXPECT_EQ(wired.pane.data(), pane.data());
    ASSERT_TRUE(pane);
    EXPECT_EQ(wired.model().navigation().section(), AppSection::Preparation);
    EXPECT_EQ(wired.model().navigation().preparationArea(), PreparationArea::Installation);
    EXPECT_EQ(pane->view(), before);
    EXPECT_TRUE(pane->view().recoveryDetailsExpanded);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), position);
    EXPECT_EQ(wired.app.delegate.mainWindow()->window()->findChild<InstallerUSBSheet *>(), nullptr);
}

// The kit that goes onto a new installer USB is asked for when the USB has been made, long after
// "Choose USB…" was pressed: it carries the plan as it is then, a package saved meanwhile included.
TEST(PreparationCompositionKit, TheKitRequestReadsThePlanWhenTheUSBIsMade)
{
    Scenario scenario{};
    scenario.name = "offer without package";
    scenario.mac = Mac::OpenCoreWithOffer;
    ScenarioProgram program(scenario);
    const PreparationControls controls(program.wired.model(), *program.neighbours);
    const InstallerUSBConfig config = controls.installerUSBConfig();
    ASSERT_TRUE(config.kitRequest);
    EXPECT_FALSE(config.patcherAvailable);

    const std::optional<PatcherDownloadOffer> offer = reviewedPatcherOffer(program.wired.model());
    ASSERT_TRUE(offer);
    savePackage(program.wired, *offer);
    const std::optional<PendingKitCopy> request =
        config.kitRequest(program.volume.selection, RecoveryUSBSummary{}, true);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->context.offer, offer);
    ASSERT_TRUE(request->context.patcher) << "the package saved after the press goes in";
    EXPECT_EQ(request->context.patcher->sha256, offer->sha256.toLower());
}

// A kit saved to a folder is remembered for its plan and found again, verified, by the next run of
// the program: the recovery area then offers to open it where it was saved.
TEST(PreparationCompositionKit, AKitSavedToAFolderIsFoundAgainAfterARestart)
{
    // The person's folder and the remembered locations outlive both runs.
    QTemporaryDir kept;
    ASSERT_TRUE(kept.isValid());
    const QString kits = QFileInfo(kept.path()).canonicalFilePath() + QStringLiteral("/Kits");
    ASSERT_TRUE(QDir().mkpath(kits));
    const QString locations = kept.filePath(QStringLiteral("RecoveryKitLocations.json"));
    const auto adjust = [kits, locations](PreflightServices &services) {
        services.chooseFolder = [kits](const FolderRequest &) { return std::optional<QString>(kits); };
        services.kitLocations = PreflightServices::rememberedKits(locations, services.kitVerifications,
                                                                  std::make_shared<FixtureVolumeIdentity>());
    };
    // A Mac Apple supports, so a kit is complete without the patcher package.
    const auto appleMac = [](AppModelServices &services) {
        auto hardware = std::make_shared<FixtureHardware>();
        hardware->setProfile(macProfile("Mac14,2", "14.7"));
        services.hardware = hardware;
    };
    const auto savedTo = [](WiredPreparation &run) -> std::string {
        const auto *line = run.shown<QLabel>(QStringLiteral("local-kit-destination"));
        return line ? line->text().toStdString() : std::string();
    };

    QString folder;
    {
        WiredPreparation first(adjust, appleMac);
        first.showArea(PreparationArea::Recovery);
        auto *save = first.shown<InteractiveControl>(QStringLiteral("planner-kit"));
        ASSERT_NE(save, nullptr);
        save->activate();
        first.settle();
        const std::optional<KitOperation> &job = first.preflight().kitOperation();
        ASSERT_TRUE(job && job->result);
        const auto *copied = std::get_if<KitCopySuccess>(&*job->result);
        ASSERT_NE(copied, nullptr) << "the kit was not saved";
        folder = copied->folder;
        EXPECT_TRUE(folder.startsWith(kits + QLatin1Char('/'))) << folder.toStdString();
        EXPECT_EQ(first.preflight().localKitMessage(), std::nullopt);
        EXPECT_EQ(savedTo(first), "Saved to: " + folder.toStdString()) << "not found again right after saving";
    }

    WiredPreparation second(adjust, appleMac);
    second.showArea(PreparationArea::Recovery);
    EXPECT_EQ(second.preflight().localKitMessage(), std::nullopt);
    ASSERT_TRUE(second.preflight().savedLocalKit()) << "the saved kit was not found again";
    EXPECT_EQ(second.preflight().savedLocalKit()->state, RecoveryKitState::Verified);
    EXPECT_EQ(savedTo(second), "Saved to: " + folder.toStdString());
    EXPECT_NE(second.shown<InteractiveControl>(QStringLiteral("open-local-recovery-kit")), nullptr);
    const auto *chip = second.shown<StatusChip>(QStringLiteral("recovery-kit-state"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->title(), QStringLiteral("Saved locally"));
}

} // namespace
} // namespace corbelan::testing
