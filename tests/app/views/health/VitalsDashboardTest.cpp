/*
 * Checks that readings reach the dashboard's dials, panels, callouts and footnote, and that the
 * layout holds at many sizes. The first tests build the dashboard alone and hand the model
 * finished updates; the later ones open the whole health screen and change a fake source, so that
 * a value passes through the sampler and the model before it is drawn. The harness holds the
 * source, the clock and the model that a test shares with its widgets. Drawing follows on a turn
 * of the event loop, so a test changes a value, lets the loop turn and then looks the widgets up.
 */
#include "views/health/VitalsDashboard.h"
#include "app/LayoutChecks.h"
#include "app/views/health/HealthModelHarness.h"
#include "app/views/health/HealthViewTesting.h"
#include "design/Callout.h"
#include "design/InteractiveControl.h"
#include "design/NativeCheckbox.h"
#include "design/StatusChip.h"
#include "design/StatusGlyph.h"
#include "design/TextField.h"
#include "design/ThemedLabel.h"
#include "health/SessionAnalyzerWording.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
#include "models/Preferences.h"
#include "views/common/ScreenBinding.h"
#include "views/health/AlertsPanel.h"
#include "views/health/DashboardContent.h"
#include "views/health/ProcessorPanel.h"
#include "views/health/SensorsFootnote.h"
#include "views/health/WarningCallout.h"
#include "views/health/instruments/DialGauge.h"
#include "views/health/instruments/InstrumentPanel.h"
#include "views/health/instruments/Sparkline.h"
#include "views/health/instruments/UnavailableReading.h"
#include "views/health/instruments/WhyDisclosure.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::HealthModelHarness;
using testing::turnEventLoop;

// Carries out pending deletions first, so widgets already replaced by a redraw are not counted.
// Despite the name it returns hidden widgets too; a caller that cares about visibility has to ask
// for it.
template <typename Widget> QList<Widget *> shown(const QWidget &root)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return root.findChildren<Widget *>();
}

// Clears pending deletions like the function above, so the name cannot lead to a widget that is on
// its way out. Null means that no such widget exists.
QWidget *named(const QWidget &root, const QString &name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return root.findChild<QWidget *>(name);
}

class VitalsDashboardTest : public ::testing::Test
{
protected:
    testing::HealthModelHarness harness;
    // A shortcut into the harness, which must therefore be declared before it.
    HealthModel *health = harness.health;
};

TEST_F(VitalsDashboardTest, FollowsTheModelAndSwitchesLayoutAtTheBreakpoint)
{
    VitalsDashboard dashboard(*harness.app.model, *health);
    // A width of 760 is the narrowest that still gets the wide layout, which the checks at 759
    // further down rely on.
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
    // Nine blockers, with process ids 1 to 9, are more than the panel lists.
    for (int pid = 1; pid <= 9; ++pid)
        blockers.append({pid, QStringLiteral("App %1").arg(pid), SleepBlocker::Kind::Display, QString()});
    slow.sleepBlockers = blockers;
    slow.battery = BatteryReading{};
    slow.battery->maximumCapacityPercent = 79;
    update.slow = slow;
    harness.deliver(1.5, update);
    turnEventLoop();

    const auto *cpu = qobject_cast<DialGauge *>(named(dashboard, QStringLiteral("health-dial-cpu")));
    ASSERT_NE(cpu, nullptr);
    // The sample holds a fraction and the dial a whole number: 0.95 is shown as 95.
    EXPECT_EQ(cpu->content().value, QStringLiteral("95"));
    EXPECT_EQ(cpu->content().tone, Tone::Caution);
    EXPECT_TRUE(named(dashboard, QStringLiteral("health-sleep"))->isVisibleTo(&dashboard));
    // Counts by the prefix of the name, so that it catches a row for whichever process; of the
    // nine blockers six get a row.
    int rows = 0;
    for (const QWidget *widget : shown<QWidget>(dashboard))
        rows += widget->objectName().startsWith(QStringLiteral("health-blocker-")) ? 1 : 0;
    EXPECT_EQ(rows, 6);
    EXPECT_TRUE(named(dashboard, QStringLiteral("health-battery"))->isVisibleTo(&dashboard));

    // One pixel under the breakpoint. There is no turn of the event loop before the checks, so the
    // layout has to switch during the resize itself.
    dashboard.resize(759, 700);
    EXPECT_TRUE(dashboard.isCompact());
    EXPECT_EQ(qobject_cast<DialGauge *>(named(dashboard, QStringLiteral("health-dial-cpu")))->dialSize(), 112);
    // Going back checks the other direction; the dial grows again from 112 to 132.
    dashboard.resize(760, 700);
    EXPECT_EQ(qobject_cast<DialGauge *>(named(dashboard, QStringLiteral("health-dial-cpu")))->dialSize(), 132);
}

