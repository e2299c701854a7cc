#include "app/design/DesignTesting.h"
#include "app/views/LiveWork.h"
#include "app/views/ViewTesting.h"
#include "app/views/preparation/PreparationScenarios.h"
#include "app/views/preparation/PreparationWindow.h"
#include "screenshots/Screenshots.h"
#include "views/preparation/PreparationPane.h"

#include <QDialog>
#include <QPainter>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The pane in the main window for one scenario of the program, with `press` pressed in the
// installation area (or, for the installer-USB sheet, the whole window with the sheet over it).
struct Shot
{
    const char *name;
    Scenario scenario;
    PreparationArea area = PreparationArea::Installation;
    QStringList press;
};

QImage windowWithSheet(QWidget &window)
{
    QImage image = rendered(window);
    for (QDialog *sheet : window.findChildren<QDialog *>()) {
        if (!sheet->isVisible())
            continue;
        QPainter painter(&image);
        const QPoint at((window.width() - sheet->width()) / 2, 40);
        painter.drawImage(at, rendered(*sheet));
    }
    return image;
}

// The Preparation pane over the program in its scenarios: prep-pane-<scenario>-<appearance>.png.
TEST(PreparationPane, ScenariosOfTheProgram)
{
    const LocaleScope locale(americanEnglish());
    const ReducedMotionScope reducedMotion;
    const PreparationArea installation = PreparationArea::Installation;
    const QList<Shot> shots{
        {"official-mac", scenarioOf(Mac::Apple), installation, {"installation-usb-alternative"}},
        {"opencore-without-installer", scenarioOf(Mac::OpenCore), installation, {}},
        {"offer-without-package", scenarioOf(Mac::OpenCoreWithOffer), installation, {}},
        {"patcher-with-package",
         scenarioOf(Mac::OpenCoreWithOffer, true, true),
         installation,
         {"installation-recovery-details", "installation-offline-details"}},
        {"kit-job-step-4", scenarioOf(Mac::OpenCore, false, false, Kit::Saved), installation, {}},
        {"kit-job-failed-step-4", scenarioOf(Mac::OpenCore, false, false, Kit::Failed), installation, {}},
        {"recovery-kit-saved", scenarioOf(Mac::OpenCore, false, false, Kit::Saved), PreparationArea::Recovery, {}},
        {"hand-entered", scenarioOf(Mac::HandEntered), installation, {}},
        {"already-on-target", scenarioOf(Mac::OnTarget), installation, {}},
        {"installer-usb-sheet", scenarioOf(Mac::OpenCore, true), installation, {"installer-usb-assistant"}},
    };
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        for (const Shot &shot : shots) {
            ScenarioProgram program(shot.scenario);
            program.wired.app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark
                                                                        : Preferences::Appearance::Light);
            program.wired.showArea(shot.area);
            for (const QString &name : shot.press)
                ASSERT_TRUE(program.press(name.toLatin1().constData())) << shot.name << ": " << name.toStdString();
            QWidget *window = program.wired.app.delegate.mainWindow()->window();
            const bool sheet = QString::fromLatin1(shot.name) == QLatin1String("installer-usb-sheet");
            QImage image;
            if (sheet) {
                window->resize(1100, 900);
                program.wired.settle();
                image = windowWithSheet(*window);
            } else {
                auto *scroll = program.wired.pane->findChild<QScrollArea *>(QStringLiteral("preparation"));
                const int needed = scroll->widget()->heightForWidth(scroll->viewport()->width());
                window->resize(1100, std::clamp(needed + 120, 760, 2600));
                program.wired.settle();
                image = rendered(*program.wired.pane);
            }
            keepScreenshot(image, inAppearance(QStringLiteral("prep-pane-") + QString::fromUtf8(shot.name), dark));
        }
    }
}

