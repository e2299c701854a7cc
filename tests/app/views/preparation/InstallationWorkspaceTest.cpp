/*
 * Checks the installation area as a whole: which layout it picks, what its cards, warnings and
 * drive facts say, and what its controls set off. Inputs and view state are drawn into a widget;
 * activating a control changes the program's view state or its models, and a changed view state
 * reaches the widgets only when draw() builds them again. The functions for cards, warnings and
 * facts are called with a scene directly and need no widget.
 */
#include "views/preparation/InstallationWorkspace.h"

#include "ControlsTesting.h"
#include "InstallationWorkspaceTesting.h"
#include "PreparationTesting.h"
#include "app/models/ModelTesting.h"

#include "design/DisclosureButton.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "views/preparation/RouteMap.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Layout = InstallationWorkspace::Layout;
using testing::inputsFor;
using testing::installerDrive;
using testing::onTarget;
using testing::scanOf;
using testing::unconfirmed;
using testing::withInstallerUSB;

// The workspace of a snapshot, drawn with the program's controls; draw() builds it again with the
// view state its controls changed, as the pane does on its next drawing.
struct Workspace
{
    // Declared before the widget and so destroyed after it, because the widget is drawn with the
    // controls held here.
    testing::ProgramControls program;
    // The snapshot stays as the test gave it. Work started by a control happens in the program's
    // models and does not flow back into it, so between two drawings only the view state differs.
    PreparationInputs inputs;
    std::unique_ptr<InstallationWorkspace> widget;

    explicit Workspace(PreparationInputs in, PreparationViewState view = {})
        : inputs(std::move(in))
    {
        // The view has to be in place before the first drawing, which reads it from the program
        // and not from the parameter.
        program.view = view;
        draw();
    }

    void draw()
    {
        // The old widget is destroyed before the new one is built. Assignment alone would build
        // the new one first, and for a moment both would exist with the same object names.
        widget.reset();
        widget = std::make_unique<InstallationWorkspace>(PreparationState(inputs), program.view, program.controls);
    }

    // Gives null when no widget of that type bears the name, which the tests use to prove that
    // something is absent. The pointer belongs to the current drawing and is dead after the next
    // draw().
    template <typename T = QWidget> T *find(const QString &name) const { return widget->findChild<T *>(name); }
    // Counts every match, so a control drawn twice is noticed, which find() would hide by
    // returning a single one.
    [[nodiscard]] int count(const QString &name) const { return int(widget->findChildren<QWidget *>(name).size()); }
    [[nodiscard]] AppSection section() { return program.program.model().navigation().section(); }
};

TEST(InstallationWorkspaceLayouts, ToldApartByObjectName)
{
    PreparationViewState alternative;
    alternative.usbAlternativeExpanded = true;
    // On the target the need for OpenCore decides between the two finished layouts. An official
    // target gets Software Update until the USB alternative is opened or an installer is found on
    // a drive; both lead to the steps and offer the way back. Downgrade and OpenCore go straight
    // to the steps and have no Apple route to return to.
    const struct
    {
        const char *name;
        PreparationInputs in;
        PreparationViewState view;
        Layout expected;
        bool backLink;
    } cases[] = {
        {"already-supported", onTarget(QStringLiteral("official"), false), {}, Layout::AlreadySupported, false},
        {"post-install", onTarget(QStringLiteral("experimental"), true), {}, Layout::PostInstall, false},
        {"unconfirmed", unconfirmed(), {}, Layout::ConfirmRoute, false},
        {"software-update", inputsFor(QStringLiteral("official")), {}, Layout::SoftwareUpdate, false},
        {"usb-alternative", inputsFor(QStringLiteral("official")), alternative, Layout::StepByStep, true},
        {"installer-found", withInstallerUSB(inputsFor(QStringLiteral("official"))), {}, Layout::StepByStep, true},
        {"downgrade", inputsFor(QStringLiteral("downgrade")), {}, Layout::StepByStep, false},
        {"opencore", inputsFor(QStringLiteral("experimental"), true), {}, Layout::StepByStep, false},
    };
    const QStringList names{"installation-layout-already-supported", "installation-layout-post-install",
                            "installation-layout-confirm-route", "installation-layout-software-update",
                            "installation-layout-steps"};
    for (const auto &c : cases) {
        Workspace w(c.in, c.view);
        const QString expected = InstallationWorkspace::layoutName(c.expected);
        // The expected layout must be there once and the other four not at all, so two layouts
        // drawn together fail as well.
        for (const QString &name : names)
            EXPECT_EQ(w.count(name), name == expected ? 1 : 0) << c.name << " " << name.toStdString();
        EXPECT_EQ(w.find(QStringLiteral("installation-back-to-apple")) != nullptr, c.backLink) << c.name;
        EXPECT_EQ(w.count(QStringLiteral("issues-evidence")), 1) << c.name << ": one control per identifier";
        EXPECT_NE(w.find(QStringLiteral("preparation-create-usb")), nullptr) << c.name;
    }
}