// Blockers that could not be read are not "nothing": the panel says it cannot tell.
TEST_F(VitalsDashboardTest, UnreadableSleepBlockersSayTheyAreUnavailable)
{
    VitalsDashboard dashboard(*harness.app.model, *health);
    dashboard.show();
    health->setSectionVisible(true);
    // Reads the labels anew on each call and joins them, so one search finds the sentence in
    // whichever label holds it.
    const auto sleepTexts = [&dashboard] {
        QStringList texts;
        for (const auto *label : shown<ThemedLabel>(*named(dashboard, QStringLiteral("health-sleep"))))
            texts << label->text();
        return texts.join(QLatin1Char('|'));
    };
    // The same sentence must be missing in the first half and present in the second, so both
    // halves share it.
    const QString nothing = QStringLiteral("Nothing is keeping this Mac awake right now.");

    VitalsUpdate update;
    update.sample.cpu = 0.2;
    // Slow readings have arrived, but their list of blockers was never set: this stands for a list
    // that could not be read.
    update.slow = SlowVitals{};
    harness.deliver(1.5, update);
    turnEventLoop();
    EXPECT_TRUE(named(dashboard, QStringLiteral("health-sleep"))->isVisibleTo(&dashboard));
    const auto *unavailable =
        qobject_cast<UnavailableReading *>(named(dashboard, QStringLiteral("health-sleep-unavailable")));
    ASSERT_NE(unavailable, nullptr);
    EXPECT_EQ(unavailable->title(), "Sleep blockers aren’t available");
    EXPECT_FALSE(sleepTexts().contains(nothing));

    // An empty list is a successful reading with no blockers in it, unlike the unset one above.
    update.slow->sleepBlockers = QList<SleepBlocker>{};
    harness.deliver(3, update);
    turnEventLoop();
    // The notice must be gone, not just hidden, once the list can be read.
    EXPECT_EQ(named(dashboard, QStringLiteral("health-sleep-unavailable")), nullptr);
    EXPECT_TRUE(sleepTexts().contains(nothing));
}

// The footnote's sentence about leaving the screen matches what the sampler does off screen.
TEST_F(VitalsDashboardTest, TheFootnoteSaysMonitoringStopsOnlyWhenItDoes)
{
    VitalsDashboard dashboard(*harness.app.model, *health);
    // The same footnote is used through all the cases, so the test also depends on its text being
    // rewritten in place.
    const auto *footnote = dashboard.findChild<SensorsFootnote *>();
    ASSERT_NE(footnote, nullptr);
    const QString stops = QStringLiteral("Monitoring stops when you leave this screen.");
    // The cases run one after another on one model, so each starts from the state the previous one
    // left. The first is repeated at the end to check the way back.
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
        // Acts only when the state differs from the case: the third case starts the recording, the
        // fourth keeps it running and the fifth stops it.
        if (c.recording && !health->isRecording())
            health->startRecording();
        if (!c.recording && health->isRecording())
            health->stopRecording(PerformanceSession::EndReason::Stopped);
        turnEventLoop();
        EXPECT_TRUE(footnote->body().contains(QString::fromUtf8(c.sentence))) << footnote->body().toStdString();
        // The spoken text must carry the same sentence as the visible one.
        EXPECT_EQ(footnote->accessibleName().contains(QString::fromUtf8(c.sentence)), true);
        health->setSectionVisible(false);
        turnEventLoop();
        // Now the screen has really been left, and the promise is held against the sampler: the
        // footnote may say that monitoring stops exactly when nothing demands readings any more.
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
    // The update is delivered before a dashboard exists, so each one built below has these
    // readings to draw from the start.
    harness.deliver(1.5, update);
    // One width lies below the layout's breakpoint at 760, the other above the column's limit of
    // 1040.
    for (const int width : {700, 1200}) {
        VitalsDashboard dashboard(*harness.app.model, *health);
        dashboard.resize(width, 600);
        dashboard.show();
        // A layout pass can call for another, as when wrapped text changes a panel's height, so
        // the events are processed several times before measuring.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        const QWidget *column = dashboard.findChild<QWidget *>(QStringLiteral("health-vitals-column"));
        ASSERT_NE(column, nullptr);
        // With a viewport wider than 1040 the column stops at 1040; in a narrower one it fills the
        // viewport.
        EXPECT_EQ(column->width(), std::min(dashboard.viewport()->width(), 1040)) << width;
        for (const InstrumentPanel *panel : shown<InstrumentPanel>(dashboard)) {
            // A hidden panel takes no part in the layout, so its height says nothing.
            if (!panel->isVisible())
                continue;
            // Where text wraps, the height depends on the width actually given, so the size hint
            // serves only for panels without that dependence.
            const int needed =
                panel->hasHeightForWidth() ? panel->heightForWidth(panel->width()) : panel->sizeHint().height();
            EXPECT_GE(panel->height(), needed) << width << " " << panel->objectName().toStdString();
        }
    }
}

// --- Through the program's binding -------------------------------------------------------------

VitalsDashboard *dashboardOf(const HealthView &view)
{
    // Gives null when the page on screen is not the dashboard.
    return qobject_cast<VitalsDashboard *>(view.page());
}

