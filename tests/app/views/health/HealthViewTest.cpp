#include "views/health/HealthView.h"

#include "design/InteractiveControl.h"
#include "design/NativeCheckbox.h"
#include "design/SegmentedControl.h"
#include "design/StatusChip.h"
#include "design/TextField.h"
#include "design/ThemedLabel.h"
#include "foundation/UserDefaults.h"
#include "health/PerformanceSessionStore.h"
#include "health/VitalsUpdate.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
#include "platform/SleepWakeNotifications.h"
#include "platform/UserNotifications.h"
#include "process/DiagnosticsLog.h"
#include "views/health/AlertsPanel.h"
#include "views/health/HealthPanelBindings.h"
#include "views/health/ProcessorPanel.h"
#include "views/health/RecordingBadge.h"

#include "app/models/ModelTesting.h"
#include "testing/FixtureVitalsSource.h"
#include "testing/ManualCheckpointQueue.h"
#include "testing/ManualSamplerQueue.h"

#include <QAccessible>
#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

const QDateTime kStart = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

class QuietNotifications final : public UserNotifications
{
public:
    void requestAuthorization() override {}
    void post(const QString &, const QString &, const QString &) override {}
};

// A health model over fixtures, an app model, and the frame over both; each page is a plain
// widget named after its tab, so the test sees which page the frame shows.
class HealthViewTest : public ::testing::Test
{
protected:
    HealthViewTest()
    {
        app.start();
        app.settle();
        auto sampler = std::make_unique<VitalsSampler>(source, HealthModel::samplerConfiguration(),
                                                       std::make_unique<ManualSamplerQueue>(), [this] { return now; });
        m_sampler = sampler.get();
        HealthModelServices services;
        services.sampler = std::move(sampler);
        services.store =
            std::make_shared<PerformanceSessionStore>(home.filePath(QStringLiteral("Health/Sessions")), &log);
        services.checkpointQueue = std::make_unique<ManualCheckpointQueue>();
        services.defaults = &defaults;
        services.context = [] { return SessionContext{{}, {}, {}, {}, {}, {}, {}, 8, 16ULL << 30, {}}; };
        services.notifications = std::make_shared<QuietNotifications>();
        services.scanStartupItems = [] { return QList<StartupItem>{}; };
        services.executor = executor;
        services.now = [this] { return now; };
        health = std::make_unique<HealthModel>(std::move(services));
    }

    std::unique_ptr<HealthView> makeView(HealthView::SheetMaker sheet = {})
    {
        auto view = std::make_unique<HealthView>(
            *app.model, *health,
            [this](HealthTab tab, QWidget *parent) {
                pagesBuilt << tab;
                auto *page = new QWidget(parent);
                page->setObjectName(QStringLiteral("page-") + healthTabTable().toRaw(tab));
                return page;
            },
            std::move(sheet));
        view->resize(900, 600);
        view->show();
        return view;
    }

    void deliverAt(double seconds, std::optional<ThermalReading> thermal = std::nullopt)
    {
        now = kStart.addMSecs(qint64(seconds * 1000));
        VitalsUpdate update;
        update.sample.time = now;
        update.sample.cpu = 0.4;
        update.sample.thermal = thermal;
        m_sampler->onUpdate()(update);
    }

    testing::AppModelHarness app;
    QTemporaryDir home;
    DiagnosticsLog log{home.filePath(QStringLiteral("Tessary.log"))};
    UserDefaults defaults{home.filePath(QStringLiteral("defaults.json"))};
    std::shared_ptr<FixtureVitalsSource> source = std::make_shared<FixtureVitalsSource>();
    std::shared_ptr<testing::HeldExecutor> executor = std::make_shared<testing::HeldExecutor>();
    QDateTime now = kStart;
    std::unique_ptr<HealthModel> health;
    QList<HealthTab> pagesBuilt;

private:
    VitalsSampler *m_sampler = nullptr;
};

