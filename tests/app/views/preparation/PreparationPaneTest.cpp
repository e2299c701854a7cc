#include "views/preparation/PreparationPane.h"

#include "PaneTesting.h"
#include "app/AppTesting.h"
#include "app/LayoutChecks.h"
#include "app/design/DesignTesting.h"
#include "app/models/ModelTesting.h"
#include "app/views/ViewTesting.h"

#include "design/Callout.h"
#include "design/FixedDesktopAppearance.h"
#include "design/NativeButton.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "shell/SectionScreens.h"
#include "views/common/ScreenBinding.h"
#include "views/preparation/PaneActions.h"

#include "TestPaths.h"
#include "design/ThemedLabel.h"

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan {
namespace {

using testing::paneInputs;

// The models behind the pane, as plain values, and what the pane asked of them.
struct FakePaneModel
{
    std::optional<PreparationInputs> inputs = paneInputs(QStringLiteral("experimental"), true);
    std::optional<QString> plannerError;
    PreparationArea area = PreparationArea::Backup;
    int refreshes = 0;
    int preparationRefreshes = 0;
    int appleInstallerLoads = 0;
    // The pane's binding; a change of these values asks it for a redraw, as a model's family
    // signal would.
    ScreenBinding *binding = nullptr;

    PreparationPaneModel model()
    {
        PreparationPaneModel pane;
        pane.inputs = [this] { return inputs; };
        pane.plannerError = [this] { return plannerError; };
        pane.area = [this] { return area; };
        pane.setArea = [this](PreparationArea next) { select(next); };
        pane.refreshPreparation = [this](bool force) {
            EXPECT_FALSE(force);
            ++preparationRefreshes;
        };
        pane.ensureAppleInstallers = [this] { ++appleInstallerLoads; };
        pane.refresh = [this] { ++refreshes; };
        // Every control has something to call, as in the program.
        PaneActions &actions = pane.actions;
        actions.openInstalledPatcher = [] {};
        actions.openSavedInstaller = [] {};
        actions.startDownload = [](const PatcherDownloadOffer &) {};
        actions.verifyRecoveryUSB = [](const std::optional<PatcherDownloadOffer> &) {};
        actions.prepareAppleInstallerUSB = [](const LocalInstaller &) {};
        actions.revealSavedPackage = [] {};
        actions.checkForNewerRelease = [](const PatcherDownloadOffer &) {};
        actions.openSoftwareUpdate = [] {};
        actions.openKitFolder = [](const QString &) {};
        actions.openLink = [](const QString &) {};
        actions.setHandoffReviewed = [this](const std::optional<QString> &key) { inputs->handoffReviewedFor = key; };
        actions.setOfflineReviewed = [this](const std::optional<QString> &key) { inputs->offlineReviewedFor = key; };
        actions.setInstallationReviewed = [this](const std::optional<QString> &key) {
            inputs->installationReviewedFor = key;
        };
        actions.showEvidence = [] {};
        pane.follow = [this](ScreenBinding &screen) { binding = &screen; };
        return pane;
    }
    void changed() const
    {
        if (binding)
            binding->schedule();
    }
    void select(PreparationArea next)
    {
        area = next;
        changed();
    }
};

// Counts the compact bars the pane asks for and gives them a name to find.
PreparationPaneParts countingBar(int &bars)
{
    PreparationPaneParts parts = PreparationPane::standardParts();
    parts.compactBar = [&bars](const PreparationInputs &, PreparationViewState &, const PaneActions &,
                               QWidget *parent) {
        ++bars;
        auto *bar = new QWidget(parent);
        bar->setObjectName(QStringLiteral("compact-bar"));
        return bar;
    };
    return parts;
}

TEST(PreparationPane, SixHundredFiftyIsNotCompactAndSixFortyNineIs)
{
    FakePaneModel fake;
    fake.area = PreparationArea::Installation;
    int bars = 0;
    PreparationPane pane(fake.model(), countingBar(bars));
    pane.resize(800, 650);
    pane.show();
    testing::deliver();
    EXPECT_FALSE(pane.isCompact());
    EXPECT_EQ(pane.findChild<QWidget *>(QStringLiteral("compact-bar")), nullptr);

    pane.resize(800, 649);
    testing::deliver();
    EXPECT_TRUE(pane.isCompact());
    EXPECT_NE(pane.findChild<QWidget *>(QStringLiteral("compact-bar")), nullptr);
    // The hand-off knows it: its eyebrow reads as the compact layout's.
    auto *eyebrow = pane.findChild<QLabel *>(QStringLiteral("installation-handoff-eyebrow"));
    ASSERT_NE(eyebrow, nullptr);
    EXPECT_EQ(eyebrow->text(), QStringLiteral("Prepare your installer"));

    // Another area at the same height: still compact, but no bar.
    fake.select(PreparationArea::Recovery);
    testing::deliver();
    EXPECT_TRUE(pane.isCompact());
    EXPECT_EQ(pane.findChild<QWidget *>(QStringLiteral("compact-bar")), nullptr);
}

TEST(PreparationPane, WithoutAPlannerItOffersTryAgainAndNoBar)
{
    FakePaneModel fake;
    fake.inputs.reset();
    fake.area = PreparationArea::Installation;
    int bars = 0;
    PreparationPane pane(fake.model(), countingBar(bars));
    pane.resize(800, 500);
    pane.show();
    testing::deliver();
    EXPECT_EQ(bars, 0);
    EXPECT_EQ(pane.findChild<QWidget *>(QStringLiteral("preparation-workspace")), nullptr);
    auto *title = pane.findChild<QLabel *>(QStringLiteral("planner-error"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Preparation is unavailable"));
    auto *callout = qobject_cast<Callout *>(title->parentWidget());
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->messageLabel()->text(), QStringLiteral("Preparation could not be loaded for this scenario."));
    auto *retry = pane.findChild<NativeButton *>(QStringLiteral("planner-reload"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->title(), QStringLiteral("Try Again"));
    retry->activate();
    EXPECT_EQ(fake.refreshes, 1);

    fake.plannerError = QStringLiteral("The engine could not plan this Mac.");
    pane.rebuild();
    EXPECT_EQ(qobject_cast<Callout *>(pane.findChild<QLabel *>(QStringLiteral("planner-error"))->parentWidget())
                  ->messageLabel()
                  ->text(),
              QStringLiteral("The engine could not plan this Mac."));
}

TEST(PreparationPane, EachRefreshTriggerFiresOnce)
{
    FakePaneModel fake;
    PreparationPane pane(fake.model());
    pane.resize(800, 800);
    EXPECT_EQ(fake.preparationRefreshes, 0);
    pane.show();
    testing::deliver();
    EXPECT_EQ(fake.preparationRefreshes, 1);
    EXPECT_EQ(fake.appleInstallerLoads, 0);

    fake.select(PreparationArea::Installation);
    testing::deliver();
    EXPECT_EQ(fake.appleInstallerLoads, 1);
    // Redraws while the area stays call nothing; another area calls nothing either.
    fake.changed();
    pane.rebuild();
    fake.select(PreparationArea::Recovery);
    testing::deliver();
    EXPECT_EQ(fake.appleInstallerLoads, 1);

    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(fake.preparationRefreshes, 2);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(fake.preparationRefreshes, 2);
    // Only while the pane is shown.
    pane.hide();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(fake.preparationRefreshes, 2);
}

TEST(PreparationPane, AppearingOnTheInstallationAreaLoadsTheAppleInstallers)
{
    FakePaneModel fake;
    fake.area = PreparationArea::Installation;
    PreparationPane pane(fake.model());
    pane.show();
    testing::deliver();
    EXPECT_EQ(fake.preparationRefreshes, 1);
    EXPECT_EQ(fake.appleInstallerLoads, 1);
}

// Without a chosen release the engine's own words stand alone: never "macOS No target".
TEST(PreparationPane, TheTargetLineHasNoMacOSPrefixWithoutATarget)
{
    FakePaneModel fake;
    fake.inputs->assessment.targetMajor.reset();
    fake.inputs->assessment.targetName = QStringLiteral("No target");
    PreparationPane pane(fake.model());
    pane.resize(900, 900);
    pane.show();
    testing::deliver();
    QStringList texts;
    for (const QLabel *label : pane.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("No target")));
    EXPECT_FALSE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("macOS No target")));
}

TEST(PreparationPane, TheRailAndPreviousNextSelectAreas)
{
    FakePaneModel fake;
    fake.inputs->recoveryUSB = testing::scanOf({testing::openCoreUnknownDrive()});
    fake.inputs->handoffReviewedFor = PreparationState(*fake.inputs).reviewKey();
    PreparationPane pane(fake.model());
    pane.resize(900, 900);
    pane.show();
    testing::deliver();
    auto *previous = pane.findChild<NativeButton *>(QStringLiteral("prep-previous"));
    ASSERT_NE(previous, nullptr);
    EXPECT_FALSE(previous->isEnabled());
    pane.findChild<AreaRailItem *>(QStringLiteral("prep-area-installation"))->activate();
    testing::deliver();
    EXPECT_EQ(fake.area, PreparationArea::Installation);
    EXPECT_EQ(pane.findChild<AreaRailItem *>(QStringLiteral("prep-area-installation"))->accessibleName(),
              QStringLiteral("Installation, Files found, selected"));
    EXPECT_EQ(pane.findChild<QLabel *>(QStringLiteral("preparation-area-status"))->text(),
              QStringLiteral("Installation · Files found"));
    EXPECT_FALSE(pane.findChild<NativeButton *>(QStringLiteral("prep-next"))->isEnabled());
    pane.findChild<NativeButton *>(QStringLiteral("prep-previous"))->activate();
    testing::deliver();
    EXPECT_EQ(fake.area, PreparationArea::Apps);
}

TEST(PreparationPane, TheInstallGuideOpensAsAWindowModalSheetAndClosingClearsTheFlag)
{
    FakePaneModel fake;
    fake.area = PreparationArea::Installation;
    PreparationPane pane(fake.model());
    pane.resize(900, 900);
    pane.show();
    testing::deliver();
    pane.findChild<InteractiveControl *>(QStringLiteral("installation-preview-guide"))->activate();
    testing::deliver();
    EXPECT_TRUE(pane.view().showingInstallGuide);
    auto *sheet = pane.findChild<QDialog *>(QStringLiteral("installation-guide-sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->reject();
    testing::deliver();
    EXPECT_FALSE(pane.view().showingInstallGuide);
}

TEST(PreparationPane, ThePreparationSectionShowsThePane)
{
    testing::PageHarness page(testing::patchedAssessment(), testing::planWith({}));
    const std::unique_ptr<QWidget> screen(
        makeSectionScreen(AppSection::Preparation, page.model(), *page.app.preferences, nullptr));
    EXPECT_NE(qobject_cast<PreparationPane *>(screen.get()), nullptr);
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("section-title")), nullptr);
}

} // namespace
} // namespace corbelan

