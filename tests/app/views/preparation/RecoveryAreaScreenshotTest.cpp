/*
 * Renders preparation widgets to PNG files for a person to look at; no pixels are compared, and
 * the assertions check only that each image was written. Both tests skip unless an environment
 * variable asks for the pictures. One draws the recovery area from a list of prepared inputs, the
 * other a pair of installation cards above the compact action bar, each in a light and a dark
 * pass. A drawing has a fixed order: choose the appearance, fill a host widget, show it, deliver
 * events, set the height, deliver again, save.
 */
#include "views/preparation/CompactActionBar.h"
#include "views/preparation/InstallationCard.h"
#include "views/preparation/RecoveryArea.h"

#include "ControlsTesting.h"
#include "RecoveryTesting.h"
#include "app/design/DesignTesting.h"
#include "app/models/ModelTesting.h"

#include "TestPaths.h"
#include "design/Appearance.h"
#include "design/FixedDesktopAppearance.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"

#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace testing;

struct Scene
{
    // Becomes part of the image's file name, so it has to be unique among the scenes: a repeated
    // name would overwrite the earlier picture. It is read as Latin-1.
    const char *name;
    PreparationInputs inputs;
};

// Each scene starts from fresh inputs and sets only what its picture needs, so scenes can be added
// or reordered freely, except that the failed check is copied from the verified one.
QList<Scene> scenes()
{
    QList<Scene> out;
    out << Scene{"no-kit", recoveryInputs(true)};

    PreparationInputs saving = recoveryInputs(false);
    KitOperation job = kitJob(KitOperation::Kind::SaveToFolder);
    // Caught in the middle of copying: 412 of 968 million bytes is about 43 percent.
    job.progress.phase = RecoveryKitPhase::Copying;
    job.progress.doneBytes = 412'000'000;
    job.progress.totalBytes = 968'000'000;
    saving.kitOperation = job;
    out << Scene{"kit-saving", saving};

    PreparationInputs saved = recoveryInputs(true);
    saved.savedLocalKit = kitFolder(RecoveryKitState::Verified, true, QStringLiteral("/home/me/Documents/Kit"));
    saved.hasSavedPackage = true;
    KitCopySuccess success = copied(true);
    success.folder = QStringLiteral("/home/me/Documents/Kit");
    success.checkedFiles = 14;
    saved.kitOperation = kitJob(KitOperation::Kind::SaveToFolder, success);
    // The exported plan is set beside the finished kit job, so this picture holds both results at
    // once.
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
    // Copied once the verified scene is complete, so the job still reports its successful copy of
    // 14 files while the folder's state now says the check failed. Only the later check differs
    // between the two pictures.
    PreparationInputs failedCheck = verified;
    failedCheck.savedLocalKit = kitFolder(RecoveryKitState::FailedVerification, true, kitPath);
    failedCheck.localKitMessage = QStringLiteral("The saved kit did not verify. Save a new kit before relying on it.");
    out << Scene{"kit-failed-check", failedCheck};

    PreparationInputs usb = recoveryInputs(false);
    usb.recoveryUSB = scanOf({driveWithKit(kitFolder(RecoveryKitState::Verified, false))});
    usb.usbDestinations = {toolsVolume()};
    out << Scene{"usb-with-kit", usb};

    PreparationInputs protectedUSB = recoveryInputs(false);
    RecoveryUSBReport backup = installerDrive(QStringLiteral("disk5"));
    backup.name = QStringLiteral("Backups");
    // The helper returns a drive that holds an installer, so both the evidence and the name are
    // taken back here; clearing one alone would leave the report contradicting itself.
    backup.installerFiles = USBEvidence::Missing;
    backup.installerName.reset();
    backup.protectedReason = QStringLiteral("Time Machine backup disk; Tessary won’t change it.");
    protectedUSB.recoveryUSB = scanOf({backup});
    out << Scene{"protected-usb", protectedUSB};
    return out;
}

