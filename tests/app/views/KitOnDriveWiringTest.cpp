// One answer about a recovery kit on a USB drive, as the program composes its screens: the
// recovery area's USB line and chip, its connected-USB panel and the Installer USB page's card
// read the program's own scans of three drives described as the disk utility describes them.

#include "CaseName.h"
#include "app/views/CapturedDriveProgram.h"

#include "design/InteractiveControl.h"
#include "views/downloads/RecoveryKitConfirmationSheet.h"
#include "views/downloads/RecoveryUSBPanel.h"
#include "views/usb/ConnectedUSBCard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

using usbtest::CapturedDrive;

// A MacBook Air (M2) on Ventura: Apple supports the releases after it, so the plan needs no
// OpenCore and a kit without the patcher package is complete.
HardwareProfile appleSiliconMac()
{
    return macProfile("Mac14,2", "13.6.7");
}

// That Mac with one captured drive connected and the recovery area on screen.
struct ProgramWithADrive : CapturedDriveProgram
{
    explicit ProgramWithADrive(usbtest::CapturedDrive captured)
        : CapturedDriveProgram(appleSiliconMac(), std::move(captured))
    {
    }
};

class KitOnDriveWiring : public ::testing::TestWithParam<CapturedDrive>
{
};

// The kit the program wrote for the plan reads as verified on every screen that speaks of it,
// and as failed on all of them once one byte of it changed; only a GUID drive is offered a
// fresh copy, which goes into the folder its confirmation names.
TEST_P(KitOnDriveWiring, EveryScreenGivesTheSameAnswer)
{
    ProgramWithADrive program(GetParam());
    const QString id = GetParam().diskID;
    ASSERT_FALSE(program.model().assessment()->requiresOpenCore());
    const QString kit = program.writeKit();
    ASSERT_FALSE(kit.isEmpty()) << "the program made no kit for its plan";

    ASSERT_TRUE(program.press(QStringLiteral("usb-check"))) << "the recovery area offers no USB check";
    ASSERT_TRUE(program.preflight().recoveryUSB());
    ASSERT_EQ(program.preflight().recoveryUSB()->drives.size(), 1);

    EXPECT_EQ(program.label(QStringLiteral("recovery-usb-separate-state")), "USB: Recovery kit verified");
    EXPECT_EQ(program.chip(), "Verified");
    QString panel = program.words<RecoveryUSBPanel>();
    EXPECT_TRUE(panel.contains(QStringLiteral("On it: recovery kit (verified copy)"))) << panel.toStdString();
    EXPECT_TRUE(panel.contains(QStringLiteral("Files verified"))) << panel.toStdString();
    EXPECT_FALSE(panel.contains(QStringLiteral("Add Recovery Kit…"))) << panel.toStdString();
    // The plan needs no OpenCore: the rows the summary keeps for it are not drawn.
    EXPECT_FALSE(panel.contains(QStringLiteral("OpenCore on the USB’s EFI"))) << panel.toStdString();
    EXPECT_EQ(program.label(QStringLiteral("preparation-area-status")), "Recovery · Ready");
    program.show(AppSection::InstallerUSB);
    QString card = program.words<ConnectedUSBCard>();
    EXPECT_TRUE(card.contains(QStringLiteral("Kit: Files verified"))) << card.toStdString();

    // One byte of the plan page, changed in place.
    QFile page(QDir(kit).filePath(program.model().planner()->suggestedFileName()));
    ASSERT_TRUE(page.open(QIODevice::ReadWrite));
    QByteArray bytes = page.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    bytes[bytes.size() / 2] = static_cast<char>(bytes.at(bytes.size() / 2) ^ 0x20);
    ASSERT_TRUE(page.seek(0));
    ASSERT_EQ(page.write(bytes), bytes.size());
    page.close();

    ASSERT_TRUE(program.press(QStringLiteral("connected-usb-refresh")));
    card = program.words<ConnectedUSBCard>();
    EXPECT_TRUE(card.contains(QStringLiteral("Kit: Failed verification"))) << card.toStdString();
    program.show(AppSection::Preparation, PreparationArea::Recovery);
    EXPECT_EQ(program.label(QStringLiteral("recovery-usb-separate-state")), "USB: Recovery kit failed verification");
    EXPECT_EQ(program.chip(), "Verification failed");
    panel = program.words<RecoveryUSBPanel>();
    EXPECT_TRUE(panel.contains(QStringLiteral("On it: recovery kit (failed verification)"))) << panel.toStdString();

    const std::string offered = program.label(QStringLiteral("usb-note-") + id);
    if (!GetParam().guid) {
        // The copy would be refused on this layout, so it is not offered: the note says why.
        EXPECT_FALSE(panel.contains(QStringLiteral("Copy a Fresh Kit…"))) << panel.toStdString();
        EXPECT_FALSE(panel.contains(QStringLiteral("Add Recovery Kit…"))) << panel.toStdString();
        EXPECT_NE(offered.find("doesn’t use the GUID partition layout"), std::string::npos) << offered;
        EXPECT_TRUE(panel.contains(QStringLiteral("Save Kit to a Folder…"))) << panel.toStdString();
        return;
    }

    // On the GUID drive the fresh copy is offered; its confirmation names the folder it makes
    // beside today's kit, and the copy makes exactly that one.
    ASSERT_TRUE(program.press(QStringLiteral("usb-primary-") + id)) << panel.toStdString();
    RecoveryKitConfirmationSheet *sheet = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *shown = qobject_cast<RecoveryKitConfirmationSheet *>(window); shown && shown->isVisible())
            sheet = shown;
    }
    ASSERT_NE(sheet, nullptr) << "no confirmation for the fresh copy";
    const auto *folder = sheet->findChild<QLabel *>(QStringLiteral("kit-confirm-folder"));
    ASSERT_NE(folder, nullptr);
    const QString fresh = QFileInfo(kit).fileName() + QStringLiteral(" 2");
    EXPECT_TRUE(folder->text().contains(QStringLiteral("“") + fresh + QStringLiteral("”")))
        << folder->text().toStdString();
    auto *add = sheet->findChild<InteractiveControl *>(QStringLiteral("kit-confirm-add"));
    ASSERT_NE(add, nullptr);
    add->activate();
    program.settle();
    EXPECT_TRUE(QFileInfo::exists(program.volume() + QLatin1Char('/') + fresh + QStringLiteral("/SHA256SUMS")));
    EXPECT_EQ(program.label(QStringLiteral("recovery-usb-separate-state")), "USB: Recovery kit verified");
}

