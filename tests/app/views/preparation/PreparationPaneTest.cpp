/*
 * Drives the preparation pane over a launched program's models and checks what it shows and which
 * work it asks for. A typical test adjusts the program's services, builds the pane, shows it at a
 * chosen size, then changes the area, activates a control or moves the clock. It settles the
 * program before looking, and finds widgets by object name. Counts live in shared pointers, so the
 * service lambdas and the test body see the same numbers. The closing tests reach the pane through
 * the section screens and the main window instead, the latter in both appearances.
 */
#include "views/preparation/PreparationPane.h"

#include "PaneTesting.h"
#include "PreparationWindow.h"
#include "app/AppTesting.h"
#include "app/LayoutChecks.h"
#include "app/design/DesignTesting.h"
#include "app/models/ModelTesting.h"
#include "app/views/ProgramTesting.h"
#include "app/views/ViewTesting.h"

#include "compat/engine/CompatibilityError.h"
#include "design/Callout.h"
#include "design/NativeButton.h"
#include "models/NavigationState.h"
#include "models/PlannerModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "shell/PreparationComposition.h"
#include "shell/SectionScreens.h"
#include "views/common/ScreenBinding.h"
#include "views/preparation/AreaRail.h"
#include "views/preparation/CompactActionBar.h"

#include "design/ThemedLabel.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan {
namespace {

// The pane as the shell builds it, on its own over the launched program's models; the program's
// clock is the test's, so readings a minute apart can be told from reused ones.
struct Pane
{
    // The pane is built with the program on `area`.
    explicit Pane(std::function<void(PreflightServices &)> adjust = {},
                  std::function<void(AppModelServices &)> adjustApp = {},
                  PreparationArea area = PreparationArea::Backup)
        : program(std::move(adjust), std::move(adjustApp))
        , pane(build(program, area))
    {
        // Runs once both members exist, so a count a test takes after construction already
        // includes what launching and building caused.
        program.settle();
    }

    // Static because the initializer list calls it before `pane` exists; it may touch only the
    // program it is handed.
    static PreparationPane *build(testing::ProgramUnderTest &program, PreparationArea area)
    {
        // The area has to be set before the pane is built. Setting it afterwards would be a change
        // of area, which is a refresh trigger of its own and would blur what appearing on that
        // area does.
        program.model().navigation().setPreparationArea(area);
        return preparationPane(program.model());
    }

    void show(QSize size)
    {
        // Sized before it is shown, so the first visible layout already has the height that
        // decides between compact and regular.
        pane->resize(size);
        pane->show();
        program.settle();
    }

    // The order of these two members matters: the program is constructed first because the pane is
    // built over its models, and destroyed last so that the models outlive the pane.
    testing::ProgramUnderTest program;
    std::unique_ptr<PreparationPane> pane;
};

// Counts the preparation readings of this Mac and the loads of Apple's installer list the pane
// asks for. Apple's tool is missing here, so a load asks whether it exists and stops.
struct Counters
{
    // Declared before `readings`, whose initializer copies this pointer. Changing the pointed-to
    // time moves the clock for the readings and for the program's models together.
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
    std::shared_ptr<testing::FixturePreparation> readings =
        std::make_shared<testing::FixturePreparation>([now = now] { return *now; });
    std::shared_ptr<int> appleLoads = std::make_shared<int>(0);

