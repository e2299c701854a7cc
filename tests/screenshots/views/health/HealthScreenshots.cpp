/*
 * Builds Health widgets from canned, fixture or live readings and writes them as PNG files in
 * light and dark. Single panels go through Health::keep(), which adds padding; whole scrolling
 * tabs go through keepPage(), which sizes the canvas to their content; the window test resizes the
 * program's real window instead. Both helpers take a factory and call it once per appearance, so
 * widgets are created under the right appearance and discarded with their canvas. State in a
 * HealthModel outlives those widgets, so the order of calls within a test decides what later
 * pictures show.
 */
#include "app/design/DesignTesting.h"
#include "app/models/ModelTesting.h"
#include "app/views/ViewTesting.h"
#include "app/views/health/HealthModelHarness.h"
#include "app/views/health/HealthViewTesting.h"
#include "app/views/health/StartupItemsTree.h"
#include "app/views/health/workbench/WorkbenchScene.h"
#include "design/InteractiveControl.h"
#include "design/NativeCheckbox.h"
#include "design/QuietButton.h"
#include "health/SystemVitalsSource.h"
#include "health/VitalsUpdate.h"
#include "models/AppModel.h"
#include "models/PreflightModel.h"
#include "platform/PlatformServices.h"
#include "screenshots/Screenshots.h"
#include "views/health/AlertsPanel.h"
#include "views/health/HealthPanelBindings.h"
#include "views/health/HealthView.h"
#include "views/health/MemoryPanel.h"
#include "views/health/ProcessesPanel.h"
#include "views/health/ProcessorPanel.h"
#include "views/health/SensorsFootnote.h"
#include "views/health/StartupItemsView.h"
#include "views/health/ThermalPanel.h"
#include "views/health/ThisMacPanel.h"
#include "views/health/VitalsDashboard.h"
#include "views/health/instruments/CoreBars.h"
#include "views/health/instruments/DialGauge.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/InstrumentPanel.h"
#include "views/health/instruments/Legend.h"
#include "views/health/instruments/ReadingRow.h"
#include "views/health/instruments/SegmentedMeter.h"
#include "views/health/instruments/Sparkline.h"
#include "views/health/instruments/WhyDisclosure.h"
#include "views/health/workbench/WorkbenchView.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace corbelan::testing {
namespace {

using Kind = TemperatureReading::Kind;

// An M1 Mac mini: no fans, temperatures the system did not give, no battery.
SensorInventory appleSiliconInventory()
{
    SensorInventory inventory;
    // Two kinds of missing reading are mixed here: temperatures carry a reason in words, while
    // fans and battery are marked as not present and have no text.
    inventory.temperatures =
        MetricAvailability::unavailable(QStringLiteral("This Mac’s temperature sensors did not answer."));
    inventory.fans = MetricAvailability::notPresent();
    inventory.battery = MetricAvailability::notPresent();
    return inventory;
}

// Facts for a patched Mac with differences to show: the root patch was made for build 23G80 while
// the system is 23G93, and no graphics accelerator is counted. The OpenCore, patcher and root
// patch versions all agree at 2.0.2.
PatchedMacReport::Facts patchedFacts()
{
    PatchedMacReport::Facts facts;
    facts.osName = QStringLiteral("macOS Sonoma");
    facts.osVersion = QStringLiteral("14.6.1");
    facts.osBuild = QStringLiteral("23G93");
    facts.unsupportedOS = true;
    facts.openCoreVersion = QStringLiteral("2.0.2");
    facts.patcherInstalledVersion = QStringLiteral("2.0.2");
    facts.rootPatchVersion = QStringLiteral("2.0.2");
    facts.rootPatchBuild = QStringLiteral("23G80");
    facts.graphicsAccelerators = 0;
    return facts;
}

// Fixture for the panel and tab pictures. It fixes the locale and supplies links from a fake host,
// so the widgets do not depend on the links of the machine running the tests.
class Health : public ::testing::Test
{
protected:
    // Draws the widget `make` builds on the canvas at `width`, light and dark, at the height it needs.
    void keep(const std::function<QWidget *()> &make, const QString &name, int width)
    {
        // The factory must return a new widget on each call, because the one from the light pass
        // goes away with its canvas.
        for (const bool dark : {false, true}) {
            AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
            QWidget *content = make();
            auto *padded = new QWidget;
            auto *layout = new QVBoxLayout(padded);
            layout->setContentsMargins(Theme::Space::xl, Theme::Space::xl, Theme::Space::xl, Theme::Space::xl);
            layout->addWidget(content);
            CanvasHost canvas(padded);
            canvas.resize(width, 100);
            canvas.show();
            QApplication::processEvents();
            // The height of 100 was only a start. Wrapped text makes the height depend on the
            // width, so the layout is asked for its height at this width when it can tell;
            // otherwise the size hint is enough.
            const int height = canvas.layout()->hasHeightForWidth() ? canvas.layout()->totalHeightForWidth(width)
                                                                    : canvas.sizeHint().height();
            // The minimum hint wins when it is larger, so content with a fixed or minimum height
            // is not squeezed.
            canvas.resize(width, std::max(height, canvas.minimumSizeHint().height()));
            QApplication::processEvents();
            keepScreenshot(canvas, inAppearance(QStringLiteral("health-") + name, dark));
        }
    }

