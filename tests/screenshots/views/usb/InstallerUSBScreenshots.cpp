/*
 * Draws the Installer USB page and its sheet from made-up readings, with actions that do nothing.
 * The fixture's static helpers build the readings, connect the actions and run the light and dark
 * passes; a test picks a stage or adjusts the readings and hands them over. The page is put in a
 * host of fixed size, while the sheet is shown as it is. In both cases pending events are
 * processed between showing and saving, so that the layout is done when the picture is taken.
 */
#include "app/design/DesignTesting.h"
#include "app/models/PreflightTesting.h"
#include "app/views/ViewTesting.h"
#include "app/views/usb/UsbTesting.h"
#include "design/InteractiveControl.h"
#include "screenshots/Screenshots.h"
#include "views/common/PaneLayout.h"
#include "views/downloads/AppleInstallerProgressView.h"
#include "views/usb/ConnectedUSBCard.h"
#include "views/usb/InstallerUSBSheet.h"
#include "views/usb/InstallerUSBWorkspace.h"

#include <QApplication>
#include <QComboBox>

namespace corbelan::testing {
namespace {

using Stage = InstallerUSBGuide::Stage;

// The Installer USB page and the installer-USB sheet at three stages:
// installer-usb-*-{light,dark}.png.
class InstallerUSB : public ::testing::Test
{
protected:
    // The shared end of each drawing path, which keeps the file prefix in one place: "page" in
    // dark goes through inAppearance as installer-usb-page.
    static void save(QWidget &widget, const QString &name, bool dark)
    {
        keepScreenshot(widget, inAppearance(QStringLiteral("installer-usb-") + name, dark));
    }

    // The mount path is derived from the name, so "Untitled" gives /Volumes/Untitled and the two
    // can't disagree. Device name and file system are the same for each choice.
    static AppleInstallerUSBCommand::Choice choice(const char *disk, const char *name, qint64 bytes)
    {
        AppleInstallerUSBCommand::Choice made;
        made.diskID = QString::fromLatin1(disk);
        made.displayName = QString::fromLatin1(name);
        made.mountPath = QStringLiteral("/Volumes/") + made.displayName;
        made.diskBytes = bytes;
        made.deviceName = QStringLiteral("SanDisk Ultra");
        made.fileSystem = QStringLiteral("ExFAT");
        return made;
    }

    // The common starting point for the sheet tests. It describes a drive already chosen and
    // acknowledged, and the tests for later stages add only what that stage brings.
    static InstallerUSBSheetReadings readings(Stage stage)
    {
        InstallerUSBSheetReadings made;
        InstallerUSBGuide &guide = made.guide;
        guide.config.targetName = QStringLiteral("Sequoia");
        guide.config.host = QStringLiteral("this Mac");
        // The second choice differs in name and size and gets another volume below, so the list
        // shows more than one kind of entry.
        guide.choices = {choice("disk4", "Untitled", 32'000'000'000), choice("disk6", "Photos Backup", 64'000'000'000)};
        guide.choices[1].otherVolumes = {QStringLiteral("Archive")};
        // An index into the choices above: 0 is disk4, the drive that the target further down
        // describes with the same name and size.
        guide.selected = 0;
        guide.acknowledged = true;
        guide.contents = InstallerUSBGuide::Contents{{QStringLiteral("Holiday.mov"), QStringLiteral("Notes")}, 2};
        guide.stage = stage;
        guide.includeKit = true;
        InstallerUSBTarget target;
        target.diskID = QStringLiteral("disk4");
        target.volumeName = QStringLiteral("Untitled");
        target.mediaName = QStringLiteral("SanDisk Ultra");
        target.wholeDiskBytes = 32'000'000'000;
        // While choosing there is no target yet; in the other stages it is the selected drive.
        // Keep its values in step with the first choice.
        if (stage != Stage::Choose)
            guide.target = target;
        // The fixture drive has its installer evidence removed, because at these stages nothing
        // has been written to it. The finished sheet replaces this scan.
        RecoveryUSBReport drive = usbDrive();
        drive.installerName.reset();
        drive.installerFiles = USBEvidence::Missing;
        made.recoveryUSB = usbScan({drive});
        return made;
    }

