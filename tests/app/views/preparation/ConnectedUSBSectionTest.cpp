/*
 * Checks the connected USB section from snapshot to screen: whether it shows the full panel or a
 * status line, which guidance it gives, and where its buttons lead. Snapshots become a
 * PreparationState, which the static functions of ConnectedUSBSection read. Presses act on the
 * real models inside ProgramControls, and the tests then read navigation and view state back. A
 * snapshot doesn't follow the models, so a test that needs a later state edits the inputs and
 * builds the section again.
 */
#include "views/preparation/ConnectedUSBSection.h"

#include "ControlsTesting.h"
#include "RecoveryTesting.h"

#include "design/NativeButton.h"
#include "models/NavigationState.h"
#include "models/PreflightModel.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan {
namespace {

using namespace testing;
using Kind = KitOperation::Kind;
using Guidance = ConnectedUSBSection::Guidance;

// Where a press went: the area and jump the pane holds, and the section shown.
struct Places
{
    PreparationArea area;
    // Empty when no jump within the pane is pending.
    std::optional<QString> jump;
    AppSection section;

    // Compares all three fields, so a press that reaches the right section but leaves a stray jump
    // still fails.
    bool operator==(const Places &) const = default;
};

// Takes a copy of the current state, so it must be called after the press it is meant to observe.
Places places(ProgramControls &program)
{
    return {program.program.model().navigation().preparationArea(), program.view.jumpTarget,
            program.program.model().navigation().section()};
}

// Each row states whether the panel shows and what the status line says, because the two vary
// separately. A finished copy keeps the panel although the line reads "No USB connected", while a
// folder save leaves the panel hidden.
TEST(ConnectedUSBSectionSwitch, PanelOrStatusLine)
{
    const struct
    {
        const char *name;
        std::function<void(PreparationInputs &)> setup;
        bool panel;
        const char *status;
    } cases[] = {
        {"no scan", [](PreparationInputs &) {}, false, "USB not checked"},
        {"scan without drives", [](PreparationInputs &in) { in.recoveryUSB = scanOf({}); }, false, "No USB connected"},
        {"scan with a limitation",
         [](PreparationInputs &in) {
             in.recoveryUSB = scanOf({});
             // The limitation replaces "No USB connected": a failed read must not be reported as
             // an absence of drives.
             in.recoveryUSB->limitation = QStringLiteral("Drives couldn’t be read.");
         },
         false, "Drives couldn’t be read."},
        {"drives with a limitation",
         [](PreparationInputs &in) {
             in.recoveryUSB = scanOf({installerDrive()});
             // A drive brings the panel, yet the limitation still takes over the status line.
             in.recoveryUSB->limitation = QStringLiteral("Drives couldn’t be read.");
         },
         true, "Drives couldn’t be read."},
        {"finished copy, drive gone",
         [](PreparationInputs &in) {
             in.recoveryUSB = scanOf({});
             // With no drive in the scan, the finished copy alone has to keep the panel up.
             in.kitOperation = kitJob(Kind::CopyToUSB, copied(true));
         },
         true, "No USB connected"},
        {"running verification, nothing scanned", [](PreparationInputs &in) { in.kitOperation = kitJob(Kind::Verify); },
         true, "USB not checked"},
        {"folder save never brings the panel",
         [](PreparationInputs &in) { in.kitOperation = kitJob(Kind::SaveToFolder); }, false, "USB not checked"},
    };
    for (const auto &c : cases) {
        // Fresh inputs for each row keep one setup from leaking into the next.
        PreparationInputs in = recoveryInputs(false);
        c.setup(in);
        const PreparationState state(in);
        EXPECT_EQ(ConnectedUSBSection::showsPanel(state), c.panel) << c.name;
        EXPECT_EQ(ConnectedUSBSection::statusLine(state), QString::fromUtf8(c.status)) << c.name;
        ProgramControls program;
        std::unique_ptr<QWidget> section(ConnectedUSBSection::section(state, program.controls, program.view));
        // Confirms that the drawn section follows showsPanel() and doesn't decide for itself.
        EXPECT_EQ(bool(section->findChild<QWidget *>(QStringLiteral("usb-panel"))), c.panel) << c.name;
        if (!c.panel) {
            EXPECT_TRUE(section->findChild<QWidget *>(QStringLiteral("usb-check"))) << c.name;
        }
    }
}

// Goes through idle, scanning and kit job in turn. The idle button is really pressed, and the
// preflight model must go from not verifying to verifying.
TEST(ConnectedUSBSectionSwitch, CheckUSBIsDisabledWhileAScanOrAKitJobRuns)
{
    ProgramControls program;
    PreparationInputs in = recoveryInputs(true);
    std::unique_ptr<QWidget> section(
        ConnectedUSBSection::section(PreparationState(in), program.controls, program.view));
    auto *check = section->findChild<NativeButton *>(QStringLiteral("usb-check"));
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(check->title(), QStringLiteral("Check USB"));
    ASSERT_FALSE(program.program.preflight().verifyingRecoveryUSB());
    check->activate();
    EXPECT_TRUE(program.program.preflight().verifyingRecoveryUSB());

    // The press changed the model but not this snapshot, so the running scan is entered by hand.
    in.verifyingRecoveryUSB = true;
    section.reset(ConnectedUSBSection::section(PreparationState(in), program.controls, program.view));
    // The earlier pointer died with the replaced section, so the button is looked up again.
    check = section->findChild<NativeButton *>(QStringLiteral("usb-check"));
    EXPECT_EQ(check->title(), QStringLiteral("Checking…"));
    EXPECT_FALSE(check->isEnabled());

    // Clears the scan so that only the kit job can explain the disabled button.
    in.verifyingRecoveryUSB = false;
    // A folder save is used because it doesn't bring the panel, which leaves the check button in
    // place.
    in.kitOperation = kitJob(Kind::SaveToFolder);
    section.reset(ConnectedUSBSection::section(PreparationState(in), program.controls, program.view));
    EXPECT_FALSE(section->findChild<NativeButton *>(QStringLiteral("usb-check"))->isEnabled());
}

// An installer drive on the OpenCore route gives InstallerDetected, and a model-family scope gives
// None. The two remaining snapshots have no scanned drive set here and give CreateInstaller, but
// with different destinations.
TEST(ConnectedUSBSectionGuidance, ByRouteAndInstaller)
{
    PreparationInputs openCore = recoveryInputs(true);
    openCore.recoveryUSB = scanOf({installerDrive()});
    EXPECT_EQ(ConnectedUSBSection::guidance(PreparationState(openCore)), Guidance::InstallerDetected);

    PreparationInputs unconfirmed = recoveryInputs(false);
    unconfirmed.assessment.assessmentScope = QStringLiteral("model-family");
    EXPECT_EQ(ConnectedUSBSection::guidance(PreparationState(unconfirmed)), Guidance::None);

    // The create button jumps within the pane to the installation area's USB step, or switches
    // to the Installer USB section when the Mac already runs its target.
    const struct
    {
        const char *name;
        PreparationInputs inputs;
        Places places;
    } creates[] = {
        {"official",
         recoveryInputs(false),
         {PreparationArea::Installation, QStringLiteral("usb-create"), AppSection::Overview}},
        {"on target",
         [] {
             PreparationInputs in = recoveryInputs(false);
             in.assessment.currentOs = 15;
             return in;
         }(),
         {PreparationArea::Backup, std::nullopt, AppSection::InstallerUSB}},
    };
    for (const auto &c : creates) {
        const PreparationState state(c.inputs);
        EXPECT_EQ(ConnectedUSBSection::guidance(state), Guidance::CreateInstaller) << c.name;
        // A new program for each case, so the navigation left by one press can't satisfy the next
        // expectation.
        ProgramControls program;
        std::unique_ptr<QWidget> section(ConnectedUSBSection::section(state, program.controls, program.view));
        auto *create = section->findChild<NativeButton *>(QStringLiteral("recovery-create-installer"));
        ASSERT_TRUE(create) << c.name;
        EXPECT_TRUE(create->isEnabled());
        create->activate();
        EXPECT_EQ(places(program), c.places) << c.name;
    }
}

// Reads the panel's configuration without drawing it. An action that doesn't apply is left empty,
// so a test for emptiness shows whether the panel can offer it.
TEST(ConnectedUSBSectionConfig, OfferPatcherAndInstallerStep)
{
    // Outlives the configurations below, whose callbacks change this program's navigation and
    // view.
    ProgramControls program;
    PreparationInputs official = recoveryInputs(false);
    ConnectedUSBSection::PanelConfig config =
        ConnectedUSBSection::panelConfig(PreparationState(official), program.controls, program.view);
    EXPECT_EQ(config.targetName, QStringLiteral("Sequoia"));
    EXPECT_EQ(config.host, QStringLiteral("this preparation Mac"));
    EXPECT_FALSE(config.offer);
    EXPECT_FALSE(config.patcherAvailable);
    EXPECT_FALSE(config.getPatcher);
    EXPECT_FALSE(config.showInstallerStep) << "this Mac on the official route";
    EXPECT_EQ(config.installerHint,
              QStringLiteral("Create the installer first, then inspect it here or add a recovery kit."));

    // Only `manual` changes, so the installer step appears because the Mac was entered by hand,
    // with the route still official.
    official.manual = true;
    config = ConnectedUSBSection::panelConfig(PreparationState(official), program.controls, program.view);
    // Stops before an empty callback could be called.
    ASSERT_TRUE(config.showInstallerStep);
    config.showInstallerStep();
    EXPECT_EQ(places(program),
              (Places{PreparationArea::Installation, QStringLiteral("usb-create"), AppSection::Overview}));

    PreparationInputs openCore = recoveryInputs(true);
    openCore.hasSavedPackage = true;
    config = ConnectedUSBSection::panelConfig(PreparationState(openCore), program.controls, program.view);
    EXPECT_TRUE(config.needsOpenCore);
    EXPECT_EQ(config.offer, patcherOffer());
    EXPECT_TRUE(config.patcherAvailable);
    ASSERT_TRUE(config.getPatcher);
    // The earlier showInstallerStep() call left this program on the Installation area. Moving to
    // Recovery first means the expected Installation can only come from getPatcher().
    program.program.model().navigation().setPreparationArea(PreparationArea::Recovery);
    config.getPatcher();
    EXPECT_EQ(places(program),
              (Places{PreparationArea::Installation, QStringLiteral("patcher"), AppSection::Overview}));
}

} // namespace
} // namespace corbelan
