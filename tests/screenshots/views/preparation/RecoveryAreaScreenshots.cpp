/*
 * Draws the recovery area from a list of prepared inputs, and separately a pair of installation
 * cards above the compact action bar. The list is plain data: each scene starts from a common
 * fixture and changes only what its picture is about. The drawing loop turns a scene into a state,
 * builds the area from it, wraps that in a grouped surface and saves it from a column. A new
 * situation therefore needs only another entry in the list, with a name no other scene uses.
 */
#include "views/preparation/CompactActionBar.h"
#include "views/preparation/InstallationCard.h"
#include "views/preparation/RecoveryArea.h"

#include "CanvasColumn.h"
#include "app/design/DesignTesting.h"
#include "app/models/ModelTesting.h"
#include "app/views/preparation/ControlsTesting.h"
#include "app/views/preparation/RecoveryTesting.h"
#include "screenshots/Screenshots.h"

#include "design/Appearance.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// One picture's worth of input.
struct Scene
{
    // Becomes part of the file name, so two scenes with the same name would be saved under the
    // same one.
    const char *name;
    PreparationInputs inputs;
};

// Builds the list afresh on each call, so the light and dark runs don't share any inputs.
QList<Scene> scenes()
{
    QList<Scene> out;
    out << Scene{"no-kit", recoveryInputs(true)};

    PreparationInputs saving = recoveryInputs(false);
    KitOperation job = kitJob(KitOperation::Kind::SaveToFolder);
    job.progress.phase = RecoveryKitPhase::Copying;
    // 412 of 968 million bytes puts the copy at about 43 percent, clearly neither empty nor full.
    job.progress.doneBytes = 412'000'000;
    job.progress.totalBytes = 968'000'000;
    saving.kitOperation = job;
    out << Scene{"kit-saving", saving};

    PreparationInputs saved = recoveryInputs(true);
    saved.savedLocalKit = kitFolder(RecoveryKitState::Verified, true, QStringLiteral("/home/me/Documents/Kit"));
    saved.hasSavedPackage = true;
    KitCopySuccess success = copied(true);
    // The same folder as the saved kit above, so the finished job and the kit on disk agree.
    success.folder = QStringLiteral("/home/me/Documents/Kit");
    success.checkedFiles = 14;
    saved.kitOperation = kitJob(KitOperation::Kind::SaveToFolder, success);
    saved.exportedURL = QUrl::fromLocalFile(QStringLiteral("/home/me/Tessary-MacBookPro11_4-Sequoia.html"));
    out << Scene{"kit-saved", saved};

    // A kit saved and verified, then checked again: the chip follows that later check.
    const QString kitPath = QStringLiteral("/home/me/Documents/Kit");
    KitCopySuccess verifiedCopy = copied(true);
    verifiedCopy.folder = kitPath;
    verifiedCopy.checkedFiles = 14;
    PreparationInputs verified = recoveryInputs(true);
    verified.hasSavedPackage = true;
    verified.kitOperation = kitJob(KitOperation::Kind::SaveToFolder, verifiedCopy);
    verified.savedLocalKit = kitFolder(RecoveryKitState::Verified, true, kitPath);
    out << Scene{"kit-verified-copy", verified};
    // Starts as a copy of the verified scene, successful job included, so that the two pictures
    // differ only in the later check's state and its message.
    PreparationInputs failedCheck = verified;
    failedCheck.savedLocalKit = kitFolder(RecoveryKitState::FailedVerification, true, kitPath);
    failedCheck.localKitMessage = QStringLiteral("The saved kit did not verify. Save a new kit before relying on it.");
    out << Scene{"kit-failed-check", failedCheck};

    PreparationInputs usb = recoveryInputs(false);
    usb.recoveryUSB = scanOf({driveWithKit(kitFolder(RecoveryKitState::Verified, false))});
    usb.usbDestinations = {toolsVolume()};
    out << Scene{"usb-with-kit", usb};

    PreparationInputs protectedUSB = recoveryInputs(false);
    // Starts from a drive with an installer and takes the installer evidence away again, leaving a
    // backup disk whose protected reason is the point of the scene.
    RecoveryUSBReport backup = installerDrive(QStringLiteral("disk5"));
    backup.name = QStringLiteral("Backups");
    backup.installerFiles = USBEvidence::Missing;
    backup.installerName.reset();
    backup.protectedReason = QStringLiteral("Time Machine backup disk; Tessary won’t change it.");
    protectedUSB.recoveryUSB = scanOf({backup});
    out << Scene{"protected-usb", protectedUSB};
    return out;
}

// The recovery area in each scene, on a grouped surface 640 wide:
// prep-recovery-<scene>-<appearance>.png.
TEST(RecoveryArea, Fixtures)
{
    const ReducedMotionScope reducedMotion;
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        for (const Scene &scene : scenes()) {
            // Outlives the column declared after it, and with it the area that was built with
            // these controls.
            ProgramControls program;
            CanvasColumn column(dark, 640,
                                QMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l));
            auto *area =
                RecoveryArea::recoveryWorkspace(PreparationState(scene.inputs), program.controls, program.view);
            // These margins lie inside the grouped surface; the column's own, equally wide, lie
            // outside it.
            area->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
            column.layout()->addWidget(groupedSurface(area, column.host()));
            column.layout()->addStretch();
            column.keep(inAppearance(QStringLiteral("prep-recovery-") + QString::fromLatin1(scene.name), dark));
        }
    }
}

// Two installation cards and the compact action bar of a drive holding the installer:
// prep-recovery-installation-card-<appearance>.png.
TEST(RecoveryArea, InstallationCardAndCompactBar)
{
    // Built once, since the bar shows the same drive in both appearances.
    PreparationInputs in = recoveryInputs(true);
    in.recoveryUSB = scanOf({installerDrive()});
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        // No bottom margin, so the bar added last reaches the lower edge of the column.
        CanvasColumn column(dark, 640, QMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, 0));
        // A one-digit and a two-digit number, to show the card's number at both widths. The number
        // also goes into the name passed to the card, as in installation-step-12.
        for (const int number : {4, 12}) {
            auto *content = new ThemedLabel(QStringLiteral("Open OpenCore Legacy Patcher, build OpenCore for this Mac "
                                                           "and install it to the installer USB’s EFI partition."),
                                            Theme::Font::body(), Theme::Color::text);
            column.layout()->addWidget(new InstallationCard(
                number, QStringLiteral("externaldrive"), QStringLiteral("Add OpenCore to the installer USB"),
                QStringLiteral("Installer found · OpenCore needed"),
                QStringLiteral("installation-step-") + QString::number(number), content, column.host()));
        }
        // Placed between cards and bar, so spare height opens there and the bar stays at the
        // bottom.
        column.layout()->addStretch();
        column.layout()->addWidget(new CompactInstallationAction(in, {}, {}, column.host()));
        column.keep(inAppearance(QStringLiteral("prep-recovery-installation-card"), dark));
    }
}

} // namespace
} // namespace corbelan::testing