    LocaleScope locale{americanEnglish()};
    FakeLinkHost system{14, {QStringLiteral("/Library/Application Support/Dortania/OpenCore-Patcher.app")}};
    // Taken from the host above, so the two fields must stay in this order: members are
    // initialised as declared.
    HealthLinks links = system.links();
};

TEST_F(Health, Dials)
{
    keep(
        [] {
            auto *row = new QWidget;
            auto *grid = new QGridLayout(row);
            grid->setHorizontalSpacing(Theme::Space::l);
            grid->setVerticalSpacing(Theme::Space::xl);
            // Besides ordinary values, the list covers the edges of the fraction: none at all for
            // the GPU, exactly 0 for the disk, and 1.3, beyond a full dial, for the network with a
            // number too long for its space.
            const QList<DialGauge::Content> dials = {
                {"CPU", 0.71, "71", "%", "8 cores, busy", Tone::Neutral, "dial-cpu", "71 percent", std::nullopt},
                {"Memory", 0.69, "69", "%", "Pressure elevated", Tone::Caution, "dial-memory", "69 percent",
                 std::nullopt},
                {"CPU temp", 0.97, "97", "°C", "Near this processor’s limit of 100 °C", Tone::Caution, "dial-heat",
                 "97 degrees", std::nullopt},
                {"Fan", 0.95, "5,640", "rpm", "At its reported max of 5,800 rpm", Tone::Info, "dial-fan", "5,640 rpm",
                 std::nullopt},
                {"Speed limit", 0.92, "92", "%", "macOS is slowing the processor to cool it down", Tone::Critical,
                 "dial-limit", "92 percent", std::nullopt},
                {"GPU", std::nullopt, "", "%", "Not reported on this Mac", Tone::Neutral, "dial-gpu", "not reported",
                 std::nullopt},
                {"Disk", 0.0, "0", "MB/s", "Idle", Tone::Positive, "dial-disk", "0", std::nullopt},
                {"Network", 1.3, "1,234,567", "B/s", "A long number shrinks, then is cut", Tone::Info, "dial-net",
                 "1,234,567 bytes per second", std::nullopt},
            };
            // Four dials to a row: index 5 lands in row 1, column 1, and the eight dials fill two
            // rows. Top alignment keeps the dials level when their captions wrap to different
            // heights.
            for (int i = 0; i < dials.size(); ++i)
                grid->addWidget(new DialGauge(dials[i]), i / 4, i % 4, Qt::AlignTop | Qt::AlignHCenter);
            return row;
        },
        QStringLiteral("dials"), 820);
}

TEST_F(Health, Instruments)
{
    keep(
        [] {
            auto *panel = new InstrumentPanel(QStringLiteral("Instruments"), QStringLiteral("instruments"));
            QVBoxLayout *content = panel->contentLayout();
            QList<double> history;
            // A wave between 5 and 55, with the last 19 points (71 to 89) lifted by 30, so the
            // line ends in a clear jump.
            for (int i = 0; i < 90; ++i)
                history << 30 + 25 * std::sin(i / 7.0) + (i > 70 ? 30 : 0);
            auto *line = new Sparkline({history, std::nullopt, 0, Tone::Info, std::nullopt});
            line->setFixedHeight(56);
            content->addWidget(line);
            // The 1.4 goes above the 1.0 passed as the second value; the line before passes no
            // such value.
            auto *hot = new Sparkline({{0.2, 0.5, 0.9, 1.4, 0.8, 0.6}, 1.0, 0, Tone::Caution, 12});
            hot->setFixedHeight(40);
            content->addWidget(hot);
            // The three shares add up to 0.70, so the meter is drawn with part of the whole
            // unaccounted for.
            content->addWidget(new SegmentedMeter({{"app", 0.38, Theme::Color::accent},
                                                   {"wired", 0.19, Theme::Color::tone(Tone::Info).withAlpha(0.55)},
                                                   {"compressed", 0.13, Instrument::caution}}));
            // The legend colours repeat those given to the meter's segments, including the 0.55
            // alpha; change them together or the key no longer matches.
            auto *legends = new QHBoxLayout;
            legends->setSpacing(Theme::Space::m);
            legends->addWidget(new Legend(Theme::Color::accent, QStringLiteral("App")));
            legends->addWidget(new Legend(Theme::Color::tone(Tone::Info).withAlpha(0.55), QStringLiteral("Wired")));
            legends->addWidget(new Legend(Instrument::caution, QStringLiteral("Compressed")));
            legends->addStretch(1);
            content->addLayout(legends);
            // Few cores first, with both ends, 0 and 1, and the close neighbours 0.85 and 0.86.
            content->addWidget(new CoreBars({0, 0.2, 0.85, 0.86, 1, 0.5, 0.33, 0.7}));
            QList<double> many;
            // Twenty cores, to show the bars when there are many: the loads run 0, 0.25, 0.5,
            // 0.75, 1 and repeat four times.
            for (int i = 0; i < 20; ++i)
                many << (i % 5) / 4.0;
            content->addWidget(new CoreBars(many));
            content->addWidget(
                new ReadingRow({"Speed limit", "92%", Tone::Caution, QStringLiteral("Below full speed")}));
            content->addWidget(new ReadingRow({"Swap", "None", Tone::Neutral, std::nullopt}));
            auto *why = new WhyDisclosure(QStringLiteral("The processor stayed above 95 °C for two minutes while "
                                                         "the fans ran at their top speed."),
                                          HealthLevel::Investigate, QStringLiteral("why"));
            content->addWidget(why);
            // Opened before the panel is returned, so keep() measures the height with the
            // explanation showing.
            why->button()->activate();
            return panel;
        },
        QStringLiteral("instruments"), 460);
}

TEST_F(Health, ProcessorMemoryAndThermalPanels)
{
    // The lambdas below copy this update, so the light and dark pictures of a panel show the same
    // readings.
    const VitalsUpdate update = busyIntelUpdate();
    keep(
        [update] {
            auto *panel = new ProcessorPanel;
            panel->setSample(update.sample);
            return panel;
        },
        QStringLiteral("processor"), 420);
    keep(
        [update] {
            auto *panel = new MemoryPanel;
            panel->setSample(update.sample);
            return panel;
        },
        QStringLiteral("memory"), 420);
    keep(
        [update] {
            auto *panel = new ThermalPanel;
            // The inventory is optional in an update and is dereferenced here, so
            // busyIntelUpdate() has to supply one.
            panel->setReadings(update.sample, *update.inventory);
            return panel;
        },
        QStringLiteral("thermal"), 420);
    keep(
        [] {
            auto *panel = new ThermalPanel;
            // An empty sample together with an inventory that lacks the sensors: the panel has to
            // explain the gaps instead of showing figures.
            panel->setReadings(VitalsSample{}, appleSiliconInventory());
            return panel;
        },
        QStringLiteral("thermal-unavailable"), 420);
}

TEST_F(Health, ThisMacProcessesAlertsAndFootnote)
{
    const VitalsUpdate update = busyIntelUpdate();
    keep([this] { return new ThisMacPanel(PatchedMacReport(patchedFacts()), links, [] {}); },
         QStringLiteral("this-mac"), 560);
    keep(
        [this, update] {
            auto *panel = new ProcessesPanel(links);
            panel->setSnapshot(update.processes);
            return panel;
        },
        QStringLiteral("processes"), 560);
    keep(
        [this] {
            auto *panel = new ProcessesPanel(links);
            // No snapshot at all, which is different from a snapshot with an empty process list.
            panel->setSnapshot(std::nullopt);
            return panel;
        },
        QStringLiteral("processes-measuring"), 560);
    keep(
        [] {
            auto *panel = new AlertsPanel;
            panel->setState(true, 95, QStringLiteral("Memory pressure is critical"));
            return panel;
        },
        QStringLiteral("alerts"), 560);
    keep(
        [] {
            auto *footnote = new SensorsFootnote;
            footnote->setInventory(appleSiliconInventory());
            return footnote;
        },
        QStringLiteral("footnote"), 560);
}

// The frame over a recording in its second hour, with the vitals panels bound to the model as
// the page under the tabs.
TEST_F(Health, Frame)
{
    HealthModelHarness harness;
    HealthModel &health = *harness.health;
    // The section is made visible and the recording started before the first reading is delivered,
    // so both readings fall within the recording.
    health.setSectionVisible(true);
    health.startRecording();
    harness.deliver(0, busyIntelUpdate());
    // 3,725 seconds is 1 hour, 2 minutes and 5 seconds, enough for the elapsed time to need an
    // hours part.
    harness.deliver(3725, busyIntelUpdate());
    keep(
        [&harness, &health, this] {
            // The tab argument is ignored, so whichever tab the view asks for gets this same page.
            // The panels are given no readings directly; they take them from the model they are
            // bound to.
            const auto vitals = [&health, this](HealthTab, QWidget *parent) {
                auto *page = new QWidget(parent);
                auto *grid = new QGridLayout(page);
                grid->setContentsMargins(Theme::Space::xl, Theme::Space::l, Theme::Space::xl, Theme::Space::l);
                grid->setSpacing(Theme::Space::m);
                auto *processor = new ProcessorPanel;
                bindToHealth(*processor, health);
                auto *memory = new MemoryPanel;
                bindToHealth(*memory, health);
                auto *thermal = new ThermalPanel;
                bindToHealth(*thermal, health);
                auto *processes = new ProcessesPanel(links);
                bindToHealth(*processes, health);
                auto *alerts = new AlertsPanel;
                bindToHealth(*alerts, health);
                auto *footnote = new SensorsFootnote;
                bindToHealth(*footnote, health);
                grid->addWidget(processor, 0, 0);
                grid->addWidget(memory, 0, 1);
                grid->addWidget(thermal, 1, 0);
                grid->addWidget(processes, 1, 1);
                // Alerts and the footnote span both columns below the two rows of panels.
                grid->addWidget(alerts, 2, 0, 1, 2);
                grid->addWidget(footnote, 3, 0, 1, 2);
                return page;
            };
            return new HealthView(*harness.app.model, health, vitals);
        },
        QStringLiteral("frame"), 1040);
}

// A session recorded from the fake sampler with a mark, stopped and analysed by the model, then
// the Workbench list, the detail and a comparison of two recordings.
TEST_F(Health, Workbench)
{
    HealthProgram program;
    HealthModel &health = program.health();
    health.setSectionVisible(true);
    recordTwoSessions(program);
    // Builds a new view over the same model each time. What the view shows therefore depends on
    // the session and comparison the model holds when the picture is taken.
    const auto page = [&program, &health] {
        auto *view = new WorkbenchView(program.model(), health);
        // keep() sizes its canvas from layout hints, and a scrolling view's hint does not cover
        // its whole content. The minimum height gives the long page room.
        view->setMinimumHeight(2700);
        return view;
    };
    keep(page, QStringLiteral("workbench-detail"), 1100);
    // The page after the user opened the mark's explanation and then chose a comparison: the
    // explanation stays open above the new comparison.
    keep(
        [&health, &page] {
            // The model outlives each view, so the comparison chosen in the light pass would still
            // be set when the dark pass begins. Clearing it makes both passes start from the same
            // state.
            health.compare(std::nullopt);
            QWidget *view = page();
            // The explanation is opened first and the comparison chosen second; the other order
            // would not show that it stays open when the comparison changes.
            if (auto *why = view->findChild<WhyDisclosure *>())
                why->button()->activate();
            if (auto *picker = view->findChild<QComboBox *>(QStringLiteral("workbench-compare-picker"))) {
                picker->setCurrentIndex(1);
                // setCurrentIndex() does not emit activated(), which QComboBox sends only for a
                // user's choice, so the signal is emitted by hand.
                emit picker->activated(1);
            }
            QCoreApplication::sendPostedEvents();
            // The plain call above does not deliver deferred deletions when no event loop is
            // running, so they are asked for by type. Otherwise widgets already replaced could
            // still be in the picture.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return view;
        },
        QStringLiteral("workbench-detail-compared"), 1100);
    keep(page, QStringLiteral("workbench-detail-700"), 700);
    // Sessions are listed newest first, so last() is the older of the two recordings.
    health.compare(health.sessionsStatus().sessions.last().id);
    keep(page, QStringLiteral("workbench-comparison"), 1100);
    // Closing the session brings back the list, so this comes after the pictures that need an open
    // session.
    health.closeSession();
    keep(page, QStringLiteral("workbench-list"), 1100);
}

// The Workbench in the program's own window, 800 and 1,100 px wide with the sidebar shown, light
// and dark, the window as tall as the page so all of it shows: the open session, the session
// compared with the other recording, the list (also with a title of 80 characters) and a recording
// under way.
// health-window-<face>-<width>-<appearance>.png.
TEST(HealthWindow, Workbench)
{
    for (const bool dark : {false, true}) {
        const AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        // A new program for each appearance, because the steps below rename a session and start a
        // recording; the dark pass must not inherit either.
        HealthProgram program;
        // The program has an appearance preference of its own, so it is set to agree with the
        // scope above.
        program.app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark
                                                              : Preferences::Appearance::Light);
        recordTwoSessions(program);
        HealthModel &health = program.health();
        program.showTab(HealthTab::Workbench);
        // Both ids are read once at the start, so the later steps keep pointing at the same two
        // recordings whatever happens to the list.
        const QUuid newest = health.sessionsStatus().sessions.first().id;
        const QUuid older = health.sessionsStatus().sessions.last().id;
        // These steps run in order on one program and build on each other: the comparison needs
        // the session opened before it, the plain list is drawn before the rename changes its
        // title, and the new recording comes last.
        const std::pair<const char *, std::function<void()>> faces[] = {
            {"session", [&] { health.open(newest); }},
            {"compared", [&] { health.compare(older); }},
            {"list", [&] { health.closeSession(); }},
            // The longest title the store keeps, cut to the row.
            {"list-long-title",
             [&] {
                 health.rename(newest, QStringLiteral("Migration rehearsal with the external display, the dock and "
                                                      "two USB drives on it"));
                 health.closeSession();
             }},
            {"recording", [&] { startRecording(program); }},
        };
        for (const auto &[face, show] : faces) {
            show();
            program.settle();
            for (const int width : {800, 1100}) {
                // Back to 760 high before measuring, as the previous picture may have left the
                // window much taller. The new width has to be laid out first, because it decides
                // how lines wrap and so how tall the page is.
                program.window()->resize(width, 760);
                program.settle();
                layOut(*program.window());
                const auto *page = program.window()->findChild<QScrollArea *>(QStringLiteral("health-workbench"));
                ASSERT_NE(page, nullptr);
                // Adds just the part of the page that does not fit. With content 1,900 high in a
                // viewport of 640, the window grows by 1,260 to 2,020; a page that already fits
                // leaves it at 760.
                program.window()->resize(width,
                                         760 + std::max(0, page->widget()->height() - page->viewport()->height()));
                program.settle();
                layOut(*program.window());
                // The face and width go into the name, for example health-window-session-800,
                // before the appearance is added.
                keepScreenshot(
                    *program.window(),
                    inAppearance(QStringLiteral("health-window-%1-%2").arg(QLatin1String(face)).arg(width), dark));
            }
        }
    }
}

} // namespace
} // namespace corbelan::testing