// A missing label yields a text of its own, so a comparison fails with something readable instead
// of following a null pointer.
QString labelText(const QWidget &root, const QString &name)
{
    const auto *label = root.findChild<ThemedLabel *>(name);
    return label ? label->text() : QStringLiteral("(none)");
}

// Only the swap varies while the pressure stays normal, so a warning in these tests comes from the
// swap alone.
MemoryReading swapped(quint64 swapBytes)
{
    return MemoryReading{16ULL << 30,           8ULL << 30, 1ULL << 30, 1ULL << 30, 2ULL << 30, swapBytes,
                         MemoryPressure::Normal};
}

// Each published value the dashboard draws, changed the way the program changes it (a reading of
// the fake source through the sampler, or a model operation), shows after a turn of the event loop.
struct DashboardWiring
{
    // Printed with a failure, to tell which row of the table it was.
    const char *name;
    // Runs before Health is first shown, so the first delivery carries it; may be empty.
    std::function<void(HealthModelHarness &)> before;
    // Runs with the screen already open. A change that ends in an operation on the model turns the
    // event loop itself; one that ends in sample() leaves that to the harness.
    std::function<void(HealthModelHarness &)> change;
    // Reduces what the widgets show to a short text, so that all rows can be compared in the same
    // way.
    std::function<QString(const VitalsDashboard &)> shown;
    QString expected;
};