namespace corbelan {
namespace {

struct ShotFixture
{
    const char *name;
    std::function<PreparationInputs()> inputs;
    const char *expand = "";
};

PreparationInputs officialMac()
{
    return paneInputs(QStringLiteral("official"), false);
}

PreparationInputs patcherWithPackage()
{
    PreparationInputs in = paneInputs(QStringLiteral("experimental"), true);
    in.hasSavedPackage = true;
    in.recoveryUSB = testing::scanOf({testing::openCoreUnknownDrive()});
    return in;
}

PreparationInputs patcherWithoutPackage()
{
    return paneInputs(QStringLiteral("experimental"), true);
}

PreparationInputs blocked()
{
    PreparationInputs in = paneInputs(QStringLiteral("blocked"), false);
    in.verdictLabel = QStringLiteral("Not possible on this Mac");
    return in;
}

PreparationInputs handEntered()
{
    PreparationInputs in = paneInputs(QStringLiteral("experimental"), true);
    in.manual = true;
    in.patcher = testing::patchedMac();
    return in;
}

PreparationInputs alreadyOnTarget()
{
    PreparationInputs in = paneInputs(QStringLiteral("experimental"), true);
    in.assessment.currentOs = 15;
    in.patcher = testing::patchedMac();
    in.osVersion = QStringLiteral("15.6");
    in.osBuild = QStringLiteral("24G84");
    return in;
}

// TESSARY_SCREENSHOTS=1 build/tests/app_tests --gtest_filter='PreparationPaneScreenshots.*'
TEST(PreparationPaneScreenshots, SixScenariosOnTheInstallationArea)
{
    if (qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
        GTEST_SKIP() << "set TESSARY_SCREENSHOTS to write the screenshots";
    const testing::LocaleScope locale(testing::americanEnglish());
    // Reduced motion, so opened disclosures are drawn turned.
    Appearance::shared().setDesktop(std::make_unique<FixedDesktopAppearance>(std::nullopt, true));
    const QList<ShotFixture> fixtures{
        {"official-mac", officialMac},
        {"patcher-with-package", patcherWithPackage, "installation-next-opencore"},
        {"patcher-without-package", patcherWithoutPackage, "installation-offline-details"},
        {"blocked", blocked},
        {"hand-entered", handEntered},
        {"already-on-target", alreadyOnTarget, "postinstall-technical"},
    };
    const QString folder = (TestPaths::binaryDir() + QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        testing::AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        for (const ShotFixture &fixture : fixtures) {
            FakePaneModel fake;
            fake.inputs = fixture.inputs();
            fake.area = PreparationArea::Installation;
            auto *pane = new PreparationPane(fake.model());
            testing::CanvasHost host(pane);
            host.resize(900, 1000);
            host.show();
            testing::deliver();
            if (*fixture.expand) {
                pane->findChild<InteractiveControl *>(QString::fromUtf8(fixture.expand))->activate();
                testing::deliver();
            }
            auto *scroll = pane->findChild<QScrollArea *>(QStringLiteral("preparation"));
            const int needed = scroll->widget()->heightForWidth(scroll->viewport()->width());
            host.resize(900, std::max(700, needed + 2));
            testing::deliver();
            ASSERT_TRUE(
                testing::rendered(host).save(folder + QStringLiteral("/prep-pane-") + QString::fromUtf8(fixture.name)
                                             + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
        }
    }
    Appearance::shared().setDesktop(std::make_unique<FixedDesktopAppearance>());
}

} // namespace
} // namespace corbelan

namespace corbelan::testing {
namespace {

// The program's main window with the Preparation section chosen shows the pane with its plan;
// with TESSARY_SCREENSHOTS set the window is written to build/screenshots/prep-pane-main-window-*.png.
TEST(PreparationPaneInTheProgram, ThePreparationSectionShowsThePaneInTheMainWindow)
{
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        LaunchedApp app;
        app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark : Preferences::Appearance::Light);
        app.setup.runJobs();
        ASSERT_NE(app.model().planner(), nullptr);
        app.delegate.mainWindow()->showWindow();
        app.model().setSection(AppSection::Preparation);
        QWidget *window = app.delegate.mainWindow()->window();
        window->resize(1000, 760);
        layOut(*window);
        auto *pane = window->findChild<PreparationPane *>();
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isVisible());
        EXPECT_NE(pane->findChild<QWidget *>(QStringLiteral("preparation-workspace")), nullptr);
        EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("section-title")), nullptr);
        const QImage image = rendered(*window);
        EXPECT_EQ(image.size(), QSize(1000, 760));
        if (qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
            continue;
        const QString folder = (TestPaths::binaryDir() + QStringLiteral("/screenshots"));
        QDir().mkpath(folder);
        ASSERT_TRUE(image.save(folder + QStringLiteral("/prep-pane-main-window-")
                               + (dark ? QStringLiteral("dark.png") : QStringLiteral("light.png"))));
    }
}

} // namespace
} // namespace corbelan::testing
