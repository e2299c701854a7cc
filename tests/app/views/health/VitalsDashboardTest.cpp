#include "views/health/VitalsDashboard.h"
#include "app/views/health/HealthModelHarness.h"
#include "app/views/health/HealthViewTesting.h"
#include "design/StatusChip.h"
#include "design/ThemedLabel.h"
#include "models/HealthModel.h"
#include "views/health/SensorsFootnote.h"
#include "views/health/instruments/DialGauge.h"
#include "views/health/instruments/InstrumentPanel.h"
#include "views/health/instruments/UnavailableReading.h"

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

// Blockers that could not be read are not "nothing": the panel says it cannot tell.
TEST_F(VitalsDashboardTest, UnreadableSleepBlockersSayTheyAreUnavailable)
{
    VitalsDashboard dashboard(*app.harness.model, *health);
    dashboard.show();
    health->setSectionVisible(true);
    const auto sleepTexts = [&dashboard] {
        QStringList texts;
        for (const auto *label : shown<ThemedLabel>(*named(dashboard, QStringLiteral("health-sleep"))))
            texts << label->text();
        return texts.join(QLatin1Char('|'));
    };
    const QString nothing = QStringLiteral("Nothing is keeping this Mac awake right now.");

    VitalsUpdate update;
    update.sample.cpu = 0.2;
    update.slow = SlowVitals{};
    harness.deliver(1.5, update);
    EXPECT_TRUE(named(dashboard, QStringLiteral("health-sleep"))->isVisibleTo(&dashboard));
    const auto *unavailable =
        qobject_cast<UnavailableReading *>(named(dashboard, QStringLiteral("health-sleep-unavailable")));
    ASSERT_NE(unavailable, nullptr);
    EXPECT_EQ(unavailable->title(), "Sleep blockers aren’t available");
    EXPECT_FALSE(sleepTexts().contains(nothing));

    update.slow->sleepBlockers = QList<SleepBlocker>{};
    harness.deliver(3, update);
    EXPECT_EQ(named(dashboard, QStringLiteral("health-sleep-unavailable")), nullptr);
    EXPECT_TRUE(sleepTexts().contains(nothing));
}

// The footnote's sentence about leaving the screen matches what the sampler does off screen.
TEST_F(VitalsDashboardTest, TheFootnoteSaysMonitoringStopsOnlyWhenItDoes)
{
    VitalsDashboard dashboard(*app.harness.model, *health);
    const auto *footnote = dashboard.findChild<SensorsFootnote *>();
    ASSERT_NE(footnote, nullptr);
    const QString stops = QStringLiteral("Monitoring stops when you leave this screen.");
    const struct
    {
        bool alerts;
        bool recording;
        const char *sentence;
    } cases[] = {
        {false, false, "Monitoring stops when you leave this screen."},
        {true, false, "Monitoring goes on after you leave this screen while health alerts are on."},
        {true, true, "Monitoring goes on after you leave this screen while a recording runs and health alerts are on."},
        {false, true, "Monitoring goes on after you leave this screen while a recording runs."},
        {false, false, "Monitoring stops when you leave this screen."},
    };
    for (const auto &c : cases) {
        health->setSectionVisible(true);
        health->setAlertsEnabled(c.alerts);
        if (c.recording && !health->isRecording())
            health->startRecording();
        if (!c.recording && health->isRecording())
            health->stopRecording(PerformanceSession::EndReason::Stopped);
        EXPECT_TRUE(footnote->body().contains(QString::fromUtf8(c.sentence))) << footnote->body().toStdString();
        EXPECT_EQ(footnote->accessibleName().contains(QString::fromUtf8(c.sentence)), true);
        health->setSectionVisible(false);
        EXPECT_EQ(footnote->body().contains(stops), health->demand() == VitalsSampler::Demand::none()) << c.sentence;
    }
}

// In a window shorter than the dashboard, the column takes the width it is given (up to its
// limit) and no panel is squeezed below the height its content needs at that width.
TEST_F(VitalsDashboardTest, InAShortWindowNoPanelIsSqueezed)
{
    health->setSectionVisible(true);
    VitalsUpdate update;
    update.sample.cpu = 0.4;
    update.sample.memory = MemoryReading{16ull << 30, 9ull << 30, 2ull << 30, 1ull << 30, 4ull << 30, 0, {}};
    SlowVitals slow;
    slow.startupDisk = StorageReading{QStringLiteral("Macintosh HD"), 500'000'000'000, 21'400'000'000};
    slow.sleepBlockers = QList<SleepBlocker>{};
    update.slow = slow;
    harness.deliver(1.5, update);
    for (const int width : {700, 1200}) {
        VitalsDashboard dashboard(*app.harness.model, *health);
        dashboard.resize(width, 600);
        dashboard.show();
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        const QWidget *column = dashboard.findChild<SensorsFootnote *>()->parentWidget();
        EXPECT_EQ(column->width(), std::min(dashboard.viewport()->width(), 1040)) << width;
        for (const InstrumentPanel *panel : shown<InstrumentPanel>(dashboard)) {
            if (!panel->isVisible())
                continue;
            const int needed =
                panel->hasHeightForWidth() ? panel->heightForWidth(panel->width()) : panel->sizeHint().height();
            EXPECT_GE(panel->height(), needed) << width << " " << panel->objectName().toStdString();
        }
    }
}

} // namespace
} // namespace corbelan
