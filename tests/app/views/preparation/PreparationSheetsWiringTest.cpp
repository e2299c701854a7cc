// The sheets of the preparation side as the program composes them: the kit-copy confirmation
// works with the preparation's patcher offer, and the installer-USB sheet's "Get OCLP…" without
// a reviewed package leads to the installation area's patcher section.

#include "app/models/ModelTesting.h"
#include "app/views/ProgramTesting.h"
#include "app/views/usb/ShownInstallerUSB.h"
#include "app/views/usb/UsbTesting.h"
#include "design/NativeButton.h"
#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/downloads/RecoveryKitConfirmationSheet.h"
#include "views/preparation/PreparationPane.h"
#include "views/usb/ConnectedUSBBinding.h"
#include "views/usb/InstallerUSBScreen.h"
#include "views/usb/InstallerUSBSheet.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan::testing {
namespace {

RecoveryKitConfirmationSheet *openConfirmation()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *sheet = qobject_cast<RecoveryKitConfirmationSheet *>(window); sheet && sheet->isVisible())
            return sheet;
    }
    return nullptr;
}

// The offers the program's USB scans were asked to look for, in order.
using ScannedOffers = std::shared_ptr<QList<std::optional<PatcherDownloadOffer>>>;

// A kit copy confirmed in the program's sheet is followed by a rescan with the offer it was
// confirmed with: the plan's reviewed package when the Mac's hardware was assessed, none when the
// assessment rests on the catalog alone (the preparation pane checks that Mac's drives without one
// too), even where the plan's record names a package.
TEST(PreparationSheetsWiring, AKitCopyIsConfirmedWithThePreparationsOffer)
{
    for (const bool reported : {true, false}) {
        SCOPED_TRACE(reported ? "the hardware was assessed" : "assessed from the catalog alone");
        const ScannedOffers scanned = std::make_shared<QList<std::optional<PatcherDownloadOffer>>>();
        ProgramUnderTest program(
            [scanned](PreflightServices &services) {
                services.usbScan = [scan = services.usbScan,
                                    scanned](const std::optional<TimeMachineStatus> &timeMachine,
                                             const std::optional<PatcherDownloadOffer> &offer) {
                    scanned->append(offer);
                    return scan(timeMachine, offer);
                };
            },
            [reported](AppModelServices &services) {
                // The test engine's record for both models offers a reviewed patcher package.
                auto hardware = std::make_shared<FixtureHardware>();
                hardware->setProfile(macProfile(reported ? "Patched1,1" : "CatalogOnly1,1", "12.7"));
                services.hardware = hardware;
                services.makeEngine = [] { return std::make_unique<CompatibilityService>(engineFolder("planner")); };
            });
        program.model().setTarget(15);
        program.settle();
        const std::optional<PatcherDownloadOffer> planOffer = planPatcherOffer(program.model());
        ASSERT_TRUE(planOffer) << "the plan offers no patcher package, so the two cases can't differ";
        ASSERT_EQ(program.model().assessment()->assessmentScope == QStringLiteral("reported-hardware"), reported);

        // The overview checks the USB drives when it appears; the copy waits for no check.
        program.app.delegate.mainWindow()->showWindow();
        program.settle();
        const std::optional<OfflineKit::Context> context = program.model().recoveryKitContext(planOffer, std::nullopt);
        ASSERT_TRUE(context);
        // A drive that is gone by the time the copy starts: the copy fails and the drives are
        // checked again.
        program.preflight().requestKitCopy(
            PendingKitCopy(RecoveryToolsVolumeSelection{QStringLiteral("disk9"), QStringLiteral("GONE"),
                                                        program.mountRoot() + QStringLiteral("/GONE"), 8'000'000'000},
                           QStringLiteral("GONE"), RecoveryUSBSummary{}, *context, true,
                           QStringLiteral("this preparation Mac"), QStringLiteral("macOS Sequoia"), std::nullopt));
        ProgramUnderTest::turn();
        RecoveryKitConfirmationSheet *sheet = openConfirmation();
        ASSERT_NE(sheet, nullptr) << "the program showed no kit confirmation";
        scanned->clear();
        auto *add = shown<NativeButton>(*sheet, QStringLiteral("kit-confirm-add"));
        ASSERT_NE(add, nullptr);
        ASSERT_TRUE(add->isEnabled()) << "the copy is blocked";
        add->activate();
        program.settle();
        ASSERT_FALSE(scanned->isEmpty()) << "no USB check followed the copy";
        EXPECT_EQ(scanned->constFirst(), reported ? planOffer : std::nullopt);
    }
}

// Apple's tool can't run here, so the creation's end is drawn as the controller publishes it;
// the button then runs the page's own action over the controller's guide.
TEST(PreparationSheetsWiring, GettingThePatcherWithoutAnOfferOpensTheInstallationAreasPatcherSection)
{
    ProgramUnderTest program;
    program.model().setTarget(15);
    program.settle();
    ASSERT_TRUE(program.model().assessment() && program.model().assessment()->requiresOpenCore());
    ASSERT_FALSE(planPatcherOffer(program.model())) << "the shipped package should offer no patcher package";

    ShownInstallerUSB section(program);
    QPointer<InstallerUSBScreen> screen = section.screen;
    ASSERT_NE(screen, nullptr);
    QWidget *window = program.app.delegate.mainWindow()->window();
    LocalInstaller sequoia;
    sequoia.name = QStringLiteral("Install macOS Sequoia");
    sequoia.path = QStringLiteral("/Applications/Install macOS Sequoia.app");
    sequoia.version = QStringLiteral("15.7");
    program.preflight().prepareAppleInstallerUSB(sequoia, screen->config());
    program.settle();
    ASSERT_NE(screen->sheet(), nullptr);

    InstallerUSBSheetReadings finished = screen->sheet()->readings();
    finished.guide.stage = InstallerUSBGuide::Stage::Finished;
    finished.guide.outcome = InstallerUSBGuide::Outcome::created(true);
    finished.oclpInstalled = false;
    screen->sheet()->setReadings(finished);
    auto *get = shown<NativeButton>(*screen->sheet(), QStringLiteral("usb-guide-get-oclp"));
    ASSERT_NE(get, nullptr) << "the finished sheet offers no “Get OCLP…”";
    get->activate();
    program.settle();

    EXPECT_FALSE(program.preflight().installerUSBGuide()) << "the creation's guide stayed open";
    EXPECT_EQ(program.model().navigation().section(), AppSection::Preparation);
    EXPECT_EQ(program.model().navigation().preparationArea(), PreparationArea::Installation);
    auto *pane = window->findChild<PreparationPane *>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->view().jumpTarget, QStringLiteral("patcher"));
    EXPECT_GT(PreparationState::anchor(pane->view(), QStringLiteral("patcher")), 0);
    EXPECT_FALSE(program.model().navigation().takePreparationJump()) << "the pane left the jump for later";
}

} // namespace
} // namespace corbelan::testing