TEST(InstallationWorkspaceLayouts, AlternativeOpensAndBackLinkCloses)
{
    Workspace w(inputsFor(QStringLiteral("official")));
    // Activating the disclosure only records the choice in the view state; the layout on screen
    // changes with the draw() that follows.
    w.find<DisclosureButton>(QStringLiteral("installation-usb-alternative"))->activate();
    EXPECT_TRUE(w.program.view.usbAlternativeExpanded);
    w.draw();
    EXPECT_EQ(w.widget->currentLayout(), Layout::StepByStep);
    w.find<LinkButton>(QStringLiteral("installation-back-to-apple"))->activate();
    w.draw();
    EXPECT_EQ(w.widget->currentLayout(), Layout::SoftwareUpdate);

    // With the installer on the USB the back link changes nothing visible.
    Workspace found(withInstallerUSB(inputsFor(QStringLiteral("official"))));
    found.find<LinkButton>(QStringLiteral("installation-back-to-apple"))->activate();
    found.draw();
    EXPECT_EQ(found.widget->currentLayout(), Layout::StepByStep);
}

TEST(InstallationWorkspaceLayouts, ConfirmRouteLinksToTheEvidence)
{
    Workspace w(unconfirmed());
    auto *review = w.find<LinkButton>(QStringLiteral("installation-review-compatibility"));
    ASSERT_NE(review, nullptr);
    review->activate();
    EXPECT_EQ(w.section(), AppSection::Evidence);
    // Both links lead to the evidence section. Without going back first, the second check would
    // pass even if its link did nothing.
    w.program.program.model().setSection(AppSection::Preparation);
    w.find<LinkButton>(QStringLiteral("issues-evidence"))->activate();
    EXPECT_EQ(w.section(), AppSection::Evidence);
    w.find<LinkButton>(QStringLiteral("preparation-create-usb"))->activate();
    EXPECT_EQ(w.section(), AppSection::InstallerUSB);
}

