#include "app/design/DesignTesting.h"
#include "app/views/CapturedDriveProgram.h"
#include "app/views/ViewTesting.h"
#include "screenshots/Screenshots.h"
#include "views/downloads/RecoveryKitConfirmationSheet.h"
#include "views/preparation/PreparationPane.h"

#include "design/InteractiveControl.h"

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan::testing {
namespace {

// One scene of the program over a captured drive (none for -1): the Mac it reads, the drive's
// free space, whether the plan's kit is on it, the area shown and what is pressed there.
struct Scene
{
    const char *name;
    bool openCore;
    int drive;
    qint64 freeBytes;
    bool kitOnDrive;
    PreparationArea area;
    QStringList press;
    // The plan's kit is saved into a folder first, through the recovery area's own button.
    bool folderKit = false;
};

bool pressShown(ShownProgram &program, const QString &name)
{
    // The window, and the sheets over it (windows of their own, parented to it).
    QList<QWidget *> windows{program.window()};
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top != program.window() && top->parentWidget() == program.window())
            windows << top;
    }
    for (QWidget *window : windows) {
        for (auto *control : window->findChildren<InteractiveControl *>(name)) {
            if (control->isVisible() && control->isEnabled()) {
                control->activate();
                program.settle();
                return true;
            }
        }
    }
    return false;
}

// The drives without a GUID layout in both areas, the OpenCore route without a reviewed package
// (its offline-recovery notes, a folder kit and a USB kit that lack the package) and the kit
// confirmation on a small drive: prep-words-<scene>-<appearance>.png.
TEST(PreparationWords, DrivesPackagesAndTheKitConfirmation)
{
    const LocaleScope locale(americanEnglish());
    const ReducedMotionScope reducedMotion;
    const QList<Scene> scenes{
        {"fat-stick-installation", true, 0, 8'000'000'000, false, PreparationArea::Installation, {}},
        {"fat-stick-recovery", true, 0, 8'000'000'000, false, PreparationArea::Recovery, {}},
        {"mbr-ssd-recovery", false, 1, 8'000'000'000, false, PreparationArea::Recovery, {}},
        {"opencore-without-package-installation",
         true,
         -1,
         0,
         false,
         PreparationArea::Installation,
         {"installation-recovery-details", "installer-check-again", "installation-alternates"}},
        {"opencore-without-package-usb-kit", true, 2, 8'000'000'000, true, PreparationArea::Recovery, {}},
        {"opencore-without-package-folder-kit", true, -1, 0, false, PreparationArea::Recovery, {}, true},
        {"kit-confirmation-small-drive",
         false,
         2,
         700'000'000,
         false,
         PreparationArea::Recovery,
         {"usb-primary-disk6", "kit-confirm-details"}},
    };
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        for (const Scene &scene : scenes) {
            const HardwareProfile mac = scene.openCore ? knownMac() : macProfile("Mac14,2", "13.6.7");
            std::unique_ptr<ShownProgram> program;
            QTemporaryDir kits;
            ASSERT_TRUE(kits.isValid());
            if (scene.drive < 0) {
                program = std::make_unique<ShownProgram>(mac, [folder = kits.path()](PreflightServices &services) {
                    services.chooseFolder = [folder](const FolderRequest &) { return std::optional<QString>(folder); };
                });
            } else {
                auto withDrive = std::make_unique<CapturedDriveProgram>(mac, usbtest::capturedDrives().at(scene.drive),
                                                                        scene.freeBytes);
                if (scene.kitOnDrive) {
                    ASSERT_FALSE(withDrive->writeKit().isEmpty()) << scene.name;
                }
                ASSERT_TRUE(withDrive->press(QStringLiteral("usb-check"))) << scene.name;
                program = std::move(withDrive);
            }
            program->app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark
                                                                   : Preferences::Appearance::Light);
            program->show(AppSection::Preparation, scene.area);
            if (scene.folderKit) {
                ASSERT_TRUE(pressShown(*program, QStringLiteral("planner-kit"))) << scene.name;
            }
            for (const QString &name : scene.press)
                ASSERT_TRUE(pressShown(*program, name)) << scene.name << ": " << name.toStdString();
            const QString file = inAppearance(QStringLiteral("prep-words-") + QString::fromUtf8(scene.name), dark);
            if (auto *sheet = program->window()->findChild<RecoveryKitConfirmationSheet *>();
                sheet && sheet->isVisible()) {
                keepScreenshot(rendered(*sheet), file);
                continue;
            }
            auto *pane = program->window()->findChild<PreparationPane *>();
            ASSERT_NE(pane, nullptr);
            auto *scroll = pane->findChild<QScrollArea *>(QStringLiteral("preparation"));
            ASSERT_NE(scroll, nullptr);
            const int needed = scroll->widget()->heightForWidth(scroll->viewport()->width());
            program->window()->resize(1100, std::clamp(needed + 120, 760, 3200));
            program->settle();
            keepScreenshot(rendered(*pane), file);
        }
    }
}

} // namespace
} // namespace corbelan::testing