    // Every control connected, so none is drawn disabled for want of an action.
    static InstallerUSBSheetActions actions()
    {
        InstallerUSBSheetActions made;
        const auto none = [] {};
        const auto flag = [](bool) {};
        const auto offer = [](const std::optional<PatcherDownloadOffer> &) {};
        made.verifyRecoveryUSB = offer;
        made.finishInstallerUSB = offer;
        // A new action without arguments has to be added to this list, or it stays empty.
        for (InstallerUSBSheetActions::Action *action :
             {&made.copyInstallerUSBCommand, &made.cancelInstallerUSB, &made.confirmInstallerUSB,
              &made.stopInstallerUSB, &made.restartInstallerUSBChoice, &made.recheckInstallerUSB, &made.addInstallerKit,
              &made.retryInstallerKit, &made.useExistingInstallerUSB, &made.openPatcher, &made.getPatcher,
              &made.openRecovery, &made.openTerminal, &made.copyDiagnostics})
            *action = none;
        // Set on its own, as it is the one action here that takes an optional index.
        made.selectInstallerUSB = [](std::optional<qsizetype>) {};
        for (InstallerUSBSheetActions::Flag *setter :
             {&made.acknowledgeInstallerUSB, &made.setIncludeKit, &made.setIncludePatcher, &made.setShowInstallerLog})
            *setter = flag;
        return made;
    }

    // Draws one set of readings in both appearances, with a new sheet each time so that no state
    // is carried from light to dark.
    static void sheet(const InstallerUSBSheetReadings &readings, const QString &name)
    {
        for (const bool dark : {false, true}) {
            AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
            // Declared before the sheet so that it is still there when the sheet is destroyed.
            IdleController live;
            InstallerUSBSheet made(live, readings, actions());
            made.show();
            // Lets the events posted by show() run, so the sheet is laid out before it is saved.
            QApplication::processEvents();
            save(made, name, dark);
        }
    }

    // A patched route to `name`, for which Apple offers the full installer `version`.
    static InstallerUSBWorkspace::Readings offering(const QString &name, double target, const QString &version)
    {
        // The same name serves as the route's target and, with "macOS " in front, as the
        // installer's title: "Sonoma" gives "macOS Sonoma".
        InstallerUSBWorkspace::Readings readings;
        readings.targetName = name;
        readings.target = target;
        readings.requiresOpenCore = true;
        AppleFullInstaller installer;
        installer.title = QStringLiteral("macOS ") + name;
        installer.version = version;
        readings.appleInstallers = QList<AppleFullInstaller>{installer};
        return readings;
    }

    // Every page control connected, so none is drawn disabled for want of an action.
    static InstallerUSBWorkspace::Actions pageActions()
    {
        // Designated initializers must follow the order in which the members are declared, so a
        // new action has to be put in at its own place.
        return {.chooseUSB = [](const LocalInstaller &) {},
                .fetchAppleInstaller = [](const AppleFullInstaller &) {},
                .checkAppleInstallers = [] {},
                .rescanLocalInstallers = [] {},
                .continueWithUSB = [] {},
                .openLink = [](const QString &) {}};
    }

    // createInstaller is deliberately given as empty, unlike the page's own actions. The card is
    // returned without a parent, and the caller passes it on to the page.
    static ConnectedUSBCard *connectedUSB(const ConnectedUSBCard::Readings &readings)
    {
        return new ConnectedUSBCard(
            readings, {.verifyRecoveryUSB = [](const std::optional<PatcherDownloadOffer> &) {}, .createInstaller = {}});
    }

    // The page with a drive connected; with `openDetails`, after "USB details" was opened.
    static void drawPage(const QString &name, bool openDetails)
    {
        for (const bool dark : {false, true}) {
            AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
            InstallerUSBWorkspace::Readings readings = offering(QStringLiteral("Sonoma"), 14, QStringLiteral("14.7.1"));
            ConnectedUSBCard::Readings card;
            RecoveryUSBReport drive = usbDrive();
            // Ventura on the drive against a Sonoma target, so the card reports an installer other
            // than the one the page is about.
            drive.installerName = QStringLiteral("Ventura");
            card.recoveryUSB = usbScan({drive});
            auto *picker = new QComboBox;
            picker->addItem(QStringLiteral("macOS Sonoma"));
            auto *page = new InstallerUSBWorkspace(
                readings, pageActions(),
                {.targetPicker = picker, .appleInstallerProgress = nullptr, .connectedUSB = connectedUSB(card)});
            CanvasHost host(new PaneColumn(page, PaneColumn::Top::Standard));
            host.resize(900, 760);
            host.show();
            QApplication::processEvents();
            if (openDetails) {
                auto *details = host.findChild<InteractiveControl *>(QStringLiteral("connected-usb-details"));
                // A failed assertion returns from this helper only, ending its loop; the calling
                // test then runs on to its own end.
                ASSERT_NE(details, nullptr);
                details->activate();
                // The opened lines need a second layout pass before they can be in the picture.
                QApplication::processEvents();
            }
            save(host, name, dark);
        }
    }