TEST(InstallationWorkspaceSteps, CardStatuses)
{
    // Collects the status texts in card order: download, USB drive, OpenCore and check. The empty
    // braces stand for the default view state, which leaves the inputs to decide.
    const auto statuses = [](const PreparationInputs &in) {
        QStringList out;
        for (const InstallationWorkspace::StepCard &card : InstallationWorkspace::stepCards({PreparationState(in), {}}))
            out << card.status;
        return out;
    };
    EXPECT_EQ(statuses(inputsFor(QStringLiteral("downgrade"))),
              (QStringList{"Not downloaded", "Choose your USB drive", "OpenCore not needed", "Not checked"}));

    PreparationInputs hosted = inputsFor(QStringLiteral("experimental"), true);
    hosted.installers = {testing::localInstaller(QStringLiteral("15.1"), 15'000'000'000)};
    // Set together with an installer in Applications but no drive: the check card reports the
    // running scan, while the OpenCore card still waits for the installer USB.
    hosted.verifyingRecoveryUSB = true;
    EXPECT_EQ(statuses(hosted), (QStringList{"Found in Applications", "Choose your USB drive",
                                             "Create the installer USB first", "Checking…"}));

    PreparationInputs found = withInstallerUSB(inputsFor(QStringLiteral("experimental"), true));
    // Copied before the hand-off is confirmed below, so this scene still asks to open OCLP. A
    // running download decides the first card although the installer is already on the drive.
    PreparationInputs fetching = found;
    fetching.fetchingAppleInstaller = true;
    EXPECT_EQ(statuses(fetching), (QStringList{"Downloading on this Mac", "Found · keep this installer",
                                               "Next: open OCLP", "Review the findings below"}));
    // The key comes from these same inputs with the drive in them, so the confirmation applies to
    // the scene tested next.
    found.handoffReviewedFor = PreparationState(found).reviewKey();
    EXPECT_EQ(statuses(found)[2], "User confirmed · not boot-tested");
    RecoveryUSBReport withOpenCore = installerDrive();
    withOpenCore.openCoreFiles = USBEvidence::Found;
    found.recoveryUSB = scanOf({withOpenCore});
    // The confirmation is cleared so that the files found on the drive are what decides the text.
    found.handoffReviewedFor.reset();
    EXPECT_EQ(statuses(found)[2], "Found · configuration not verified") << "before the hand-off was confirmed";
}

TEST(InstallationWorkspaceSteps, StepsFoldOnceTheInstallerIsFound)
{
    Workspace preparing(inputsFor(QStringLiteral("experimental"), true));
    EXPECT_NE(preparing.find(QStringLiteral("installation-step-4")), nullptr);
    EXPECT_NE(preparing.find(QStringLiteral("installation-oclp-readiness")), nullptr);
    EXPECT_EQ(preparing.find<DisclosureButton>(QStringLiteral("installation-preparation-details"))->title(),
              "Preparation steps");
    // The disclosure cannot fold them yet, and says so.
    EXPECT_NE(preparing.find(QStringLiteral("installation-preparation-open")), nullptr);
    // The button is drawn even while it cannot be used, so the test looks for a disabled control
    // and not for a missing one.
    auto *choose = preparing.find<NativeButton>(QStringLiteral("installer-usb-assistant"));
    ASSERT_NE(choose, nullptr);
    EXPECT_FALSE(choose->isEnabled()) << "no installer in Applications";
    // Checking again is the main action as long as no installer drive is found; once there is one,
    // the role drops to secondary, as the last test shows.
    EXPECT_EQ(preparing.find<NativeButton>(QStringLiteral("opencore-check-again"))->role(),
              NativeButton::Role::Primary);

    Workspace found(withInstallerUSB(inputsFor(QStringLiteral("official"))));
    // With the installer found, the steps are left out of the widget tree altogether until the
    // disclosure opens them, so a lookup gives null.
    EXPECT_EQ(found.find(QStringLiteral("installation-step-1")), nullptr);
    auto *steps = found.find<DisclosureButton>(QStringLiteral("installation-preparation-details"));
    EXPECT_EQ(steps->title(), "Review preparation steps");
    EXPECT_EQ(found.find(QStringLiteral("installation-preparation-open")), nullptr);
    steps->activate();
    found.draw();
    ASSERT_NE(found.find(QStringLiteral("installation-step-2")), nullptr);
    // Makes sure no check is running yet, so the one seen afterwards can only come from the
    // button.
    ASSERT_FALSE(found.program.program.preflight().verifyingRecoveryUSB());
    found.find<NativeButton>(QStringLiteral("installer-use-existing"))->activate();
    EXPECT_TRUE(found.program.program.preflight().verifyingRecoveryUSB()) << "the drives are checked again";
    // The status list is built only once its own disclosure is open. It then has six lines,
    // because the official route has no OpenCore step.
    EXPECT_EQ(found.find(QStringLiteral("installation-journey-status")), nullptr);
    found.find<DisclosureButton>(QStringLiteral("installation-status-details"))->activate();
    found.draw();
    EXPECT_EQ(found.find(QStringLiteral("installation-journey-status"))->findChildren<JourneyStatusView *>().size(), 6);
}

TEST(InstallationWorkspaceSteps, DriveFactsAndWarnings)
{
    PreparationInputs in = inputsFor(QStringLiteral("downgrade"));
    // Newer than the target version, in keeping with the downgrade status of these inputs.
    in.assessment.currentOs = 16;
    CompatibilityFinding blocker{QStringLiteral("b"),
                                 QStringLiteral("blocker"),
                                 QStringLiteral("T4 chip"),
                                 QStringLiteral("Not supported."),
                                 {}};
    // Differs from the blocker in identifier and severity only. Just the blocker becomes a
    // warning, and its identifier "b" ends up in "installation-requirement-b".
    CompatibilityFinding limitation = blocker;
    limitation.id = QStringLiteral("l");
    limitation.severity = QStringLiteral("limitation");
    in.assessment.compatibility = CompatibilityRecord{};
    in.assessment.compatibility->oclp.findings = {blocker, limitation};
    RecoveryUSBReport drive = installerDrive();
    // Three changes to one drive: the unknown EFI partition brings up the layout fact, the
    // installer name in capitals must bring up nothing, and the removed size leaves the drive's
    // line at "SanDisk · disk4".
    drive.efiPartition = USBEvidence::Unknown;
    drive.installerName = QStringLiteral("SEQUOIA");
    drive.sizeBytes.reset();
    in.recoveryUSB = scanOf({drive});
    const InstallationScene scene{PreparationState(in), {}};

    QStringList ids;
    for (const Fact &fact : InstallationWorkspace::warnings(scene))
        ids << *fact.id;
    EXPECT_EQ(ids, (QStringList{"installation-downgrade-warning", "installation-requirement-b"}));

    const QList<Fact> facts = InstallationWorkspace::driveFacts(scene);
    ASSERT_EQ(facts.size(), 2) << "the name differs only in letter case: no wrong-version line";
    EXPECT_EQ(facts[0].id, QStringLiteral("installation-invalid-layout"));
    EXPECT_EQ(facts[1].text, "SanDisk · disk4");
}

TEST(InstallationWorkspaceSections, PlacedWhereTheLayoutSaysAndKitSavedToUSB)
{
    Workspace update(inputsFor(QStringLiteral("official")));
    EXPECT_NE(update.find(QStringLiteral("installation-apple-upgrade")), nullptr);

    PreparationInputs in = withInstallerUSB(inputsFor(QStringLiteral("official")));
    // Gives the kit a place to be saved, on the same disk4 as the scanned drive.
    in.usbDestinations = {RecoveryToolsVolumeSelection{QStringLiteral("disk4"), QStringLiteral("Install macOS Sequoia"),
                                                       QStringLiteral("/media/Install macOS Sequoia"), 9'000'000'000}};
    PreparationViewState open;
    // The steps are folded once an installer is found, so they are opened from the start to have
    // their controls drawn.
    open.preparationStepsExpanded = true;
    Workspace kit(in, open);
    EXPECT_EQ(kit.find(QStringLiteral("installation-apple-upgrade")), nullptr);
    auto *save = kit.find<NativeButton>(QStringLiteral("installation-save-kit"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(kit.find<NativeButton>(QStringLiteral("opencore-check-again"))->role(), NativeButton::Role::Secondary);

    PreparationInputs busy = in;
    busy.kitOperation = KitOperation{};
    // A default operation already counts as a save in progress. This is asserted first, since the
    // checks below would otherwise test the idle state.
    ASSERT_TRUE(busy.savingKit());
    Workspace saving(busy, open);
    EXPECT_FALSE(saving.find<NativeButton>(QStringLiteral("installation-save-kit"))->isEnabled());
    EXPECT_EQ(saving.find<NativeButton>(QStringLiteral("installation-save-kit"))->title(), "Saving…");
    // A running save also blocks a new check of the drives, not just a second save.
    EXPECT_FALSE(saving.find<NativeButton>(QStringLiteral("opencore-check-again"))->isEnabled());
}

} // namespace
} // namespace corbelan
