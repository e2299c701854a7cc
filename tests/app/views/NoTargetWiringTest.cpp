#include "app/LayoutChecks.h"
#include "app/models/ModelTesting.h"
#include "app/views/ToolsVolumeDrive.h"

#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/usb/InstallerUSBScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// A 2007 MacBook Pro on OS X El Capitan, the last release Apple gave it: no release in the
// shipped catalog has a route for it, so the engine suggests no target and assesses it without one.
HardwareProfile macWithoutATarget()
{
    HardwareProfile profile;
    profile.modelIdentifier = QStringLiteral("MacBookPro3,1");
    profile.osVersion = QStringLiteral("10.11.6");
    profile.osBuild = QStringLiteral("15G22010");
    return profile;
}

// The program reading that Mac, with a USB drive whose tools volume is a folder under the
// program's mount root, so the recovery and installation areas offer the kit for the drive.
struct ProgramWithoutATarget : ProgramUnderTest
{
    kittest::ToolsVolume volume = kittest::ToolsVolume::make(files.path());

    ProgramWithoutATarget()
        : ProgramUnderTest({}, [](AppModelServices &services) {
            auto hardware = std::make_shared<FixtureHardware>();
            hardware->setProfile(macWithoutATarget());
            services.hardware = hardware;
        })
    {
        connectToolsVolume(*this, volume);

        app.delegate.mainWindow()->showWindow();
        window()->resize(1000, 900);
        QApplication::setActiveWindow(window());
        settle();
        preflight().verifyRecoveryUSB(std::nullopt);
        settle();
    }

    [[nodiscard]] QWidget *window() { return app.delegate.mainWindow()->window(); }

    void show(AppSection section, std::optional<PreparationArea> area = std::nullopt)
    {
        model().setSection(section);
        if (area)
            model().navigation().setPreparationArea(*area);
        settle();
        layOut(*window());
        settle();
    }
};

// Every word a visible widget of the program's open windows shows or gives assistive technology.
QStringList shownWords()
{
    QStringList words;
    const auto add = [&words](const QWidget &widget) {
        words << widget.accessibleName() << widget.accessibleDescription() << widget.toolTip();
        if (const auto *label = qobject_cast<const QLabel *>(&widget))
            words << label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
            words << button->text();
    };
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        words << window->windowTitle();
        add(*window);
        for (const QWidget *widget : window->findChildren<QWidget *>()) {
            if (widget->isVisibleTo(window))
                add(*widget);
        }
    }
    words.removeAll(QString());
    return words;
}

// The words among `words` that name `target` as a macOS release, as one text.
std::string namingARelease(const QStringList &words, const QString &target)
{
    QStringList found;
    for (const QString &word : words) {
        if (word.contains(QStringLiteral("macOS ") + target, Qt::CaseInsensitive))
            found << word;
    }
    return found.join(QStringLiteral(" | ")).toStdString();
}

// Without a target the engine's own words for that state stand alone: "macOS" in front of them
// would read as a release of that name. Every section and preparation area (with a USB connected)
// and the kit the Installer USB page asks to copy.
TEST(NoTargetWiring, NoScreenNamesTheEnginesWordsAsARelease)
{
    ProgramWithoutATarget program;
    const std::optional<CompatibilityAssessment> assessment = program.model().assessment();
    ASSERT_TRUE(assessment);
    ASSERT_FALSE(assessment->targetMajor) << "the engine chose a target for this Mac";
    const QString none = assessment->targetName;
    ASSERT_FALSE(none.isEmpty());

    struct Screen
    {
        AppSection section;
        std::optional<PreparationArea> area;
    };
    QList<Screen> screens;
    for (AppSection section : allAppSections()) {
        if (section != AppSection::Preparation)
            screens.append({section, std::nullopt});
    }
    for (PreparationArea area : {PreparationArea::Backup, PreparationArea::Storage, PreparationArea::Recovery,
                                 PreparationArea::Apps, PreparationArea::Installation})
        screens.append({AppSection::Preparation, area});
    for (const Screen &screen : screens) {
        program.show(screen.section, screen.area);
        EXPECT_EQ(namingARelease(shownWords(), none), "")
            << rawValue(screen.section).toStdString() << " " << (screen.area ? int(*screen.area) : -1);
    }

    // The preparation pane's plan line.
    program.show(AppSection::Preparation, PreparationArea::Installation);
    auto *plan = program.window()->findChild<QLabel *>(QStringLiteral("planner-readiness"));
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->text(), none);

    // The kit the Installer USB page adds after writing a USB.
    program.show(AppSection::InstallerUSB);
    auto *usb = program.window()->findChild<InstallerUSBScreen *>();
    ASSERT_NE(usb, nullptr);
    ASSERT_TRUE(usb->config().kitRequest);
    const std::optional<PendingKitCopy> copy =
        usb->config().kitRequest(program.volume.selection, RecoveryUSBSummary{}, false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->planFor, none);
}

} // namespace
} // namespace corbelan::testing
