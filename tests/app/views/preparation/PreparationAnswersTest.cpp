// Where no file manager can be asked, every control that shows a recovery kit says so beside
// itself, in the area the person is looking at.

#include "PreparationScenarios.h"

#include "design/AccentActionButton.h"
#include "design/LinkButton.h"
#include "design/Theme.h"
#include "models/PreflightModel.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

struct AnswerCase
{
    const char *name;
    Scenario scenario;
    PreparationArea area;
    // The controls that show the kit there.
    QStringList controls;
};

void PrintTo(const AnswerCase &c, std::ostream *out)
{
    *out << c.name;
}

Scenario withKit(Scenario scenario, Kit kit, bool drive = false)
{
    scenario.kit = kit;
    scenario.drive = drive;
    return scenario;
}

class PreparationAnswers : public ::testing::TestWithParam<AnswerCase>
{
};

// The visible label of the pane that says no file manager could be opened; null when none does.
QLabel *noFileManagerLine(QWidget &pane)
{
    const QString start = QStringLiteral("No file manager could be opened on this system.");
    for (QLabel *label : pane.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&pane) && label->text().startsWith(start))
            return label;
    }
    return nullptr;
}

TEST_P(PreparationAnswers, EachKitControlAnswersBesideItself)
{
    const AnswerCase &c = GetParam();
    ScenarioProgram program(c.scenario);
    WiredPreparation &wired = program.wired;
    wired.showArea(c.area);
    if (c.area == PreparationArea::Installation)
        program.press("installation-preparation-details");
    wired.fileManagerAnswers = false;
    for (const QString &name : c.controls) {
        SCOPED_TRACE(name.toStdString());
        auto *control = wired.shown<InteractiveControl>(name);
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(noFileManagerLine(*wired.pane), nullptr) << "nothing is said before the press";
        control->activate();
        wired.settle();
        layOut(*wired.app.delegate.mainWindow()->window());
        QLabel *answer = noFileManagerLine(*wired.pane);
        ASSERT_NE(answer, nullptr) << "the press said nothing the person can see";
        ASSERT_FALSE(wired.asked.isEmpty());
        EXPECT_TRUE(answer->text().contains(wired.asked.last())) << "the line names the kit's place";
        // The control may have been drawn again: its place is where the one of its name is now.
        control = wired.shown<InteractiveControl>(name);
        ASSERT_NE(control, nullptr);
        const QRect button(control->mapTo(wired.pane, QPoint(0, 0)), control->size());
        const QRect line(answer->mapTo(wired.pane, QPoint(0, 0)), answer->size());
        EXPECT_GE(line.top(), button.top()) << "the answer is under its control";
        EXPECT_LE(line.top() - button.bottom(), 2 * Theme::Space::l) << "the answer is beside its control";
        // Showing the kit again once a file manager answers takes the line away.
        wired.fileManagerAnswers = true;
        control->activate();
        wired.settle();
        EXPECT_EQ(noFileManagerLine(*wired.pane), nullptr);
        wired.fileManagerAnswers = false;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOpenRecoveryKit, PreparationAnswers,
                         ::testing::Values(
                             // The remembered kit, checked again and shown.
                             AnswerCase{"remembered_kit",
                                        withKit(scenarioOf(Mac::OpenCore), Kit::Saved),
                                        PreparationArea::Recovery,
                                        {QStringLiteral("open-local-recovery-kit")}},
                             // The kit the program copied onto the USB: in step 4.
                             AnswerCase{"usb_copy_in_step_4",
                                        withKit(scenarioOf(Mac::OpenCore), Kit::None, true),
                                        PreparationArea::Installation,
                                        {QStringLiteral("reveal-kit")}},
                             // The post-install checks of a Mac already on its target offer the kit a job left.
                             AnswerCase{"post_install",
                                        withKit(scenarioOf(Mac::OpenCoreOnTarget), Kit::Saved),
                                        PreparationArea::Installation,
                                        {QStringLiteral("postinstall-offline-kit")}},
                             // The USB panel's own button for the kit it just copied.
                             AnswerCase{"usb_panel",
                                        withKit(scenarioOf(Mac::OpenCore), Kit::None, true),
                                        PreparationArea::Recovery,
                                        {QStringLiteral("kit-open-finder")}}),
                         [](const ::testing::TestParamInfo<AnswerCase> &row) { return std::string(row.param.name); });

// What "Open Recovery Kit" answered about one copy is not said under the button of the next, even
// a copy into the same folder.
TEST(PreparationAnswersOfANewCopy, TheAnswerAboutTheLastCopyGoes)
{
    ScenarioProgram program(withKit(scenarioOf(Mac::OpenCore), Kit::None, true));
    WiredPreparation &wired = program.wired;
    wired.showArea(PreparationArea::Installation);
    program.press("installation-preparation-details");
    wired.fileManagerAnswers = false;
    ASSERT_TRUE(program.press("reveal-kit"));
    ASSERT_NE(noFileManagerLine(*wired.pane), nullptr) << "the press said nothing the person can see";

    program.copyKitToDrive();
    ASSERT_NE(wired.shown<InteractiveControl>(QStringLiteral("reveal-kit")), nullptr);
    EXPECT_EQ(noFileManagerLine(*wired.pane), nullptr) << "the new copy's button says what the last one's answered";
}

} // namespace
} // namespace corbelan::testing
