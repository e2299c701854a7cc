/*
 * Drives the Health section on a real health model and checks that the view and the model stay in
 * step both ways. A choice made in a control reaches the model at once, while the redraw that
 * answers it waits for the event loop, so tests check the model right after an action and call
 * turnEventLoop() before checking widgets. Readings come in by hand through the harness, which
 * also moves the clock.
 */
#include "views/health/HealthView.h"

#include "app/views/health/HealthModelHarness.h"

#include "design/InteractiveControl.h"
#include "design/NativeCheckbox.h"
#include "design/SegmentedControl.h"
#include "design/StatusChip.h"
#include "design/TextField.h"
#include "design/ThemedLabel.h"
#include "health/VitalsUpdate.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
#include "views/health/AlertsPanel.h"
#include "views/health/HealthPanelBindings.h"
#include "views/health/ProcessorPanel.h"
#include "views/health/RecordingBadge.h"
#include "views/health/StartupItemsView.h"
#include "views/health/VitalsDashboard.h"
#include "views/health/workbench/WorkbenchView.h"

#include <QAccessible>
#include <QDialog>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// The Health section as the program builds it; the sheet test gives the frame plain pages and a
// sheet of its own.
class HealthViewTest : public ::testing::Test
{
protected:
    // Builds the frame alone, with an empty named widget as the page of each tab, so a test of the
    // sheet doesn't depend on the real pages. Leaving `sheet` out passes an empty maker.
    std::unique_ptr<HealthView> makeView(HealthView::SheetMaker sheet = {})
    {
        auto view = std::make_unique<HealthView>(
            *harness.app.model, *harness.health,
            [](HealthTab tab, QWidget *parent) {
                auto *page = new QWidget(parent);
                page->setObjectName(QStringLiteral("page-") + healthTabTable().toRaw(tab));
                return page;
            },
            std::move(sheet));
        view->resize(900, 600);
        view->show();
        return view;
    }

    // Hands the model one reading directly, without the sampler's timer or queue. `seconds` counts
    // from the harness's start and not from the last reading, so calls should go forward in time.
    // CPU is fixed at 40 percent.
    void deliverAt(double seconds, std::optional<ThermalReading> thermal = std::nullopt)
    {
        VitalsUpdate update;
        update.sample.cpu = 0.4;
        update.sample.thermal = thermal;
        harness.deliver(seconds, update);
    }

    // Must stay above `health`, whose initializer reads it. Views and panels are locals of the
    // tests, so they are gone before the harness takes the model down.
    testing::HealthModelHarness harness;
    HealthModel *health = harness.health;
};

TEST_F(HealthViewTest, PickerShowsTheModelsTabAndChoosingAsksTheModel)
{
    const auto view = harness.screen();
    ASSERT_NE(view, nullptr);
    SegmentedControl *tabs = view->tabs();
    EXPECT_EQ(tabs->objectName(), QStringLiteral("health-tabs"));
    EXPECT_EQ(tabs->accessibleName(), QStringLiteral("Health view"));
    ASSERT_EQ(tabs->count(), 3);
    const QStringList titles{"Vitals", "Workbench", "Startup Items"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->segment(i)->accessibleName(), titles[i]);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_NE(qobject_cast<VitalsDashboard *>(view->page()), nullptr);

    // The model changes tab and starts the scan within this call; the picker and page are checked
    // only after the event loop has turned.
    tabs->segment(2)->activate();
    EXPECT_EQ(health->tab(), HealthTab::Startup);
    EXPECT_TRUE(health->startupStatus().scanning) << "the first visit to Startup Items scans";
    testing::turnEventLoop();
    EXPECT_EQ(tabs->selectedIndex(), 2);
    QWidget *startup = view->page();
    EXPECT_NE(qobject_cast<StartupItemsView *>(startup), nullptr);
    // A tick of the sampler must not rebuild the page, which would lose whatever state the person
    // had in it. Comparing pointers shows it is the same widget.
    harness.sample();
    EXPECT_EQ(view->page(), startup) << "a reading keeps the page";

    // Whoever changes the tab, the picker and the page follow.
    health->setTab(HealthTab::Workbench);
    testing::turnEventLoop();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_NE(qobject_cast<WorkbenchView *>(view->page()), nullptr);
}