// TESSARY_SCREENSHOTS=1 build/tests/app_tests --gtest_filter='RecoveryAreaScreenshots.*'
TEST(RecoveryAreaScreenshots, Fixtures)
{
    // An empty value counts as unset, while any other value, even 0, writes the pictures.
    if (qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
        GTEST_SKIP() << "set TESSARY_SCREENSHOTS to write the screenshots";
    Appearance::shared().setDesktop(std::make_unique<FixedDesktopAppearance>(std::nullopt, true));
    const QString folder = (TestPaths::binaryDir() + QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        for (const Scene &scene : scenes()) {
            // Declared before the host so that it is destroyed after it: the area inside the host
            // is built with these controls.
            ProgramControls program;
            QWidget host;
            host.setAutoFillBackground(true);
            QPalette palette = host.palette();
            // Auto-fill paints with the palette's Window colour, so the canvas colour goes there,
            // resolved for the same pass as the appearance scope.
            palette.setColor(QPalette::Window, Theme::Color::canvas.resolved(dark));
            host.setPalette(palette);
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
            auto *area =
                RecoveryArea::recoveryWorkspace(PreparationState(scene.inputs), program.controls, program.view);
            area->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
            layout->addWidget(groupedSurface(area, &host));
            layout->addStretch();
            host.setFixedWidth(640);
            host.show();
            deliver();
            // Wrapped text makes the height depend on the width, so it is asked for at 640.
            // Without a height-for-width layout Qt answers -1, and the size hint's height is used
            // instead. The events delivered next let the new size take effect before rendering.
            host.resize(640, host.heightForWidth(640) > 0 ? host.heightForWidth(640) : host.sizeHint().height());
            deliver();
            // The kit-saving scene in the dark pass gives prep-recovery-kit-saving-dark.png.
            const QString name = QStringLiteral("prep-recovery-") + QString::fromLatin1(scene.name)
                                 + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
            ASSERT_TRUE(rendered(host).save(folder + QStringLiteral("/") + name + QStringLiteral(".png")));
        }
    }
    // The desktop appearance is shared by the whole process, so the fixed one set at the start is
    // replaced before other tests run.
    Appearance::shared().setDesktop(std::make_unique<FixedDesktopAppearance>());
}

// TESSARY_SCREENSHOTS=1 build/tests/app_tests --gtest_filter='RecoveryAreaScreenshots.*'
TEST(RecoveryAreaScreenshots, InstallationCardAndCompactBar)
{
    if (qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
        GTEST_SKIP() << "set TESSARY_SCREENSHOTS to write the screenshots";
    const QString folder = (TestPaths::binaryDir() + QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    PreparationInputs in = recoveryInputs(true);
    in.recoveryUSB = scanOf({installerDrive()});
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, Theme::Color::canvas.resolved(dark));
        host.setPalette(palette);
        auto *layout = new QVBoxLayout(&host);
        // No bottom margin, so the action bar, added after the stretch, sits on the host's lower
        // edge.
        layout->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, 0);
        // Covers a one-digit and a two-digit number; the number also keeps the two identifiers
        // apart, as installation-step-4 and installation-step-12.
        for (const int number : {4, 12}) {
            auto *content = new ThemedLabel(QStringLiteral("Open OpenCore Legacy Patcher, build OpenCore for this Mac "
                                                           "and install it to the installer USB’s EFI partition."),
                                            Theme::Font::body(), Theme::Color::text);
            layout->addWidget(new InstallationCard(
                number, QStringLiteral("externaldrive"), QStringLiteral("Add OpenCore to the installer USB"),
                QStringLiteral("Installer found · OpenCore needed"),
                QStringLiteral("installation-step-") + QString::number(number), content, &host));
        }
        layout->addStretch();
        layout->addWidget(new CompactInstallationAction(in, {}, {}, &host));
        host.setFixedWidth(640);
        host.show();
        deliver();
        host.resize(640, host.heightForWidth(640) > 0 ? host.heightForWidth(640) : host.sizeHint().height());
        deliver();
        ASSERT_TRUE(rendered(host).save(folder + QStringLiteral("/prep-recovery-installation-card")
                                        + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    }
}

} // namespace
} // namespace corbelan
