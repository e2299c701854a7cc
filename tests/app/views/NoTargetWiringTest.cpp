#include "app/LayoutChecks.h"
#include "app/models/ModelTesting.h"
#include "app/views/ShownProgram.h"
#include "app/views/ToolsVolumeDrive.h"

#include "kit/CopyfileKitCopier.h"
#include "kit/OfflineKit.h"
#include "kit/RecoveryKitNaming.h"
#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/common/Formats.h"
#include "views/preparation/InstallationScene.h"
#include "views/preparation/InstallationWorkspace.h"
#include "views/usb/InstallerUSBScreen.h"
#include "views/usb/InstallerUSBText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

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
struct ProgramWithoutATarget : ShownProgram
{
    kittest::ToolsVolume volume = kittest::ToolsVolume::make(files.path());

    ProgramWithoutATarget()
        : ShownProgram(macWithoutATarget())
    {
        connectToolsVolume(*this, volume);
        preflight().verifyRecoveryUSB(std::nullopt);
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

// The texts that name the target outside the screens walked above: the kit's folder and its
// START HERE headline, the installer-USB flow's titles and rows, and the installation steps.
TEST(NoTargetWiring, KitAndInstallerTextsUseTheEnginesWords)
{
    ProgramWithoutATarget program;
    const CompatibilityAssessment assessment = *program.model().assessment();
    const QString none = assessment.targetName;
    QStringList words;

    const std::optional<OfflineKit::Context> context = program.model().recoveryKitContext(std::nullopt, std::nullopt);
    ASSERT_TRUE(context);
    QTemporaryDir parent;
    const QString kit = OfflineKit::write(
                            *context, parent.path(), QDateTime::currentDateTime(), CopyfileKitCopier(),
                            [] { return true; }, [](const KitWriteProgress &) { return true; })
                            .folder;
    const QString folder = QFileInfo(kit).fileName();
    EXPECT_TRUE(folder.contains(QStringLiteral(" – ") + none + QStringLiteral(" – "))) << folder.toStdString();
    QFile guide(QDir(kit).filePath(RecoveryKitNaming::guide));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(guide.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>") + none + QStringLiteral("</h1>")));
    words << folder << page;

    InstallerUSBGuide flow;
    flow.config = installerUSBConfig(program.model(), modelHooks(program.model(), program.preflight()));
    for (const InstallerUSBGuide::Stage stage :
         {InstallerUSBGuide::Stage::Choose, InstallerUSBGuide::Stage::Creating}) {
        flow.stage = stage;
        words << flow.title() << flow.subtitle([](qint64 bytes) { return Formats::bytes(bytes); }).value_or(QString());
    }
    words << InstallerUSBText::installerRow(flow.config, true).title;

    PreparationInputs in;
    in.assessment = assessment;
    const InstallationScene scene{PreparationState(in), {}};
    for (const InstallationWorkspace::StepCard &step : InstallationWorkspace::stepCards(scene))
        words << step.title;
    words << InstallationWorkspace::stepsHeading(scene).first;

    EXPECT_EQ(namingARelease(words, none), "");
}

} // namespace
} // namespace corbelan::testing