TEST_F(HealthViewTest, BadgeExistsWhileRecordingFollowsElapsedAndLeadsToTheWorkbench)
{
    const auto view = harness.screen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->badge(), nullptr);
    health->startRecording();
    ASSERT_TRUE(health->isRecording());
    testing::turnEventLoop();
    RecordingBadge *badge = view->badge();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("Recording 0:00"));

    deliverAt(0);
    // 3725 seconds is 3600 + 120 + 5, which the badge writes as 1:02:05. Under an hour the hours
    // are left out, as in 0:00 above.
    deliverAt(3725);
    testing::turnEventLoop();
    EXPECT_EQ(health->recordingStatus().elapsed, 3725);
    // The badge pointer was taken before these readings, so this also relies on the badge being
    // updated in place and not replaced while recording goes on.
    EXPECT_EQ(badge->text(), QStringLiteral("Recording 1:02:05"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(badge)->text(QAccessible::Name),
              QStringLiteral("Recording, 1:02:05. Show Workbench."));

    badge->activate();
    EXPECT_EQ(health->tab(), HealthTab::Workbench);
    testing::turnEventLoop();
    EXPECT_NE(qobject_cast<WorkbenchView *>(view->page()), nullptr);

    health->stopRecording(PerformanceSession::EndReason::Stopped);
    testing::turnEventLoop();
    EXPECT_EQ(view->badge(), nullptr);
}

TEST_F(HealthViewTest, MyMacsSheetOpensOnRequestAndClosingClearsIt)
{
    // Becomes null by itself if the dialog is deleted, so a sheet that is gone can be told from
    // one that is merely closed.
    QPointer<QDialog> sheet;
    const auto view = makeView([&sheet](QWidget *parent) {
        sheet = new QDialog(parent);
        sheet->setObjectName(QStringLiteral("my-macs"));
        return sheet.data();
    });
    EXPECT_TRUE(sheet.isNull());
    // The sheet is made and shown within this call, with no turn of the event loop.
    harness.app.model->setShowingMacLibrary(true);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    // Closes the dialog from its own side. The model's flag has to be cleared in answer, or it
    // would still say the sheet is showing.
    sheet->reject();
    EXPECT_FALSE(harness.app.model->navigation().showingMacLibrary());
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(HealthViewTest, BoundAlertsPanelShowsAndWritesTheModel)
{
    AlertsPanel panel;
    bindToHealth(panel, *health);
    EXPECT_FALSE(panel.toggle()->isChecked());
    EXPECT_FALSE(panel.temperatureMenu()->isEnabled());

    panel.toggle()->activate();
    EXPECT_TRUE(health->alertsStatus().enabled);
    testing::turnEventLoop();
    EXPECT_TRUE(panel.temperatureMenu()->isEnabled());
    // Index 3 is the menu's last choice, 100 °C, and the model stores the temperature itself and
    // not the index.
    emit panel.temperatureMenu()->activated(3);
    EXPECT_EQ(health->alertsStatus().temperature, 100);
    testing::turnEventLoop();
    EXPECT_EQ(panel.holdLabel()->text(), QStringLiteral("for 30 seconds"));
    // Index 0 is Off, stored as 0. The hold text then goes away, since there is no temperature to
    // hold.
    emit panel.temperatureMenu()->activated(0);
    EXPECT_EQ(health->alertsStatus().temperature, 0);
    testing::turnEventLoop();
    EXPECT_TRUE(panel.holdLabel()->text().isEmpty());
}

TEST_F(HealthViewTest, BoundProcessorPanelFollowsTheNewestSample)
{
    ProcessorPanel panel;
    bindToHealth(panel, *health);
    EXPECT_EQ(panel.accessory(), nullptr);
    // No Health screen is built here, so the test itself marks the section visible before the
    // reading arrives.
    health->setSectionVisible(true);
    deliverAt(0, ThermalReading{ThermalLevel::Serious, 80});
    testing::turnEventLoop();
    auto *chip = qobject_cast<StatusChip *>(panel.accessory());
    ASSERT_NE(chip, nullptr);
    // The title comes from the thermal level; the 80 in the reading does not appear in it.
    EXPECT_EQ(chip->title(), QStringLiteral("Thermal serious"));
}

} // namespace
} // namespace corbelan
