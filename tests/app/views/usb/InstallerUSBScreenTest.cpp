/*
 * Puts the Installer USB screen over the model and controller of a test harness and follows both
 * directions: what the screen asks for when shown or pressed, and how it answers the controller's
 * guide. Hooks stand in for services around the screen and can record what they were given. The
 * fixture finishes an assessment first, so the config can be checked against a known target, model
 * and OpenCore need. Opening and closing the sheet takes a pass of the event loop after the guide
 * changes.
 */
#include "views/usb/InstallerUSBScreen.h"
#include "app/views/ViewTesting.h"
#include "app/views/usb/UsbTesting.h"
#include "design/NativeButton.h"

#include <QCoreApplication>

namespace corbelan::testing {
namespace {

// The Installer USB section over the app model's controller, assessing a 2013 MacBook Pro for
// Tahoe through the patcher; no drive is connected.
class InstallerUSBScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These replacements go in before start(), so the first assessment already runs with them;
        // an empty record means no package has been saved.
        app.preflightFixtures.services.installerUSB.savedDownload = [](const PatcherDownloadOffer &) {
            return std::optional<PatcherDownloadRecord>();
        };
        app.hardware->setProfile(macProfile("MacBookPro11,3", "11.7.10"));
        app.makeEngine = [] { return cannedEngine(patchedAssessment(), planWith({})); };
        app.start();
        app.settle();
        // A fatal failure here keeps the test body from running, so the tests may rely on an
        // assessment.
        ASSERT_TRUE(app.model->assessment().has_value());
        preflight = &app.preflight();
    }

    AppModelHarness app;
    // Borrowed from app, which must outlive its use; set at the end of SetUp.
    PreflightModel *preflight = nullptr;
};

TEST_F(InstallerUSBScreenTest, ComingOnScreenReadsWhatIsMissing)
{
    int ensured = 0;
    UsbScreenHooks hooks;
    hooks.ensureAppleInstallers = [&] { ++ensured; };
    InstallerUSBScreen screen(*app.model, *preflight, hooks);
    // Storage must still be unread, since showing the screen is expected to start the scan that
    // reads it.
    ASSERT_FALSE(preflight->storage().has_value());
    screen.show();
    // No events are processed after show(), so these flags catch both jobs while still running.
    EXPECT_TRUE(preflight->scanning());
    EXPECT_TRUE(preflight->verifyingRecoveryUSB());
    EXPECT_EQ(ensured, 1);
    // No guide, no sheet.
    EXPECT_EQ(screen.sheet(), nullptr);
    EXPECT_EQ(labelText(screen, QStringLiteral("usb-workspace-checking")), QStringLiteral("Checking connected USBs…"));
}