namespace corbelan::testing {
namespace {

// Draws a whole tab page as the Health section shows it: on the canvas, `width` wide and as tall
// as its content, light and dark. Writes build/screenshots/health-<name>-<appearance>.png.
void keepPage(const std::function<QScrollArea *()> &make, const QString &name, int width)
{
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        // Made anew for each appearance and removed with its canvas, as in keep(), but placed on
        // the canvas without extra padding.
        QScrollArea *page = make();
        CanvasHost canvas(page);
        canvas.resize(width, 100);
        canvas.show();
        QApplication::processEvents();
        // Wrapped lines count: the height for this width, not the one-line hint.
        const QWidget *content = page->widget();
        // The size hint also counts as a lower limit, in case the height for this width comes out
        // smaller.
        canvas.resize(width, content->hasHeightForWidth()
                                 ? std::max(content->heightForWidth(width), content->sizeHint().height())
                                 : content->sizeHint().height());
        QApplication::processEvents();
        // The layout just done may have made the content taller than estimated. The canvas can
        // only grow here, so nothing already visible is cut off.
        canvas.resize(width, std::max(canvas.height(), content->height()));
        QApplication::processEvents();
        keepScreenshot(canvas, inAppearance(QStringLiteral("health-") + name, dark));
    }
}

// The whole Vitals tab from canned updates with slow readings, compact and wide, light and dark.
TEST_F(Health, Dashboard)
{
    HealthModelHarness harness;
    HealthModel &health = *harness.health;
    health.setSectionVisible(true);
    VitalsUpdate update = busyIntelUpdate();
    SlowVitals slow;
    slow.startupDisk = StorageReading{QStringLiteral("Macintosh HD"), 500'000'000'000, 21'400'000'000};
    // One blocker of each kind used here, the first with a reason and the second with an empty
    // one, so the row without a reason is drawn too.
    slow.sleepBlockers = QList<SleepBlocker>{
        {412, QStringLiteral("Music"), SleepBlocker::Kind::Display, QStringLiteral("Playing audio")},
        {88, QStringLiteral("backupd"), SleepBlocker::Kind::System, QString()}};
    BatteryReading battery;
    battery.percent = 71;
    battery.onExternalPower = true;
    battery.cycleCount = 612;
    battery.designCycleCount = 1000;
    battery.maximumCapacityPercent = 78;
    battery.celsius = 31.2;
    slow.battery = battery;
    update.slow = slow;
    update.sample.diskReadBytesPerSecond = 2'400'000;
    update.sample.networkInBytesPerSecond = 48'000;
    harness.deliver(0, update);
    // The same update again, 1.5 seconds later, so the model has two moments to work with and not
    // just a single reading.
    harness.deliver(1.5, update);
    for (const int width : {700, 760, 1000})
        keepPage([&] { return new VitalsDashboard(*harness.app.model, health, links); },
                 QStringLiteral("dashboard-%1").arg(width), width);
}

// The Vitals tab while a Mac entered by hand is assessed: the readings, and the subtitle, stay
// those of the computer Tessary runs on (a Mac mini read as this Mac).
TEST_F(Health, DashboardWithAHandEnteredMac)
{
    HealthModelHarness harness;
    HardwareProfile thisMac = macProfile("Macmini8,1", "14.6");
    thisMac.modelName = QStringLiteral("Mac mini");
    harness.app.hardware->setProfile(thisMac);
    // This computer is scanned and settled first; only then is the other Mac entered. That way the
    // model knows both, and the picture can show which of them the dashboard follows.
    harness.app.model->scan();
    harness.app.settle();
    harness.app.model->navigation().setDraftModel(QStringLiteral("MacBookPro11,3"));
    harness.app.model->navigation().setDraftOS(QStringLiteral("11.7.10"));
    harness.app.model->applyManual();
    harness.app.settle();
    HealthModel &health = *harness.health;
    health.setSectionVisible(true);
    VitalsUpdate update = busyIntelUpdate();
    // The canned update describes a Mac with a battery, which a Mac mini lacks, so the inventory
    // is changed to match the profile above.
    update.inventory->battery = MetricAvailability::notPresent();
    harness.deliver(0, update);
    harness.deliver(1.5, update);
    keepPage([&] { return new VitalsDashboard(*harness.app.model, health, links); },
             QStringLiteral("dashboard-hand-entered"), 1000);
}

// Some work for the processor between two readings, so the live figures move.
double busyWork(int rounds)
{
    // The divisor runs from 1 to 7 and is never zero: i = 6 gives 7, and i = 7 gives 1 again. The
    // sum is returned so that the work has a result to use.
    double sum = 0;
    for (int i = 1; i <= rounds; ++i)
        sum += std::sqrt(double(i)) / double(i % 7 + 1);
    return sum;
}

// The Vitals tab from this machine's own readings: the system vitals source over the platform's
// readers, read a few times with work in between.
TEST_F(Health, LiveDashboard)
{
    HealthModelHarness harness;
    HealthModel &health = *harness.health;
    health.setSectionVisible(true);
    SystemVitalsSource live(PlatformServices::system());
    // The sensors are discovered once, and the same inventory goes into each update.
    const SensorInventory inventory = live.discover();
    // Writing to a volatile keeps the compiler from dropping the loop whose result nothing else
    // reads.
    volatile double sink = 0;
    for (int reading = 0; reading < 4; ++reading) {
        sink = sink + busyWork(40'000'000);
        VitalsUpdate update;
        update.sample = live.sampleFast(QDateTime::currentDateTimeUtc());
        update.slow = live.sampleSlow(QDateTime::currentDateTimeUtc());
        update.processes = live.sampleProcesses(QDateTime::currentDateTimeUtc(), 8);
        update.inventory = inventory;
        // The model is told the readings are 1.5 seconds apart, at 0, 1.5, 3 and 4.5, however long
        // the work really took. The figures come from the machine, so these pictures differ from
        // run to run.
        harness.deliver(1.5 * reading, update);
    }
    for (const int width : {700, 760, 1000})
        keepPage([&] { return new VitalsDashboard(*harness.app.model, health, links); },
                 QStringLiteral("dashboard-live-%1").arg(width), width);
}

// The Startup Items tab over a fixture tree read by the real inventory, with one row's details
// open, and the same with Apple's items shown.
TEST_F(Health, StartupItems)
{
    HealthModelHarness harness;
    StartupItemsTree tree;
    // The fixture items are in place before the Startup tab is chosen. The queued work is then run
    // and the posted events delivered, so the inventory is ready before a view is built.
    harness.startupItems = livedInMac(tree);
    harness.health->setTab(HealthTab::Startup);
    harness.executor->runAll();
    QCoreApplication::sendPostedEvents();
    // Whether a file manager answers the Show buttons.
    bool fileManager = true;
    // This lambda sees fileManager by reference, but each view's callback copies it when the view
    // is built. A change to the flag therefore affects only views made afterwards.
    const auto page = [&harness, &fileManager, this](bool apple) {
        auto *view =
            new StartupItemsView(*harness.health, links, [fileManager](const QString &path) -> std::optional<QString> {
                // No value means the file was shown; otherwise the returned text is the message
                // for the user.
                if (fileManager)
                    return std::nullopt;
                return PreflightModel::noFileManagerMessage(path);
            });
        const auto press = [view](const QString &name) {
            // Pressing a control can replace others, and the old ones stay findable until their
            // deferred deletion runs. Clearing them first makes findChild() return the live
            // control.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (auto *control = view->findChild<InteractiveControl *>(name))
                control->activate();
        };
        press(QStringLiteral("startup-details-com.dropbox.DropboxMacUpdate.agent"));
        press(QStringLiteral("startup-details-com.example.oldvpn.helper"));
        if (apple)
            press(QStringLiteral("startup-show-apple"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view;
    };
    keepPage([&] { return page(false); }, QStringLiteral("startup-items"), 1000);
    // Off macOS the settings button says why nothing opened; without a file manager the first
    // Show File button says so under itself.
    FakeLinkHost linux;
    // Swapped before the next view is built, since the view is handed the links when it is
    // constructed.
    links = linux.links();
    fileManager = false;
    keepPage(
        [&] {
            QScrollArea *view = page(false);
            // Several rows can have a button with the same name; findChild() returns one match, so
            // one reveal button is pressed.
            for (const char *name : {"startup-open-settings", "startup-reveal"})
                if (auto *control = view->findChild<InteractiveControl *>(QLatin1String(name)))
                    control->activate();
            QCoreApplication::sendPostedEvents();
            // Posted updates go first and deletions second, so the messages are in place and the
            // widgets they replaced are gone before the page is measured.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return view;
        },
        QStringLiteral("startup-items-700"), 700);
    fileManager = true;
    keepPage([&] { return page(true); }, QStringLiteral("startup-items-apple"), 760);
}

} // namespace
} // namespace corbelan::testing