// The pane while work runs, as the person sees it in the window: the recovery area during a kit
// copy with the second stick picked and its Technical Details open (prep-pane-live-kit-copy-*),
// and the installation area after the recovery area's "Details" (prep-pane-after-details-*).
TEST(PreparationPane, WhileWorkRuns)
{
    const LocaleScope locale(americanEnglish());
    const ReducedMotionScope reducedMotion;
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        {
            LiveProgram live;
            live.program.app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark
                                                                       : Preferences::Appearance::Light);
            live.window()->resize(1100, 1300);
            live.show(AppSection::Preparation, PreparationArea::Recovery);
            ASSERT_TRUE(live.pickSecondStick());
            ASSERT_TRUE(live.press(QStringLiteral("planner-kit")));
            live.runKitJob();
            // On into the copy, its bar past a quarter.
            const auto partWay = [&live] {
                const std::optional<KitOperation> &job = live.program.preflight().kitOperation();
                const std::optional<double> fraction = job ? job->progress.fraction() : std::nullopt;
                return job && job->progress.phase == RecoveryKitPhase::Copying && fraction && *fraction > 0.25;
            };
            for (int step = 0; step < 200 && !partWay(); ++step)
                ASSERT_TRUE(live.kitStep());
            live.program.settle();
            layOut(*live.window());
            keepScreenshot(*live.window(), inAppearance(QStringLiteral("prep-pane-live-kit-copy"), dark));
            live.finish();
        }
        {
            LiveProgram live;
            live.program.app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark
                                                                       : Preferences::Appearance::Light);
            live.show(AppSection::Preparation, PreparationArea::Recovery);
            ASSERT_TRUE(live.press(QStringLiteral("recovery-get-patcher")));
            live.program.settle();
            layOut(*live.window());
            live.program.settle();
            keepScreenshot(*live.window(), inAppearance(QStringLiteral("prep-pane-after-details"), dark));
        }
    }
}

// The recovery area after a kit was copied onto a USB from its panel, while the drives are checked
// again and after that check answered: the tools volume's drive picked (the stick is listed first),
// its Technical Details open, the outcome in view; in a large window and at the smallest
// (prep-pane-usb-rescan-{1100,600}-*, prep-pane-after-usb-copy-{1100,600}-*).
TEST(PreparationPane, AfterAUSBCopy)
{
    const LocaleScope locale(americanEnglish());
    const ReducedMotionScope reducedMotion;
    for (const bool dark : {false, true}) {
        for (const QSize size : {QSize(1100, 900), QSize(600, 460)}) {
            AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
            LiveProgram live(LiveProgram::Drives::StickAndToolsVolume);
            live.program.app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark
                                                                       : Preferences::Appearance::Light);
            live.window()->resize(size);
            live.show(AppSection::Preparation, PreparationArea::Recovery);
            ASSERT_TRUE(live.pickSecondStick());
            ASSERT_TRUE(live.copyKitFromThePanel());
            live.work.clock.release();
            ASSERT_TRUE(ProgramUnderTest::turnUntil([&live] { return live.kitJob->ended(); }));
            // The rescan after the copy is held: the panel keeps the drive, marked as being checked.
            ProgramUnderTest::turn();
            ProgramUnderTest::turn();
            ASSERT_TRUE(live.program.preflight().verifyingRecoveryUSB());
            layOut(*live.window());
            ProgramUnderTest::turn();
            const QString width = QString::number(size.width());
            keepScreenshot(*live.window(), inAppearance(QStringLiteral("prep-pane-usb-rescan-") + width, dark));
            live.program.settle();
            layOut(*live.window());
            live.program.settle();
            keepScreenshot(*live.window(), inAppearance(QStringLiteral("prep-pane-after-usb-copy-") + width, dark));
            live.finish();
        }
    }
}

// The main window with the Preparation section chosen: prep-pane-main-window-<appearance>.png.
TEST(PreparationPane, InTheMainWindow)
{
    for (const bool dark : {false, true}) {
        PreparationWindow shown(dark);
        ASSERT_NE(shown.app.model().planner(), nullptr);
        keepScreenshot(*shown.window(), inAppearance(QStringLiteral("prep-pane-main-window"), dark));
    }
}

} // namespace
} // namespace corbelan::testing