    // A fixture member, so it is in force before a test body starts and until it has ended, and
    // numbers and dates don't depend on the machine's locale.
    LocaleScope locale{americanEnglish()};
};

// The page with its USB details left closed.
TEST_F(InstallerUSB, Page)
{
    drawPage(QStringLiteral("page"), false);
}

// "USB details" open: its lines below it.
TEST_F(InstallerUSB, PageWithUSBDetails)
{
    drawPage(QStringLiteral("page-usb-details"), true);
}

// The page while Apple's installer downloads: the download block with its bar and stop button.
TEST_F(InstallerUSB, PageDuringAppleDownload)
{
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        InstallerUSBWorkspace::Readings readings = offering(QStringLiteral("Sequoia"), 15, QStringLiteral("15.3"));
        // The list that offering() fills holds exactly one installer, so first() is valid here.
        readings.appleInstallers->first().sizeBytes = 15'100'000'000;
        readings.fetchingAppleInstaller = true;
        AppleInstallerProgressView::State fetch;
        // The download is stated twice, once in the page's readings and once in the progress
        // view's state; both must say it is running for the picture to be consistent.
        fetch.fetching = true;
        fetch.status.phase = AppleInstallerDownloadStatus::Phase::Downloading;
        fetch.status.percent = 37;
        fetch.status.elapsed = 125;
        // Comes before the host, so it is destroyed after the progress view that was built with
        // it.
        IdleController live;
        auto *progress = new AppleInstallerProgressView(
            live, {.stopDownload = [] {}, .checkAgain = [] {}, .openLink = [](const QString &) {}}, false);
        progress->setState(fetch);
        auto *picker = new QComboBox;
        picker->addItem(QStringLiteral("macOS Sequoia"));
        ConnectedUSBCard::Readings card;
        // An empty scan: it was made but found no drive, so the download block is shown without a
        // connected USB.
        card.recoveryUSB = usbScan({});
        auto *page = new InstallerUSBWorkspace(
            readings, pageActions(),
            {.targetPicker = picker, .appleInstallerProgress = progress, .connectedUSB = connectedUSB(card)});
        CanvasHost host(new PaneColumn(page, PaneColumn::Top::Standard));
        // Taller than the 760 of the other page pictures, to leave room for the download block.
        host.resize(900, 820);
        host.show();
        QApplication::processEvents();
        save(host, QStringLiteral("page-apple-download"), dark);
    }
}

// Uses the common readings unchanged; this is the stage without a target.
TEST_F(InstallerUSB, SheetChoose)
{
    sheet(readings(Stage::Choose), QStringLiteral("sheet-choose"));
}

// The sheet in the middle of copying, with its log open.
TEST_F(InstallerUSB, SheetCreating)
{
    InstallerUSBSheetReadings creating = readings(Stage::Creating);
    creating.guide.progress.phase = InstallerUSBPhase::Copying;
    creating.guide.progress.percent = 42;
    // Lists erasing as well as the current phase, so the sheet can tell a step already passed from
    // the one under way.
    creating.guide.progress.reportedPhases = {InstallerUSBPhase::Erasing, InstallerUSBPhase::Copying};
    creating.guide.showLog = true;
    // Ends at 40%, just short of the 42 percent above, so log and progress tell the same story.
    creating.installerLogText = QStringLiteral("Erasing disk: 0%... 10%... 100%\nCopying to disk: 0%... 10%... 40%...");
    sheet(creating, QStringLiteral("sheet-creating"));
}

// The installer was created but adding the kit failed, so the sheet has to show a success and an
// error together.
TEST_F(InstallerUSB, SheetFinished)
{
    InstallerUSBSheetReadings finished = readings(Stage::Finished);
    finished.guide.outcome = InstallerUSBGuide::Outcome::created(true);
    finished.guide.kit = InstallerUSBGuide::KitState::failed(QStringLiteral("The USB volume is full."));
    // Empty functions that are nevertheless set, so a check for a missing action finds one.
    finished.guide.config.savePlanToPhone = [] {};
    finished.guide.config.savePlanHTML = [] {};
    // Replaces the scan from readings(), whose drive had its installer removed, with the unaltered
    // fixture drive.
    finished.recoveryUSB = usbScan({usbDrive()});
    sheet(finished, QStringLiteral("sheet-finished"));
}

} // namespace
} // namespace corbelan::testing