TEST_F(InstallerUSBScreenTest, ConfigurationComesFromThePlanAtThePress)
{
    PatcherDownloadRecord record;
    record.version = QStringLiteral("2.4.1");
    QList<std::optional<PatcherDownloadRecord>> kitAsked;
    UsbScreenHooks hooks;
    hooks.savedPackageFor = [&](const std::optional<PatcherDownloadOffer> &) { return std::optional(record); };
    hooks.recoveryKitContext = [&](const std::optional<PatcherDownloadOffer> &,
                                   const std::optional<PatcherDownloadRecord> &saved) {
        kitAsked << saved;
        OfflineKit::Context context;
        context.targetName = QStringLiteral("Tahoe");
        return std::optional(context);
    };
    InstallerUSBScreen screen(*app.model, *preflight, hooks);

    const InstallerUSBConfig config = screen.config();
    EXPECT_EQ(config.targetName, QStringLiteral("Tahoe"));
    EXPECT_TRUE(config.needsOpenCore);
    EXPECT_EQ(config.modelId, QStringLiteral("MacBookPro11,3"));
    EXPECT_TRUE(config.patcherAvailable);
    EXPECT_EQ(config.host, QStringLiteral("this Mac"));
    EXPECT_EQ(config.phonePlanner.data(), app.model->planner());
    ASSERT_TRUE(config.savePlanToPhone && config.savePlanHTML);

    RecoveryToolsVolumeSelection volume{QStringLiteral("disk4"), QStringLiteral("Install macOS Tahoe"),
                                        QStringLiteral("/Volumes/Install macOS Tahoe"), std::nullopt};
    const std::optional<PendingKitCopy> withPackage = config.kitRequest(volume, RecoveryUSBSummary{}, true);
    ASSERT_TRUE(withPackage.has_value());
    EXPECT_EQ(withPackage->driveName, volume.volumeName);
    EXPECT_EQ(withPackage->planFor, QStringLiteral("macOS Tahoe"));
    EXPECT_EQ(withPackage->host, QStringLiteral("this Mac"));
    EXPECT_FALSE(withPackage->fresh);
    // Without the package the kit context is asked for none.
    ASSERT_TRUE(config.kitRequest(volume, RecoveryUSBSummary{}, false).has_value());
    // One entry per request, in order: the saved record with the package, nothing without it. Two
    // entries in total also show that building the config asks for no kit context.
    EXPECT_EQ(kitAsked, (QList<std::optional<PatcherDownloadRecord>>{record, std::nullopt}));

    // No kit context, no request.
    hooks.recoveryKitContext = {};
    InstallerUSBScreen bare(*app.model, *preflight, hooks);
    EXPECT_FALSE(bare.config().kitRequest(volume, RecoveryUSBSummary{}, true).has_value());
}

// "Choose USB…" opens the sheet through the controller, and Escape closes it through the
// controller's cancel: the sheet goes when the guide goes.
TEST_F(InstallerUSBScreenTest, TheSheetFollowsTheControllersGuide)
{
    LocalInstaller tahoe;
    tahoe.name = QStringLiteral("Install macOS Tahoe");
    tahoe.path = QStringLiteral("/Applications/Install macOS Tahoe.app");
    tahoe.version = QStringLiteral("26.1");
    app.preflightFixtures.installerList = {tahoe};
    InstallerUSBScreen screen(*app.model, *preflight, {});
    screen.show();
    // The page's first appearance asks for a USB check, and the program becoming active asks
    // the connected-USB card for another; each is settled, on as many turns as they take.
    for (int round = 0; round < 10 && (round == 0 || preflight->verifyingRecoveryUSB()); ++round) {
        // The first round runs in any case, since the check may not have begun; later ones run
        // while a check is still going. Events before settling let requests start, and events
        // after it deliver the redraws.
        QCoreApplication::processEvents();
        app.settle();
        QCoreApplication::processEvents();
    }
    // Fails if the loop gave up after ten rounds with a check still running.
    ASSERT_FALSE(preflight->verifyingRecoveryUSB());

    auto *choose = shown<NativeButton>(screen, QStringLiteral("usb-workspace-choose"));
    ASSERT_NE(choose, nullptr) << shownTexts(screen).join(QStringLiteral(" | ")).toStdString();
    choose->activate();
    QCoreApplication::processEvents();
    ASSERT_TRUE(preflight->installerUSBGuide().has_value());
    EXPECT_EQ(preflight->installerUSBGuide()->config.targetName, QStringLiteral("Tahoe"));
    ASSERT_NE(screen.sheet(), nullptr);
    EXPECT_TRUE(screen.sheet()->isVisible());
    EXPECT_EQ(labelText(*screen.sheet(), QStringLiteral("usb-guide-subtitle")),
              QStringLiteral("macOS Tahoe installer"));

    // Escape calls reject() on a dialog, so the test calls it directly. The guide is gone when the
    // call returns; the sheet is looked for after the next events.
    screen.sheet()->reject();
    EXPECT_FALSE(preflight->installerUSBGuide().has_value());
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.sheet(), nullptr);
}

} // namespace
} // namespace corbelan::testing