// The rows go from single samples through slow readings, processes and warnings to the model's own
// state, and end with the inventory, which has to be set before the screen opens.
const DashboardWiring kDashboardWiring[] = {
    {"the newest sample in the CPU dial",
     {},
     [](HealthModelHarness &h) {
         // The dial shows whole percent without a sign, so 0.73 becomes "73".
         h.source->fast.cpu = 0.73;
         h.sample();
     },
     [](const VitalsDashboard &d) {
         return d.findChild<DialGauge *>(QStringLiteral("health-dial-cpu"))->content().value;
     },
     "73"},
    {"the newest sample in the processor panel",
     {},
     [](HealthModelHarness &h) {
         h.source->fast.thermal = ThermalReading{ThermalLevel::Serious, 80};
         h.sample();
     },
     [](const VitalsDashboard &d) {
         // The panel's accessory is a general widget; the cast gives null if it is not a chip, and
         // the row then fails with "(none)".
         const auto *chip = qobject_cast<StatusChip *>(d.findChild<ProcessorPanel *>()->accessory());
         return chip ? chip->title() : QStringLiteral("(none)");
     },
     "Thermal serious"},
    {"the newest sample in the memory panel",
     {},
     [](HealthModelHarness &h) {
         // With no swap in use, the meter has to come from the memory reading itself and not from
         // a warning.
         h.source->fast.memory = swapped(0);
         h.sample();
     },
     [](const VitalsDashboard &d) {
         return d.findChild<QWidget *>(QStringLiteral("health-memory-meter")) ? QStringLiteral("meter")
                                                                              : QStringLiteral("none");
     },
     "meter"},
    {"the history in the CPU dial's line",
     {},
     [](HealthModelHarness &h) {
         // Each value is a sample of its own, and the expected text lists them from oldest to
         // newest.
         for (const double cpu : {0.2, 0.4, 0.6}) {
             h.source->fast.cpu = cpu;
             h.sample();
         }
     },
     [](const VitalsDashboard &d) {
         const auto *dial = d.findChild<DialGauge *>(QStringLiteral("health-dial-cpu"));
         QStringList values;
         // The line is not a child of the dial but sits beside it, so the search starts from their
         // common parent.
         for (const double value : dial->parentWidget()->findChild<Sparkline *>()->content().values)
             values << QString::number(value);
         return values.join(u' ');
     },
     "0.2 0.4 0.6"},
    {"the slow readings in the storage panel",
     {},
     [](HealthModelHarness &h) {
         h.source->slow.startupDisk = StorageReading{QStringLiteral("Macintosh HD"), 500'000'000'000, 90'000'000'000};
         // Slow readings are not taken with each sample; moving the clock ahead by 20 seconds
         // makes them due.
         h.now = h.now.addSecs(20);
         h.sample();
     },
     [](const VitalsDashboard &d) {
         return d.findChild<QWidget *>(QStringLiteral("health-disk-meter")) ? QStringLiteral("meter")
                                                                            : QStringLiteral("none");
     },
     "meter"},
    {"the slow readings in the sleep panel",
     {},
     [](HealthModelHarness &h) {
         h.source->slow.sleepBlockers =
             QList<SleepBlocker>{{7, QStringLiteral("Music"), SleepBlocker::Kind::System, QStringLiteral("Playing")}};
         h.now = h.now.addSecs(20);
         h.sample();
     },
     [](const VitalsDashboard &d) {
         // The row's name is made of the process id, the kind and the reason, here 7, system and
         // Playing, so finding it checks all three.
         return QString::number(d.findChildren<QWidget *>(QStringLiteral("health-blocker-7-system-Playing")).size());
     },
     "1"},
    {"the slow readings in the battery panel",
     {},
     [](HealthModelHarness &h) {
         h.source->slow.battery = BatteryReading{};
         h.source->slow.battery->percent = 64;
         h.now = h.now.addSecs(20);
         h.sample();
     },
     [](const VitalsDashboard &d) {
         // The battery panel exists even without a battery, so the test has to ask whether it is
         // visible, not whether it can be found.
         return d.findChild<QWidget *>(QStringLiteral("health-battery"))->isVisibleTo(&d) ? QStringLiteral("shown")
                                                                                          : QStringLiteral("hidden");
     },
     "shown"},
    {"the process snapshot in the processes panel",
     {},
     [](HealthModelHarness &h) {
         h.source->processes = ProcessSnapshot{{{4242, QStringLiteral("Xcode"), 180, 1ULL << 30}}, 40, 300, 200, 400};
         h.sample();
         h.sample();
     },
     [](const VitalsDashboard &d) {
         // The row is named after the process id, so the one process in the snapshot can be looked
         // up directly.
         return d.findChild<QWidget *>(QStringLiteral("health-process-4242")) ? QStringLiteral("listed")
                                                                              : QStringLiteral("missing");
     },
     "listed"},
    {"the warnings as callouts",
     {},
     [](HealthModelHarness &h) {
         // 9 GiB of swap, against none in the row for the memory panel, is what brings up the
         // warning.
         h.source->fast.memory = swapped(9ULL << 30);
         h.sample();
     },
     [](const VitalsDashboard &d) { return labelText(d, QStringLiteral("health-warning-swap")); },
     "Large swap file"},
    {"the sampler's state in the chip",
     {},
     // The delegate reports the window hidden; with alerts off nothing samples.
     [](HealthModelHarness &h) {
         h.health->setWindowVisible(false);
         turnEventLoop();
     },
     [](const VitalsDashboard &d) { return d.findChild<StatusChip *>(QStringLiteral("health-live"))->title(); },
     "Paused"},
    {"the model's message as a callout",
     {},
     [](HealthModelHarness &h) {
         // A newly made id belongs to no saved session, so opening it must fail and leave a
         // message.
         h.health->open(QUuid::createUuid());
         turnEventLoop();
     },
     [](const VitalsDashboard &d) { return labelText(d, QStringLiteral("health-message")); },
     "That session couldn’t be opened. It may have been deleted."},
    {"the alerts switch",
     {},
     [](HealthModelHarness &h) {
         h.health->setAlertsEnabled(true);
         turnEventLoop();
     },
     [](const VitalsDashboard &d) {
         return d.findChild<AlertsPanel *>()->toggle()->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
     },
     "on"},
    {"the alert temperature",
     {},
     [](HealthModelHarness &h) {
         h.health->setAlertTemperature(95);
         turnEventLoop();
     },
     [](const VitalsDashboard &d) { return d.findChild<AlertsPanel *>()->temperatureMenu()->currentText(); },
     "95 °C"},
    {"the last alert",
     {},
     [](HealthModelHarness &h) {
         // Alerts are switched on before the sample, so the nearly full disk is read while they
         // are active.
         h.health->setAlertsEnabled(true);
         // One million bytes free of 500 billion is 0.0002 percent.
         h.source->slow.startupDisk = StorageReading{QStringLiteral("Macintosh HD"), 500'000'000'000, 1'000'000};
         h.now = h.now.addSecs(20);
         h.sample();
     },
     [](const VitalsDashboard &d) { return labelText(d, QStringLiteral("health-alerts-last")); },
     "Last alert: Startup disk almost full"},
    {"the recording in the footnote",
     {},
     [](HealthModelHarness &h) {
         h.health->startRecording();
         turnEventLoop();
     },
     [](const VitalsDashboard &d) {
         return d.findChild<SensorsFootnote *>()->body().contains(QStringLiteral("while a recording runs"))
                    ? QStringLiteral("recording")
                    : QStringLiteral("not recording");
     },
     "recording"},
    {"the inventory's graphics drivers in the This Mac panel, critical with the exclamation mark",
     [](HealthModelHarness &h) { h.source->inventory.graphicsAccelerators = 0; }, [](HealthModelHarness &) {},
     [](const VitalsDashboard &d) {
         // A missing line or glyph gets its own word, which keeps it apart from a glyph with the
         // wrong tone or mark.
         const auto *line = d.findChild<QWidget *>(QStringLiteral("health-this-mac-graphics"));
         const auto *glyph = line ? line->findChild<StatusGlyph *>() : nullptr;
         if (!glyph)
             return QStringLiteral("missing");
         return glyph->tone() == Tone::Critical && glyph->mark() == GlyphMark::Exclamation
                    ? QStringLiteral("critical, exclamation mark")
                    : QStringLiteral("another tone or mark");
     },
     "critical, exclamation mark"},
    {"the inventory in the footnote",
     [](HealthModelHarness &h) { h.source->inventory.battery = MetricAvailability::notPresent(); },
     [](HealthModelHarness &) {},
     [](const VitalsDashboard &d) {
         return d.findChild<SensorsFootnote *>()->batteryLine()->isVisibleTo(&d) ? QStringLiteral("no battery")
                                                                                 : QStringLiteral("battery");
     },
     "no battery"},
};

// Each row has a fresh harness. The order is fixed: the preparation, then the opening of the
// screen, then the change, so that the change has to reach a dashboard that is already drawn.
TEST(VitalsDashboardWiring, EveryPublishedValueReachesTheScreen)
{
    for (const DashboardWiring &row : kDashboardWiring) {
        SCOPED_TRACE(row.name);
        HealthModelHarness harness;
        // Most rows leave this empty, and calling an empty std::function throws.
        if (row.before)
            row.before(harness);
        // Declared after the harness, so the screen goes away before the model it watches.
        const std::unique_ptr<HealthView> view = harness.screen();
        ASSERT_NE(view, nullptr);
        const VitalsDashboard *dashboard = dashboardOf(*view);
        ASSERT_NE(dashboard, nullptr);
        row.change(harness);
        EXPECT_EQ(row.shown(*dashboard), row.expected);
    }
}

// A new reading rewrites a warning's callout in place: an open "Why Tessary says this" stays
// open, and the keyboard focus stays on it.
TEST(VitalsDashboardWiring, AnOpenExplanationAndTheFocusOutlastNewReadings)
{
    HealthModelHarness harness;
    const std::unique_ptr<HealthView> view = harness.screen();
    // Without an active window the button could not take the keyboard focus.
    QApplication::setActiveWindow(view.get());
    harness.source->fast.memory = swapped(9ULL << 30);
    harness.sample();
    // A QPointer turns null when its widget is deleted, so a callout that was rebuilt shows up as
    // a failed check and not as a dangling pointer.
    QPointer<WarningCallout> callout = view->findChild<WarningCallout *>();
    ASSERT_NE(callout, nullptr);
    QPointer<WhyDisclosure> why = callout->disclosure();
    why->button()->activate();
    why->button()->setFocus();
    ASSERT_TRUE(why->isOpen());
    ASSERT_EQ(QApplication::focusWidget(), why->button());

    // The starting point for proving that the readings below were drawn at all; an idle dashboard
    // would keep the focus too.
    const int draws = dashboardOf(*view)->liveBinding()->drawCount();
    for (int reading = 1; reading <= 10; ++reading) {
        // Each reading adds 256 MiB, so no two are the same and none can be passed over as
        // unchanged.
        harness.source->fast.memory = swapped((9ULL << 30) + quint64(reading) * (256ULL << 20));
        harness.sample();
    }
    EXPECT_GE(dashboardOf(*view)->liveBinding()->drawCount(), draws + 10) << "every reading was drawn";
    ASSERT_FALSE(why.isNull()) << "the disclosure was kept";
    // Compares the object itself: an equal callout built anew would not do.
    EXPECT_EQ(view->findChild<WarningCallout *>(), callout.data());
    EXPECT_TRUE(why->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), why->button());
    // The tenth reading is 9 GiB plus 10 times 256 MiB, that is 11.5 GiB, and the text is made
    // with the same function as the expected one.
    EXPECT_TRUE(callout->callout()->messageLabel()->text().startsWith(
        SessionAnalyzer::bytes((9ULL << 30) + 10 * (256ULL << 20)) + QStringLiteral(" is swapped")))
        << "the callout shows the newest reading";
}