INSTANTIATE_TEST_SUITE_P(Drives, KitOnDriveWiring, ::testing::ValuesIn(usbtest::capturedDrives()), CaseName());

// Drives that could not be inspected at all (no disk utility answers here) are said to be so
// wherever the scan is read, and still after another macOS release is chosen; nothing is rated
// as wanting on a reading that never happened.
TEST(KitOnDriveWiring, DrivesThatCouldNotBeReadAreSaidToBeSoEverywhere)
{
    ShownProgram program(knownMac());
    ASSERT_TRUE(program.model().assessment()->requiresOpenCore());
    program.show(AppSection::Preparation, PreparationArea::Recovery);
    ASSERT_TRUE(program.press(QStringLiteral("usb-check")));
    const std::string failed = "External drives couldn’t be inspected.";
    ASSERT_TRUE(program.preflight().recoveryUSB());
    ASSERT_EQ(program.preflight().recoveryUSB()->limitation, QString::fromStdString(failed));

    EXPECT_EQ(program.label(QStringLiteral("recovery-usb-status")), failed);
    EXPECT_EQ(program.chip(), "Not checked");
    program.show(AppSection::Preparation, PreparationArea::Installation);
    EXPECT_EQ(program.label(QStringLiteral("installation-no-usb")), failed);
    EXPECT_EQ(program.label(QStringLiteral("preparation-area-status")), "Installation · Not checked");

    program.show(AppSection::InstallerUSB);
    EXPECT_EQ(program.label(QStringLiteral("connected-usb-limitation")), failed);
    const std::optional<double> other = program.model().assessment()->targetMajor == 14.0 ? 13.0 : 14.0;
    program.model().setTarget(other);
    program.settle();
    ASSERT_EQ(program.model().assessment()->targetMajor, other);
    EXPECT_EQ(program.label(QStringLiteral("connected-usb-limitation")), failed);
}

} // namespace
} // namespace corbelan::testing
