// Every place the program sends the person to in the installation area lands on its row in every
// layout of the area: the row, out of view before the jump, is brought into the window and carries
// the jump's highlight.

#include "PreparationScenarios.h"

#include "design/ScrollAnchors.h"
#include "views/preparation/InstallationWorkspace.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

struct JumpCase
{
    const char *name;
    Scenario scenario;
    // A Mac the catalog alone describes: no reported hardware, so the route stays unconfirmed.
    bool catalogOnly;
    const char *layout;
    const char *id;
    // The row the jump lands on, or a widget it sits in.
    const char *row;
};

void PrintTo(const JumpCase &c, std::ostream *out)
{
    *out << c.name;
}

Scenario withDrive(Scenario scenario)
{
    scenario.drive = true;
    return scenario;
}

class PreparationJumps : public ::testing::TestWithParam<JumpCase>
{
};

// Whether `widget` is `name` or sits in a widget of that name.
bool within(const QWidget *widget, const QString &name)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->objectName() == name)
            return true;
    }
    return false;
}

// The jump of another screen (the installer-USB sheet's "get the patcher") reaches the pane as the
// program sends it: a request on the navigation, taken by the pane's next drawing.
TEST_P(PreparationJumps, TheRowIsInTheWindowAndHighlighted)
{
    const JumpCase &c = GetParam();
    std::unique_ptr<ScenarioProgram> program;
    if (c.catalogOnly) {
        Scenario scenario = c.scenario;
        program = std::make_unique<ScenarioProgram>(scenario, "CatalogOnly1,1");
    } else {
        program = std::make_unique<ScenarioProgram>(c.scenario);
    }
    WiredPreparation &wired = program->wired;
    QWidget *window = wired.app.delegate.mainWindow()->window();
    // The installation area on screen with the row out of view, so a jump that does not scroll
    // leaves it there: the page at its end for a row near the top, at its top otherwise. A short
    // layout needs a smaller window for its row to leave the view.
    wired.showArea(PreparationArea::Installation);
    ASSERT_NE(wired.pane, nullptr);
    auto *scroll = wired.pane->findChild<QAbstractScrollArea *>(QStringLiteral("preparation"));
    ASSERT_NE(scroll, nullptr);
    bool outOfView = false;
    for (const QSize size : {QSize(1000, 700), QSize(1000, 560), QSize(600, 460)}) {
        window->resize(size);
        layOut(*window);
        wired.settle();
        QWidget *before = wired.shown(QString::fromLatin1(c.row));
        if (!before) {
            outOfView = true;
            break;
        }
        QScrollBar *bar = scroll->verticalScrollBar();
        const int top = before->mapTo(scroll->viewport(), QPoint(0, 0)).y() + bar->value();
        bar->setValue(top < scroll->viewport()->height() ? bar->maximum() : bar->minimum());
        ProgramUnderTest::turn();
        const int shownTop = before->mapTo(scroll->viewport(), QPoint(0, 0)).y();
        outOfView = shownTop < 0 || shownTop >= scroll->viewport()->height();
        if (outOfView)
            break;
    }
    // A layout shorter than the smallest window's page stays in view whatever the page does; the
    // jump is then seen by the page having served it.
    const bool alwaysInView = !outOfView;
    // The request reaches the pane on screen as a jump of another screen does: on the navigation,
    // taken by the pane's next drawing.
    wired.model().navigation().requestPreparationJump(QString::fromLatin1(c.id));
    wired.pane->rebuild();
    layOut(*window);
    wired.settle();

    ASSERT_NE(wired.pane, nullptr);
    EXPECT_EQ(wired.model().navigation().preparationArea(), PreparationArea::Installation);
    auto *workspace = wired.pane->findChild<InstallationWorkspace *>();
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(InstallationWorkspace::layoutName(workspace->currentLayout()).toStdString(), std::string(c.layout));

    const int request = wired.pane->view().jumpRequest;
    ASSERT_GT(request, 0);
    QList<QWidget *> highlighted;
    for (const ScrollJumpAnchor *anchor : wired.pane->findChildren<ScrollJumpAnchor *>()) {
        if (anchor->request() == request && anchor->target() && anchor->target()->isVisibleTo(wired.pane))
            highlighted << anchor->target();
    }
    ASSERT_EQ(highlighted.size(), 1) << "one row carries the jump's highlight";
    QWidget *row = highlighted.first();
    EXPECT_TRUE(within(row, QString::fromLatin1(c.row))) << "landed on " << row->objectName().toStdString();

    QWidget *viewport = scroll->viewport();
    const QRect shown(row->mapTo(viewport, QPoint(0, 0)), row->size());
    EXPECT_GE(shown.top(), 0) << "the row's top is above the window";
    EXPECT_LT(shown.top(), viewport->height()) << "the row's top is below the window";
    EXPECT_EQ(scroll->property("scrollJumpServed").toInt(), request) << "the page did not serve the jump";
    if (alwaysInView) {
        EXPECT_LE(shown.bottom(), viewport->height()) << "a row that never leaves the view shows whole";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryIdentifierInEveryLayout, PreparationJumps,
    ::testing::Values(
        JumpCase{"already_supported_patcher", scenarioOf(Mac::OnTarget), false, "installation-layout-already-supported",
                 "patcher", "installation-layout-already-supported"},
        JumpCase{"already_supported_usb_create", scenarioOf(Mac::OnTarget), false,
                 "installation-layout-already-supported", "usb-create", "installation-layout-already-supported"},
        JumpCase{"already_supported_installer", scenarioOf(Mac::OnTarget), false,
                 "installation-layout-already-supported", "installer", "installation-layout-already-supported"},
        JumpCase{"post_install_patcher", scenarioOf(Mac::OpenCoreOnTarget), false, "installation-layout-post-install",
                 "patcher", "postinstall"},
        JumpCase{"post_install_installer", scenarioOf(Mac::OpenCoreOnTarget), false, "installation-layout-post-install",
                 "installer", "installation-layout-post-install"},
        JumpCase{"post_install_usb_create", scenarioOf(Mac::OpenCoreOnTarget), false,
                 "installation-layout-post-install", "usb-create", "installation-layout-post-install"},
        JumpCase{"confirm_route_patcher", scenarioOf(Mac::OpenCoreWithOffer), true, "installation-layout-confirm-route",
                 "patcher", "installation-layout-confirm-route"},
        JumpCase{"confirm_route_usb_create", scenarioOf(Mac::OpenCoreWithOffer), true,
                 "installation-layout-confirm-route", "usb-create", "installation-layout-confirm-route"},
        JumpCase{"confirm_route_installer", scenarioOf(Mac::OpenCoreWithOffer), true,
                 "installation-layout-confirm-route", "installer", "installation-layout-confirm-route"},
        // Apple's route opens the installer-USB steps for a jump to them.
        JumpCase{"software_update_patcher", scenarioOf(Mac::Apple), false, "installation-layout-software-update",
                 "patcher", "installation-layout-software-update"},
        JumpCase{"software_update_installer", scenarioOf(Mac::Apple), false, "installation-layout-steps", "installer",
                 "installation-step-1"},
        JumpCase{"software_update_usb_create", scenarioOf(Mac::Apple), false, "installation-layout-steps", "usb-create",
                 "installation-step-2"},
        JumpCase{"steps_patcher", scenarioOf(Mac::OpenCoreWithOffer), false, "installation-layout-steps", "patcher",
                 "installation-oclp-readiness"},
        JumpCase{"steps_installer", scenarioOf(Mac::OpenCoreWithOffer), false, "installation-layout-steps", "installer",
                 "installation-step-1"},
        JumpCase{"steps_usb_create", scenarioOf(Mac::OpenCoreWithOffer), false, "installation-layout-steps",
                 "usb-create", "installation-step-2"},
        JumpCase{"downgrade_patcher", scenarioOf(Mac::Downgrade), false, "installation-layout-steps", "patcher",
                 "installation-layout-steps"},
        JumpCase{"downgrade_usb_create", scenarioOf(Mac::Downgrade), false, "installation-layout-steps", "usb-create",
                 "installation-step-2"},
        JumpCase{"downgrade_installer", scenarioOf(Mac::Downgrade), false, "installation-layout-steps", "installer",
                 "installation-step-1"},
        // With the installer on a USB the steps fold away: the jump opens them.
        JumpCase{"steps_folded_patcher", withDrive(scenarioOf(Mac::OpenCore)), false, "installation-layout-steps",
                 "patcher", "installation-oclp-readiness"},
        JumpCase{"steps_folded_usb_create", withDrive(scenarioOf(Mac::OpenCore)), false, "installation-layout-steps",
                 "usb-create", "installation-step-2"},
        JumpCase{"steps_folded_installer", withDrive(scenarioOf(Mac::OpenCore)), false, "installation-layout-steps",
                 "installer", "installation-step-1"}),
    [](const ::testing::TestParamInfo<JumpCase> &row) { return std::string(row.param.name); });

} // namespace
} // namespace corbelan::testing