// The readings are always of the computer Tessary runs on: with a Mac entered by hand, the
// subtitle still names this computer, as the catalog names it, never the hand-entered model.
TEST(VitalsDashboardWiring, AHandEnteredMacLeavesTheSubtitleNamingThisComputer)
{
    HealthModelHarness harness;
    // The profile has to be in place before the scan, which is what reads it.
    harness.app.hardware->setProfile(testing::macProfile("Macmini8,1", "14.6"));
    harness.app.model->scan();
    harness.app.settle();
    const std::unique_ptr<HealthView> view = harness.screen();
    // Kept as the reference for the comparison after a model was entered by hand.
    const QString read = labelText(*dashboardOf(*view), QStringLiteral("health-vitals-subtitle"));
    EXPECT_TRUE(read.startsWith(harness.app.model->displayName() + QStringLiteral(" · macOS 14.6 · ")))
        << read.toStdString();

    // Both the model and the system differ from those scanned, so either of them leaking into the
    // subtitle would change it.
    harness.app.model->navigation().setDraftModel(QStringLiteral("MacBookPro11,3"));
    harness.app.model->navigation().setDraftOS(QStringLiteral("11.7.10"));
    harness.app.model->applyManual();
    harness.app.settle();
    turnEventLoop();
    // Makes sure the entry by hand took effect; otherwise the two subtitles would agree for no
    // good reason.
    ASSERT_TRUE(harness.app.model->manual());
    const QString entered = labelText(*dashboardOf(*view), QStringLiteral("health-vitals-subtitle"));
    EXPECT_EQ(entered, read) << "one name, the catalog's";
    EXPECT_EQ(
        entered,
        QStringLiteral("Mac mini (2018 or 2020) · macOS 14.6 · Updates every 1.5 seconds while this screen is open"));
    // With neither a name nor a system, the subtitle shrinks to its last part and leaves no stray
    // separators.
    EXPECT_EQ(DashboardContent::subtitle(std::nullopt, std::nullopt),
              QStringLiteral("Updates every 1.5 seconds while this screen is open"))
        << "a computer that was not read is not named";
}