    [[nodiscard]] std::function<void(PreflightServices &)> preflight() const
    {
        // Captures the counter's pointer rather than `this`. Since the answer is false, a load
        // gets no further than this question, so one load adds exactly one.
        return [loads = appleLoads](PreflightServices &services) {
            services.appleToolAvailable = [loads] {
                ++*loads;
                return false;
            };
        };
    }
    [[nodiscard]] std::function<void(AppModelServices &)> app() const
    {
        // The test keeps its own hold on the readings it hands to the program, which is how it can
        // ask for `scans()` later.
        return [now = now, readings = readings](AppModelServices &services) {
            services.preparation = readings;
            services.now = [now] { return *now; };
        };
    }
    // Past the minute in which a reading is reused.
    void later() const { *now = now->addSecs(120); }
};

// Pins the boundary: a height of 650 is regular and 649 is compact. The compact action bar needs
// more than compactness, as it must also vanish when the area is no longer Installation.
TEST(PreparationPane, SixHundredFiftyIsNotCompactAndSixFortyNineIs)
{
    Pane p;
    p.program.model().setTarget(15);
    p.program.model().navigation().setPreparationArea(PreparationArea::Installation);
    p.show({800, 650});
    EXPECT_FALSE(p.pane->isCompact());
    EXPECT_EQ(p.pane->findChild<CompactInstallationAction *>(), nullptr);

    // One pixel less on the same live pane, so the switch has to happen on a resize and not only
    // when the pane is built.
    p.pane->resize(800, 649);
    p.program.settle();
    EXPECT_TRUE(p.pane->isCompact());
    EXPECT_NE(p.pane->findChild<CompactInstallationAction *>(), nullptr);
    // The hand-off knows it: its eyebrow reads as the compact layout's.
    auto *eyebrow = p.pane->findChild<QLabel *>(QStringLiteral("installation-handoff-eyebrow"));
    ASSERT_NE(eyebrow, nullptr);
    EXPECT_EQ(eyebrow->text(), QStringLiteral("Prepare your installer"));

    // Another area at the same height: still compact, but no bar.
    p.program.model().navigation().setPreparationArea(PreparationArea::Recovery);
    p.program.settle();
    EXPECT_TRUE(p.pane->isCompact());
    EXPECT_EQ(p.pane->findChild<CompactInstallationAction *>(), nullptr);
}

TEST(PreparationPane, WithoutAPlannerItOffersTryAgainAndNoBar)
{
    // The engine fails on every load, so no planner ever comes to exist; the counter shows whether
    // another attempt was made.
    const auto loads = std::make_shared<int>(0);
    Pane p({}, [loads](AppModelServices &services) {
        services.makeEngine = [loads]() -> std::unique_ptr<CompatibilityService> {
            ++*loads;
            throw CompatibilityError::unavailable();
        };
    });
    p.program.model().navigation().setPreparationArea(PreparationArea::Installation);
    // A height of 500 is well under the compact limit and the area is Installation, so the missing
    // bar can only come from the missing planner.
    p.show({800, 500});
    ASSERT_EQ(p.program.model().planner(), nullptr);
    EXPECT_EQ(p.pane->findChild<CompactInstallationAction *>(), nullptr);
    EXPECT_EQ(p.pane->findChild<QWidget *>(QStringLiteral("preparation-workspace")), nullptr);
    auto *title = p.pane->findChild<QLabel *>(QStringLiteral("planner-error"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Preparation is unavailable"));
    auto *callout = qobject_cast<Callout *>(title->parentWidget());
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->messageLabel()->text(), p.program.model().plannerError().value_or(QStringLiteral(
                                                   "Preparation could not be loaded for this scenario.")));
    auto *retry = p.pane->findChild<NativeButton *>(QStringLiteral("planner-reload"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->title(), QStringLiteral("Try Again"));
    // Compared with a count taken just before the press, because launching has already tried to
    // load the engine.
    const int before = *loads;
    retry->activate();
    p.program.settle();
    EXPECT_GT(*loads, before) << "Try Again assesses the Mac again";
}

// The engine loads on the second try, and this Mac then cannot be planned: no plan came or went,
// so only the assessment's state tells the pane why preparation is still unavailable.
TEST(PreparationPane, APlanThatCannotBeMadeAfterTryAgainSaysWhy)
{
    const auto loads = std::make_shared<int>(0);
    Pane p({}, [loads](AppModelServices &services) {
        auto hardware = std::make_shared<testing::FixtureHardware>();
        hardware->setProfile(testing::macProfile("Unplannable1,1", "12.7"));
        services.hardware = hardware;
        services.makeEngine = [loads]() -> std::unique_ptr<CompatibilityService> {
            // Only the first load throws. The second returns a real engine, which moves the
            // failure from loading the engine to planning this Mac.
            if (++*loads == 1)
                throw CompatibilityError::unavailable();
            return std::make_unique<CompatibilityService>(testing::engineFolder("planner"));
        };
    });
    p.show({800, 500});
    // No planner error is set yet, so the text read into `before` is the pane's general wording.
    // The retry must replace it with the error's own words.
    ASSERT_FALSE(p.program.model().plannerError().has_value());
    // Looks the title up on every call instead of keeping a pointer, since the pane may have drawn
    // a new callout after the retry. Without a title it gives an empty string.
    const auto message = [&p] {
        auto *title = p.pane->findChild<QLabel *>(QStringLiteral("planner-error"));
        return title ? qobject_cast<Callout *>(title->parentWidget())->messageLabel()->text() : QString();
    };
    const QString before = message();

    p.pane->findChild<NativeButton *>(QStringLiteral("planner-reload"))->activate();
    p.program.settle();
    // One load at launch and one for Try Again; a third would mean the retry ran twice.
    ASSERT_EQ(*loads, 2);
    ASSERT_EQ(p.program.model().planner(), nullptr);
    ASSERT_TRUE(p.program.model().plannerError().has_value());
    EXPECT_NE(message(), before);
    EXPECT_EQ(message(), *p.program.model().plannerError());
}

TEST(PreparationPane, EachRefreshTriggerFiresOnce)
{
    const Counters counters;
    Pane p(counters.preflight(), counters.app());
    p.pane->resize(800, 800);
    // Taken before the pane is shown, so the single extra reading below belongs to its appearing.
    // The Backup area is chosen here, which is why no installer load accompanies it.
    const int readings = counters.readings->scans();
    p.pane->show();
    p.program.settle();
    EXPECT_EQ(counters.readings->scans(), readings + 1);
    EXPECT_EQ(*counters.appleLoads, 0);

    // Entering the Installation area is what asks for Apple's list, once; the rebuild and the move
    // to Recovery that follow must leave the count at 1.
    p.program.model().navigation().setPreparationArea(PreparationArea::Installation);
    p.program.settle();
    EXPECT_EQ(*counters.appleLoads, 1);
    // Redraws while the area stays call nothing; another area calls nothing either.
    p.pane->rebuild();
    p.program.model().navigation().setPreparationArea(PreparationArea::Recovery);
    p.program.settle();
    EXPECT_EQ(*counters.appleLoads, 1);

    // Without the two-minute step the activation could be served from the reading made on
    // appearing, and the count would not show whether the trigger fired.
    counters.later();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    p.program.settle();
    EXPECT_EQ(counters.readings->scans(), readings + 2);
    counters.later();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    p.program.settle();
    EXPECT_EQ(counters.readings->scans(), readings + 2);
    // Only while the pane is shown.
    p.pane->hide();
    // The clock already moved on before the deactivation and nothing was read since, so a pane
    // that still listened while hidden would raise the count here.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    p.program.settle();
    EXPECT_EQ(counters.readings->scans(), readings + 2);
}

// Covers the pane that is already on Installation when it appears: no change of area happens, yet
// both the reading and the installer load must come, once each.
TEST(PreparationPane, AppearingOnTheInstallationAreaLoadsTheAppleInstallers)
{
    const Counters counters;
    Pane p(counters.preflight(), counters.app(), PreparationArea::Installation);
    const int readings = counters.readings->scans();
    p.show({800, 800});
    EXPECT_EQ(counters.readings->scans(), readings + 1);
    EXPECT_EQ(*counters.appleLoads, 1);
}

// Without a chosen release the engine's own words stand alone: never "macOS" before them.
TEST(PreparationPane, TheTargetLineHasNoMacOSPrefixWithoutATarget)
{
    Pane p({}, [](AppModelServices &services) {
        services.makeEngine = [] { return std::make_unique<CompatibilityService>(testing::engineFolder("planner")); };
        auto hardware = std::make_shared<testing::FixtureHardware>();
        hardware->setProfile(testing::macProfile("NoTarget1,1", "12.7"));
        services.hardware = hardware;
    });
    p.show({900, 900});
    ASSERT_NE(p.program.model().planner(), nullptr);
    const QString words = p.program.model().planner()->assessment().targetName;
    // Guards the premise: with a target major present the missing prefix would prove nothing.
    ASSERT_FALSE(p.program.model().planner()->assessment().targetMajor);
    auto *line = p.pane->findChild<QLabel *>(QStringLiteral("planner-readiness"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), words);
    // Searches every label, because the wrong prefix could turn up in a place other than the
    // readiness line.
    for (const QLabel *label : p.pane->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("macOS ") + words)) << label->text().toStdString();
}

TEST(PreparationPane, TheRailAndPreviousNextSelectAreas)
{
    Pane p;
    p.program.model().setTarget(15);
    p.show({900, 900});
    NavigationState &navigation = p.program.model().navigation();
    ASSERT_EQ(navigation.preparationArea(), PreparationArea::Backup);
    auto *previous = p.pane->findChild<NativeButton *>(QStringLiteral("prep-previous"));
    ASSERT_NE(previous, nullptr);
    // Backup is the first area, so there is nothing before it. Installation is the last, so Next
    // is disabled there and Previous leads to Apps.
    EXPECT_FALSE(previous->isEnabled());
    p.pane->findChild<AreaRailItem *>(QStringLiteral("prep-area-installation"))->activate();
    p.program.settle();
    EXPECT_EQ(navigation.preparationArea(), PreparationArea::Installation);
    EXPECT_TRUE(p.pane->findChild<AreaRailItem *>(QStringLiteral("prep-area-installation"))
                    ->accessibleName()
                    .endsWith(QStringLiteral(", selected")));
    EXPECT_TRUE(p.pane->findChild<QLabel *>(QStringLiteral("preparation-area-status"))
                    ->text()
                    .startsWith(QStringLiteral("Installation · ")));
    EXPECT_FALSE(p.pane->findChild<NativeButton *>(QStringLiteral("prep-next"))->isEnabled());
    // The button is found again rather than reused from `previous`, as the pane has changed area
    // since that pointer was taken.
    p.pane->findChild<NativeButton *>(QStringLiteral("prep-previous"))->activate();
    p.program.settle();
    EXPECT_EQ(navigation.preparationArea(), PreparationArea::Apps);
}

TEST(PreparationPane, TheInstallGuideOpensAsAWindowModalSheetAndClosingClearsTheFlag)
{
    Pane p;
    p.program.model().setTarget(15);
    p.program.model().navigation().setPreparationArea(PreparationArea::Installation);
    p.show({900, 900});
    p.pane->findChild<InteractiveControl *>(QStringLiteral("installation-preview-guide"))->activate();
    p.program.settle();
    EXPECT_TRUE(p.pane->view().showingInstallGuide);
    auto *sheet = p.pane->findChild<QDialog *>(QStringLiteral("installation-guide-sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // Rejecting is how a dialog is dismissed without an answer; the view's flag has to follow, or
    // the pane would still count the guide as open.
    sheet->reject();
    p.program.settle();
    EXPECT_FALSE(p.pane->view().showingInstallGuide);
}

TEST(PreparationPane, ThePreparationSectionShowsThePane)
{
    testing::PageHarness page(testing::patchedAssessment(), testing::planWith({}));
    const std::unique_ptr<QWidget> screen(
        makeSectionScreen(AppSection::Preparation, page.model(), *page.app.preferences, nullptr));
    // The cast is on the screen itself, not on a child: the section's screen is the pane, with no
    // titled wrapper around it.
    EXPECT_NE(qobject_cast<PreparationPane *>(screen.get()), nullptr);
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("section-title")), nullptr);
}

} // namespace
} // namespace corbelan

namespace corbelan::testing {
namespace {

// The program's main window with the Preparation section chosen shows the pane with its plan,
// in both appearances.
TEST(PreparationPaneInTheProgram, ThePreparationSectionShowsThePaneInTheMainWindow)
{
    for (const bool dark : {false, true}) {
        PreparationWindow shown(dark);
        // Checked first because the workspace looked for below is drawn only when there is a plan.
        ASSERT_NE(shown.app.model().planner(), nullptr);
        QWidget *window = shown.window();
        auto *pane = window->findChild<PreparationPane *>();
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isVisible());
        EXPECT_NE(pane->findChild<QWidget *>(QStringLiteral("preparation-workspace")), nullptr);
        EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("section-title")), nullptr);
        EXPECT_EQ(rendered(*window).size(), QSize(1000, 760));
    }
}

} // namespace
} // namespace corbelan::testing
