#include "app/LayoutChecks.h"
#include "app/models/ModelTesting.h"
#include "app/models/PreflightTesting.h"
#include "app/views/ToolsVolumeDrive.h"

#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/downloads/RecoveryUSBPanel.h"
#include "views/usb/InstallerUSBScreen.h"
#include "views/usb/InstallerUSBSheet.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The program with its Preparation section on screen and a USB drive whose tools volume is a
// folder under the program's mount root: the scans, the kit copy and the verification cache are
// the ones the program composes; only diskutil's answers about the drive are canned.
struct DriveWithToolsVolume : ProgramUnderTest
{
    kittest::ToolsVolume volume = kittest::ToolsVolume::make(files.path());

    DriveWithToolsVolume()
    {
        EXPECT_EQ(volume.mountRoot, mountRoot());
        connectToolsVolume(*this, volume);

        app.delegate.mainWindow()->showWindow();
        model().setSection(AppSection::Preparation);
        model().navigation().setPreparationArea(PreparationArea::Recovery);
        QWidget *window = app.delegate.mainWindow()->window();
        window->resize(1000, 900);
        layOut(*window);
        settle();
        preflight().verifyRecoveryUSB(std::nullopt);
        settle();
    }

    // The one kit folder the drive's scan reports.
    [[nodiscard]] std::optional<RecoveryKitFolderReport> scannedKit()
    {
        if (!preflight().recoveryUSB() || preflight().recoveryUSB()->drives.size() != 1)
            return std::nullopt;
        const std::optional<QList<RecoveryKitFolderReport>> &kits = preflight().recoveryUSB()->drives.front().kits;
        if (!kits || kits->size() != 1)
            return std::nullopt;
        return kits->front();
    }

    // Copies the plan's kit onto the tools volume the way the installer-USB follow-up asks for it.
    void copyKit()
    {
        ASSERT_EQ(preflight().usbDestinations().size(), 1);
        const InstallerUSBConfig config = installerUSBConfig(model(), modelHooks(model(), preflight()));
        const std::optional<PendingKitCopy> request =
            config.kitRequest(preflight().usbDestinations().front(), RecoveryUSBSummary{}, false);
        ASSERT_TRUE(request);
        preflight().confirmKitCopy(*request, std::nullopt);
        settle();
        ASSERT_TRUE(preflight().kitOperation() && preflight().kitOperation()->result);
        ASSERT_TRUE(std::holds_alternative<KitCopySuccess>(*preflight().kitOperation()->result));
    }

    // The recovery panel's visible words.
    [[nodiscard]] QString panelText()
    {
        auto *panel = app.delegate.mainWindow()->window()->findChild<RecoveryUSBPanel *>();
        if (!panel)
            return {};
        QStringList words;
        for (const QLabel *label : panel->findChildren<QLabel *>()) {
            if (label->isVisibleTo(panel))
                words << label->text();
        }
        return words.join(QLatin1Char('\n'));
    }

    // The installer-USB result after a verified creation on this drive with the kit added, drawn
    // from the program's configuration and the controller's published scan.
    [[nodiscard]] QString installerResultKitRow()
    {
        InstallerUSBSheetReadings readings;
        readings.guide.config = installerUSBConfig(model(), modelHooks(model(), preflight()));
        readings.guide.stage = InstallerUSBGuide::Stage::Finished;
        readings.guide.outcome = InstallerUSBGuide::Outcome::created(true);
        readings.guide.kit = InstallerUSBGuide::KitState::added();
        InstallerUSBTarget target;
        target.diskID = QStringLiteral("disk4");
        target.mountPath = volume.selection.mountPath;
        target.volumeName = volume.selection.volumeName;
        target.wholeDiskBytes = 31'000'000'000;
        readings.guide.target = target;
        readings.recoveryUSB = preflight().recoveryUSB();
        readings.usbDestinations = preflight().usbDestinations();
        IdleController live;
        InstallerUSBSheet sheet(live, readings, {});
        const QWidget *row = sheet.findChild<QWidget *>(QStringLiteral("usb-guide-row-kit"));
        return row ? row->accessibleName() : QString();
    }
};

// A kit copied onto the drive is shown verified by the rescan that follows, in the recovery
// panel and in the installer-USB result; a file changed afterwards fails the next scan.
TEST(KitVerificationWiring, ACopiedKitScansAsVerifiedUntilAFileIsChanged)
{
    DriveWithToolsVolume program;
    ASSERT_TRUE(program.preflight().recoveryUSB());
    EXPECT_FALSE(program.scannedKit());

    program.copyKit();
    const std::optional<RecoveryKitFolderReport> kit = program.scannedKit();
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->state, RecoveryKitState::Verified);
    // Without the patcher package an OpenCore plan's kit counts as incomplete, its files verified.
    const bool needsOpenCore = program.model().assessment()->requiresOpenCore();
    EXPECT_GT(kit->checkedFiles, 0);
    EXPECT_FALSE(program.panelText().contains(QStringLiteral("not verified yet"))) << program.panelText().toStdString();
    EXPECT_TRUE(program.panelText().contains(QStringLiteral("Files verified"))) << program.panelText().toStdString();
    const QString row = program.installerResultKitRow();
    EXPECT_FALSE(row.contains(QStringLiteral("Not verified"))) << row.toStdString();
    EXPECT_TRUE(row.startsWith(needsOpenCore ? QStringLiteral("Recovery kit, Incomplete, Files verified")
                                             : QStringLiteral("Recovery kit, Verified")))
        << row.toStdString();

    // The plan page in the kit, changed in place: same folder, same mount.
    QDirIterator pages(kit->path, {QStringLiteral("*.html")}, QDir::Files);
    QString page;
    while (pages.hasNext()) {
        const QString next = pages.next();
        if (QFileInfo(next).fileName() != QStringLiteral("START HERE.html"))
            page = next;
    }
    ASSERT_FALSE(page.isEmpty());
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("<!-- changed -->");
    file.close();

    program.preflight().verifyRecoveryUSB(std::nullopt);
    program.settle();
    const std::optional<RecoveryKitFolderReport> tampered = program.scannedKit();
    ASSERT_TRUE(tampered);
    EXPECT_EQ(tampered->state, RecoveryKitState::FailedVerification);
    EXPECT_TRUE(program.panelText().contains(QStringLiteral("Failed verification")))
        << program.panelText().toStdString();
    EXPECT_TRUE(program.installerResultKitRow().contains(QStringLiteral("Copied")))
        << program.installerResultKitRow().toStdString();
}

} // namespace
} // namespace corbelan::testing