// The wheel passing over the temperature picker while the page scrolls leaves the saved threshold
// alone and scrolls the page; with the focus, the picker takes it. While alerts are off the picker
// is disabled and drawn so.
TEST(VitalsDashboardWiring, TheWheelChangesTheAlertThresholdOnlyThroughAFocusedPicker)
{
    HealthModelHarness harness;
    // Alerts have to be on for this part, since the picker is disabled without them.
    harness.health->setAlertsEnabled(true);
    harness.health->setAlertTemperature(90);
    const std::unique_ptr<HealthView> view = harness.screen();
    QApplication::setActiveWindow(view.get());
    VitalsDashboard *dashboard = dashboardOf(*view);
    ASSERT_NE(dashboard, nullptr);
    MenuPicker *menu = dashboard->findChild<AlertsPanel *>()->temperatureMenu();
    ASSERT_TRUE(menu->isEnabled());
    // The first turn of the wheel is meant for a picker without the focus, so a focus given on
    // opening would spoil it.
    ASSERT_FALSE(menu->hasFocus());
    // True when the picker took the turn of the wheel; otherwise it goes on to the scrolling page.
    const auto wheel = [menu] {
        const QPointF inside(menu->width() / 2.0, menu->height() / 2.0);
        // An angle of -120 is one notch of an ordinary wheel, turned downwards; Qt counts in
        // eighths of a degree, so it stands for 15 degrees.
        QWheelEvent event(inside, menu->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(menu, &event);
        turnEventLoop();
        return event.isAccepted();
    };
    EXPECT_FALSE(wheel()) << "left to the page";
    // The threshold is checked in the model, in the saved preferences and in the picker's text,
    // since a change could slip into any one of them.
    EXPECT_EQ(harness.health->alertsStatus().temperature, 90);
    EXPECT_EQ(harness.app.preferences->defaults().value(QLatin1String(HealthModel::kAlertTemperatureKey)).toDouble(),
              90);
    EXPECT_EQ(menu->currentText(), QStringLiteral("90 °C"));

    menu->setFocus();
    EXPECT_TRUE(wheel());
    // One notch moves the picker one entry on, from 90 to 95.
    EXPECT_EQ(harness.health->alertsStatus().temperature, 95);

    // Taken while the picker is enabled, to compare with its look once alerts are off.
    const QImage enabled = menu->grab().toImage();
    harness.health->setAlertsEnabled(false);
    turnEventLoop();
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_NE(menu->grab().toImage(), enabled) << "drawn disabled";
}

// Health shown with the sampler just started: until its first reading arrives the readings are
// not drawn, so the first thing on screen is the settled state, never dials of "—" with a caption
// that a moment later reads otherwise.
TEST(VitalsDashboardWiring, TheFirstReadingIsTheFirstThingDrawn)
{
    HealthModelHarness harness;
    // Passing false leaves the first reading waiting in the queue, so the dashboard can be seen
    // before it arrives.
    const std::unique_ptr<HealthView> view = harness.screen(false);
    const VitalsDashboard *dashboard = dashboardOf(*view);
    ASSERT_NE(dashboard, nullptr);
    const QWidget *readings = dashboard->findChild<QWidget *>(QStringLiteral("health-readings"));
    ASSERT_NE(readings, nullptr);
    // Monitoring is already on, so the readings are hidden because none has come yet, not because
    // nothing is being measured.
    EXPECT_TRUE(harness.health->isMonitoring());
    EXPECT_FALSE(readings->isVisible());
    // The title is visible, which shows that the page is on screen and only its readings are held
    // back.
    EXPECT_TRUE(dashboard->findChild<QWidget *>(QStringLiteral("health-vitals-title"))->isVisible());

    // Lets the waiting reading through; the loop then turns once so that it is drawn.
    harness.queue->runPending();
    turnEventLoop();
    EXPECT_TRUE(readings->isVisible());
    const auto *thermal = dashboard->findChild<DialGauge *>(QStringLiteral("health-dial-thermal"));
    ASSERT_NE(thermal, nullptr);
    EXPECT_EQ(thermal->content().caption, QStringLiteral("Not available on this system"));
}

} // namespace
} // namespace corbelan