TEST_F(HealthViewTest, PickerShowsTheModelsTabAndChoosingAsksTheModel)
{
    const auto view = makeView();
    SegmentedControl *tabs = view->tabs();
    EXPECT_EQ(tabs->objectName(), QStringLiteral("health-tabs"));
    EXPECT_EQ(tabs->accessibleName(), QStringLiteral("Health view"));
    ASSERT_EQ(tabs->count(), 3);
    const QStringList titles{"Vitals", "Workbench", "Startup Items"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->segment(i)->accessibleName(), titles[i]);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("page-vitals"));

    tabs->segment(2)->activate();
    EXPECT_EQ(health->tab(), HealthTab::Startup);
    EXPECT_TRUE(health->scanningStartup()) << "the first visit to Startup Items scans";
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("page-startup"));

    // Whoever changes the tab, the picker and the page follow.
    health->setTab(HealthTab::Workbench);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("page-workbench"));
    EXPECT_EQ(pagesBuilt, (QList<HealthTab>{HealthTab::Vitals, HealthTab::Startup, HealthTab::Workbench}));
}

TEST_F(HealthViewTest, BadgeExistsWhileRecordingFollowsElapsedAndLeadsToTheWorkbench)
{
    const auto view = makeView();
    EXPECT_EQ(view->badge(), nullptr);
    health->startRecording();
    ASSERT_TRUE(health->isRecording());
    RecordingBadge *badge = view->badge();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("Recording 0:00"));

    deliverAt(0);
    deliverAt(3725);
    EXPECT_EQ(health->recordingElapsed(), 3725);
    EXPECT_EQ(badge->text(), QStringLiteral("Recording 1:02:05"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(badge)->text(QAccessible::Name),
              QStringLiteral("Recording, 1:02:05. Show Workbench."));

    badge->activate();
    EXPECT_EQ(health->tab(), HealthTab::Workbench);
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("page-workbench"));

    health->stopRecording(PerformanceSession::EndReason::Stopped);
    EXPECT_EQ(view->badge(), nullptr);
}

TEST_F(HealthViewTest, MyMacsSheetOpensOnRequestAndClosingClearsIt)
{
    QPointer<QDialog> sheet;
    const auto view = makeView([&sheet](QWidget *parent) {
        sheet = new QDialog(parent);
        sheet->setObjectName(QStringLiteral("my-macs"));
        return sheet.data();
    });
    EXPECT_TRUE(sheet.isNull());
    app.model->setShowingMacLibrary(true);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    sheet->reject();
    EXPECT_FALSE(app.model->navigation().showingMacLibrary());
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(HealthViewTest, BoundAlertsPanelShowsAndWritesTheModel)
{
    AlertsPanel panel;
    bindToHealth(panel, *health);
    EXPECT_FALSE(panel.toggle()->isChecked());
    EXPECT_FALSE(panel.temperatureMenu()->isEnabled());

    panel.toggle()->activate();
    EXPECT_TRUE(health->alertsEnabled());
    EXPECT_TRUE(panel.temperatureMenu()->isEnabled());
    emit panel.temperatureMenu()->activated(3);
    EXPECT_EQ(health->alertTemperature(), 100);
    EXPECT_EQ(panel.holdLabel()->text(), QStringLiteral("for 30 seconds"));
    emit panel.temperatureMenu()->activated(0);
    EXPECT_EQ(health->alertTemperature(), 0);
    EXPECT_TRUE(panel.holdLabel()->text().isEmpty());
}

TEST_F(HealthViewTest, BoundProcessorPanelFollowsTheNewestSample)
{
    ProcessorPanel panel;
    bindToHealth(panel, *health);
    EXPECT_EQ(panel.accessory(), nullptr);
    health->setSectionVisible(true);
    deliverAt(0, ThermalReading{ThermalLevel::Serious, 80});
    auto *chip = qobject_cast<StatusChip *>(panel.accessory());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->title(), QStringLiteral("Thermal serious"));
}

} // namespace
} // namespace corbelan
