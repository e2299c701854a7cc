#include "views/health/VitalsDashboard.h"
#include "app/views/health/HealthModelHarness.h"
#include "app/views/health/HealthViewTesting.h"
#include "design/StatusChip.h"
#include "models/HealthModel.h"
#include "views/health/instruments/DialGauge.h"
#include "views/health/instruments/InstrumentPanel.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

template <typename Widget> QList<Widget *> shown(const QWidget &root)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return root.findChildren<Widget *>();
}

QWidget *named(const QWidget &root, const QString &name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return root.findChild<QWidget *>(name);
}

class VitalsDashboardTest : public ::testing::Test
{
protected:
    testing::StartedApp app;
    testing::HealthModelHarness harness;
    HealthModel *health = harness.health.get();
};

TEST_F(VitalsDashboardTest, FollowsTheModelAndSwitchesLayoutAtTheBreakpoint)
{
    VitalsDashboard dashboard(*app.harness.model, *health);
    dashboard.resize(760, 700);
    dashboard.show();
    EXPECT_FALSE(dashboard.isCompact());
    // Before any slow reading there is neither a Sleep nor a Battery panel.
    EXPECT_FALSE(named(dashboard, QStringLiteral("health-sleep"))->isVisibleTo(&dashboard));
    EXPECT_FALSE(named(dashboard, QStringLiteral("health-battery"))->isVisibleTo(&dashboard));
    EXPECT_EQ(shown<DialGauge>(dashboard).size(), 3);

    health->setSectionVisible(true);
    VitalsUpdate update;
    update.sample.cpu = 0.95;
    SlowVitals slow;
    QList<SleepBlocker> blockers;
    for (int pid = 1; pid <= 9; ++pid)
        blockers.append({pid, QStringLiteral("App %1").arg(pid), SleepBlocker::Kind::Display, QString()});
    slow.sleepBlockers = blockers;
    slow.battery = BatteryReading{};
    slow.battery->maximumCapacityPercent = 79;
    update.slow = slow;
    harness.deliver(1.5, update);

    const auto *cpu = qobject_cast<DialGauge *>(named(dashboard, QStringLiteral("health-dial-cpu")));
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(cpu->content().value, QStringLiteral("95"));
    EXPECT_EQ(cpu->content().tone, Tone::Caution);
    EXPECT_TRUE(named(dashboard, QStringLiteral("health-sleep"))->isVisibleTo(&dashboard));
    int rows = 0;
    for (const QWidget *widget : shown<QWidget>(dashboard))
        rows += widget->objectName().startsWith(QStringLiteral("health-blocker-")) ? 1 : 0;
    EXPECT_EQ(rows, 6);
    EXPECT_TRUE(named(dashboard, QStringLiteral("health-battery"))->isVisibleTo(&dashboard));

    dashboard.resize(759, 700);
    EXPECT_TRUE(dashboard.isCompact());
    EXPECT_EQ(qobject_cast<DialGauge *>(named(dashboard, QStringLiteral("health-dial-cpu")))->dialSize(), 112);
    dashboard.resize(760, 700);
    EXPECT_EQ(qobject_cast<DialGauge *>(named(dashboard, QStringLiteral("health-dial-cpu")))->dialSize(), 132);
}

} // namespace
} // namespace corbelan