namespace corbelan {
namespace {

// A system that reports no thermal state (the kernel has no thermal zones) against one whose
// state is critical, each sampled through the program's sampler, shown on the dashboard and
// recorded: the unknown state reads as not available and raises no alert or finding.
TEST(VitalsDashboardWiring, AnUnknownThermalStateIsNotAvailableAndRaisesNothing)
{
    // Both cases go through the same steps and differ only in the thermal state, so each
    // difference in the outcome comes from it.
    const struct
    {
        const char *name;
        // No value means that the system reported no state, which is not the same as reporting a
        // normal one.
        std::optional<ThermalReading> thermal;
        QString value;
        QString caption;
        QString spoken;
        QString chip;
        // Stands for the notification and for the finding in the recorded session, which are
        // expected together or not at all.
        bool alerts;
    } cases[] = {
        {"unknown", std::nullopt, QString(), QStringLiteral("Not available on this system"),
         QStringLiteral("Thermal state not available"), QStringLiteral("Thermal not available"), false},
        {"critical", ThermalReading{ThermalLevel::Critical, std::nullopt}, QStringLiteral("Critical"),
         QStringLiteral("macOS thermal state · temperatures unavailable"), QStringLiteral("Thermal state Critical"),
         QStringLiteral("Thermal critical"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HealthModelHarness harness;
        // Without temperature sensors the dial has only the thermal state to show, as its caption
        // says in the critical case.
        harness.source->inventory.temperatures = MetricAvailability::unavailable(QStringLiteral("No sensors."));
        harness.source->fast.cpu = 0.5;
        harness.source->fast.thermal = c.thermal;
        const std::unique_ptr<HealthView> view = harness.screen();
        ASSERT_NE(view, nullptr);
        HealthModel &health = *harness.health;
        // Alerts and the recording are both started before the samples, so that they see the same
        // run of readings.
        health.setAlertsEnabled(true);
        health.startRecording();
        for (int tick = 0; tick < 8; ++tick)
            harness.sample();
        const VitalsDashboard *dashboard = dashboardOf(*view);
        ASSERT_NE(dashboard, nullptr);
        const auto *dial = dashboard->findChild<DialGauge *>(QStringLiteral("health-dial-thermal"));
        ASSERT_NE(dial, nullptr);
        EXPECT_EQ(dial->content().value, c.value);
        EXPECT_EQ(dial->content().caption, c.caption);
        EXPECT_EQ(dial->content().accessibilityValue, c.spoken);
        // An unknown state must leave the dial without a fraction; a fraction of zero would look
        // like a measured value.
        EXPECT_EQ(dial->content().fraction.has_value(), c.thermal.has_value());
        const auto *chip = qobject_cast<StatusChip *>(dashboard->findChild<ProcessorPanel *>()->accessory());
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->title(), c.chip);
        EXPECT_EQ(harness.notifications->posted.contains(QStringLiteral("Mac needs to cool down")), c.alerts)
            << harness.notifications->posted.join(u',').toStdString();

        // Ending the recording is what gives the model a selected session and its analysis, both
        // read below.
        health.stopRecording(PerformanceSession::EndReason::Stopped);
        turnEventLoop();
        const HealthSessionsStatus &sessions = health.sessionsStatus();
        ASSERT_TRUE(sessions.selected.has_value());
        // Without this check an empty recording would pass, as the loop over its points would have
        // nothing to compare.
        ASSERT_FALSE(sessions.selected->points.isEmpty());
        for (const SessionPoint &point : sessions.selected->points)
            EXPECT_EQ(point.thermal.has_value(), c.thermal.has_value());
        ASSERT_TRUE(sessions.analysis.has_value());
        const bool thermalFinding =
            std::any_of(sessions.analysis->findings.cbegin(), sessions.analysis->findings.cend(),
                        [](const SessionFinding &f) { return f.kind == SessionFinding::Kind::ThermalState; });
        // The analysis must name the thermal state only when the session really holds one that is
        // critical.
        EXPECT_EQ(thermalFinding, c.alerts);
    }
}

} // namespace
} // namespace corbelan

namespace corbelan {
namespace {

// Readings with long texts in every panel: a speed limit and thermal state, pressure, fans,
// temperatures, disks, sleep blockers, a battery and busy processes.
void fillEveryPanel(HealthModelHarness &h)
{
    using Kind = TemperatureReading::Kind;
    // A reference into the source, so what is written here is what the next sample reads.
    VitalsSample &s = h.source->fast;
    s.cpu = 0.97;
    s.perCore = {0.92, 0.41, 0.88, 0.35, 0.97, 0.52, 0.63, 0.21, 0.9, 0.95, 0.99, 0.97};
    s.memory = MemoryReading{
        24ULL << 30, 23ULL << 30, 3ULL << 30, 2ULL << 30, 4ULL << 30, 7ULL << 30, MemoryPressure::Critical};
    // The state comes without a number, as in the critical case of the test above.
    s.thermal = ThermalReading{ThermalLevel::Critical, std::nullopt};
    s.temperatures = {
        testing::temperature("CPU Core 1", Kind::Cpu, 99.5), testing::temperature("CPU Proximity", Kind::Cpu, 91),
        testing::temperature("GPU Die", Kind::Gpu, 84), testing::temperature("Battery", Kind::Battery, 41.4),
        testing::temperature("SSD", Kind::Storage, 67)};
    s.fans = {testing::fan(0, 5640, 2160, 5800, true), testing::fan(1, 3100, 2000, 6000, false, 3200)};
    s.gpuUtilization = 0.34;
    s.diskReadBytesPerSecond = 987'600'000;
    s.diskWriteBytesPerSecond = 0;
    s.networkInBytesPerSecond = 123'400'000;
    s.networkOutBytesPerSecond = 0;
    SensorInventory inventory;
    inventory.temperatures = MetricAvailability::available();
    inventory.fans = MetricAvailability::available();
    inventory.battery = MetricAvailability::available();
    inventory.profile = ThermalProfile::unknownIntel();
    h.source->inventory = inventory;
    h.source->slow.startupDisk =
        StorageReading{QStringLiteral("A startup volume with a long name"), 4'000'000'000'000, 21'400'000'000};
    // One blocker has a long reason and the other none, so both forms of the row are laid out.
    h.source->slow.sleepBlockers =
        QList<SleepBlocker>{{412, QStringLiteral("com.apple.WebKit.GPU"), SleepBlocker::Kind::Display,
                             QStringLiteral("Playing a video in a window that is partly hidden")},
                            {88, QStringLiteral("backupd"), SleepBlocker::Kind::System, QString()}};
    BatteryReading battery;
    battery.percent = 71;
    battery.cycleCount = 1612;
    battery.designCycleCount = 1000;
    battery.maximumCapacityPercent = 68;
    battery.condition = QStringLiteral("Service Recommended");
    battery.celsius = 41.2;
    h.source->slow.battery = battery;
    ProcessSnapshot processes;
    processes.top = {{400, QStringLiteral("com.apple.WebKit.WebContent (a very long name)"), 1248, 21ULL << 30},
                     {401, QStringLiteral("kernel_task"), 96, 2100ULL << 20}};
    processes.measuredCount = 212;
    processes.totalCount = 431;
    processes.measuredCPUPercent = 1400;
    processes.allCPUPercent = 1500;
    h.source->processes = processes;
}

// Painted readings whose text would be cut short when narrower than this.
int neededWidth(const QWidget &widget)
{
    // The comparison by class name spares the test the headers of these types, but a renamed class
    // would silently drop out of the check.
    if (qobject_cast<const DialGauge *>(&widget) || widget.inherits("corbelan::StatusChip")
        || widget.inherits("corbelan::Legend"))
        return widget.minimumSizeHint().width();
    // A row that can wrap may shrink to its minimum width and grow in height; one that cannot
    // needs the full width of its text.
    if (widget.inherits("corbelan::ReadingRow"))
        return widget.hasHeightForWidth() ? widget.minimumSizeHint().width() : widget.sizeHint().width();
    // Zero tells the caller that this widget has no width of its own to check.
    return 0;
}

// From the narrowest tab the window allows to a wide one, in a window as short as the smallest:
// the column never runs past the tab, no label lacks room and no painted reading is cut.
TEST(VitalsDashboardLayout, NothingIsCutAtAnyWidth)
{
    HealthModelHarness harness;
    // The source is filled before the screen opens, so the inventory is already complete when the
    // dashboard first draws.
    fillEveryPanel(harness);
    harness.health->setAlertsEnabled(true);
    const std::unique_ptr<HealthView> view = harness.screen();
    ASSERT_NE(view, nullptr);
    for (int tick = 0; tick < 16; ++tick)
        harness.sample();
    QList<int> widths;
    // From 420 to 1120 in steps of 20, which makes 36 widths.
    for (int width = 420; width <= 1120; width += 20)
        widths << width;
    // The steps meet 760 but not 759, the last compact width. Coming after 1120, the pair also
    // takes the same dashboard from wide to compact and back.
    widths << 759 << 760;
    for (const int width : widths) {
        SCOPED_TRACE(width);
        view->resize(width, 550);
        testing::layOut(*view);
        VitalsDashboard *dashboard = dashboardOf(*view);
        ASSERT_NE(dashboard, nullptr);
        // The content may be taller than the viewport and scroll, but never wider.
        EXPECT_LE(dashboard->widget()->width(), dashboard->viewport()->width());
        // Tall enough that every part is on screen for the label check.
        view->resize(width, dashboard->widget()->height() + 400);
        // The new height needs a layout pass of its own before anything is measured.
        testing::layOut(*view);
        EXPECT_EQ(testing::clippedLabelTexts(*view), "");
        for (QWidget *widget : dashboard->widget()->findChildren<QWidget *>()) {
            // Asks about visibility within the screen, which leaves out widgets whose panel is
            // hidden.
            if (!widget->isVisibleTo(view.get()))
                continue;
            const int needed = neededWidth(*widget);
            if (needed == 0)
                continue;
            EXPECT_GE(widget->width(), needed)
                << widget->metaObject()->className() << " " << widget->accessibleName().toStdString();
            // Wide enough is not all: a reading that wraps also needs the height its text takes at
            // that width.
            if (widget->hasHeightForWidth()) {
                EXPECT_GE(widget->height(), widget->heightForWidth(widget->width()))
                    << widget->metaObject()->className() << " " << widget->accessibleName().toStdString();
            }
        }
    }
}

} // namespace
} // namespace corbelan
