#include "app/views/health/HealthModelHarness.h"
#include "design/KeyValueRow.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "design/ThemedLabel.h"
#include "models/NavigationState.h"
#include "models/SavedMacsModel.h"
#include "platform/SystemNames.h"
#include "views/library/MacLibrarySheet.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace corbelan::testing {
namespace {

const char *const kQuietMark =
    " looked ordinary here, so the delay may come from the network, a single app, or the disk.";
const char *const kVitalsCadence = " · Updates every 1.5 seconds while this screen is open";

// A screen's text as the person reads it: a label's, or a button's title.
QString shownText(const QWidget &root, const QString &name)
{
    if (const auto *label = root.findChild<QLabel *>(name))
        return label->text();
    if (const auto *button = root.findChild<NativeButton *>(name))
        return button->title();
    return QStringLiteral("<no ") + name + QLatin1Char('>');
}

// The Health section's screen as the window builds it, on the chosen tab.
std::unique_ptr<HealthView> healthOn(HealthModelHarness &harness, HealthTab tab)
{
    std::unique_ptr<HealthView> view = harness.screen();
    harness.health->setTab(tab);
    harness.executor->runAll();
    turnEventLoop();
    return view;
}

// The My Macs sheet as the window builds it, after a check-in of this Mac read as `reading`.
QString checkinMessage(HealthModelHarness &harness, const HardwareProfile &reading)
{
    harness.app.checkinReading.profile = reading;
    MacLibrarySheet sheet(*harness.app.model);
    sheet.show();
    auto *checkIn = sheet.findChild<NativeButton *>(QStringLiteral("library-record-health"));
    if (!checkIn)
        return QStringLiteral("<no check-in button>");
    checkIn->activate();
    harness.app.settle();
    turnEventLoop();
    return shownText(sheet, QStringLiteral("library-maintenance-message"));
}

// The last next step shown on the finding card named `name`.
QString lastStepOf(const QWidget &view, const QString &name)
{
    const QWidget *card = view.findChild<QWidget *>(name);
    const QWidget *steps = card ? card->findChild<QWidget *>(QStringLiteral("workbench-finding-steps")) : nullptr;
    if (!steps)
        return QStringLiteral("<no next step>");
    return steps->findChildren<ThemedLabel *>().constLast()->text();
}

// The last next step of the finding `card` ("marker", "cpu") of a recording of `reading`s, a
// slowdown marked in it with `mark`, on the Workbench page that opens when the recording stops.
QString findingStep(HealthModelHarness &harness, const VitalsSample &reading, const char *card, bool mark)
{
    const std::unique_ptr<HealthView> view = healthOn(harness, HealthTab::Workbench);
    harness.source->fast = reading;
    harness.health->startRecording();
    for (int sample = 0; sample < 40; ++sample) {
        harness.sample();
        if (mark && sample == 25)
            harness.health->markSlowdown();
    }
    harness.health->stopRecording(PerformanceSession::EndReason::Stopped);
    turnEventLoop();
    return lastStepOf(*view, QStringLiteral("workbench-finding-") + QLatin1String(card));
}

// The next step of the finding about a slowdown marked in a quiet minute of `reading`s.
QString quietMarkStep(HealthModelHarness &harness, const VitalsSample &reading)
{
    return findingStep(harness, reading, "marker", true);
}

// The Vitals subtitle, this Mac read as a MacBook Air (M2, 2022) on Sonoma; with `handEntered`,
// while a Mac typed in by hand is assessed.
QString vitalsSubtitle(HealthModelHarness &harness, bool handEntered)
{
    const std::unique_ptr<HealthView> view = healthOn(harness, HealthTab::Vitals);
    if (handEntered) {
        harness.app.model->navigation().setDraftModel(QStringLiteral("MacBookPro11,3"));
        harness.app.model->navigation().setDraftOS(QStringLiteral("11.7.10"));
        harness.app.model->applyManual();
        harness.app.settle();
        turnEventLoop();
        if (!harness.app.model->manual())
            return QStringLiteral("<not assessing the hand-entered Mac>");
    }
    return shownText(*view, QStringLiteral("health-vitals-subtitle"));
}

// A startup item whose program is inside an app, present or removed.
StartupItem itemOfAnApp(bool programExists)
{
    StartupItem item;
    item.label = QStringLiteral("com.example.sync.agent");
    item.plist = QStringLiteral("/Library/LaunchAgents/com.example.sync.agent.plist");
    item.program = QStringLiteral("/Applications/Example Sync.app/Contents/MacOS/agent");
    item.programExists = programExists;
    item.summary = QStringLiteral("Keeps Example Sync running.");
    return item;
}

// The words of the item's open details on the Startup Items tab: `name` is a button or a note.
QString startupDetail(HealthModelHarness &harness, bool programExists, const QString &name)
{
    harness.startupItems = {itemOfAnApp(programExists)};
    const std::unique_ptr<HealthView> view = healthOn(harness, HealthTab::Startup);
    auto *details = view->findChild<QuietButton *>(QStringLiteral("startup-details-com.example.sync.agent"));
    if (!details)
        return QStringLiteral("<no details button>");
    details->activate();
    turnEventLoop();
    if (!name.isEmpty())
        return shownText(*view, name);
    // The leftover's note: the last text of the details.
    const auto *box = view->findChild<QWidget *>(QStringLiteral("startup-item-details"));
    return box ? box->findChildren<ThemedLabel *>().constLast()->text() : QStringLiteral("<no details>");
}

// The Vitals footnote's line about a missing battery, this computer read as `model`.
QString batteryLine(HealthModelHarness &harness, const char *model)
{
    harness.app.hardware->setProfile(macProfile(model, "14.6"));
    harness.app.model->scan();
    harness.app.settle();
    harness.source->inventory.battery = MetricAvailability::notPresent();
    const std::unique_ptr<HealthView> view = healthOn(harness, HealthTab::Vitals);
    const auto *line = view->findChild<QLabel *>(QStringLiteral("health-footnote-battery"));
    if (!line || !line->isVisibleTo(view.get()))
        return QStringLiteral("<no battery line>");
    return line->text();
}

// The footnote of the Startup Items tab after a scan that found one of its folders.
QString startupFootnote(HealthModelHarness &harness)
{
    harness.startupFolders = {{StartupItem::Scope::Agent, QStringLiteral("/Library/LaunchAgents"), true},
                              {StartupItem::Scope::Daemon, QStringLiteral("/Library/LaunchDaemons"), false}};
    const std::unique_ptr<HealthView> view = healthOn(harness, HealthTab::Startup);
    const QString note = shownText(*view, QStringLiteral("startup-checked"));
    // The time of the scan comes between the folders and the rest.
    return note.mid(note.indexOf(QStringLiteral(". ")) + 2);
}

// The Overview's hardware details, this Mac read with 16 GB of memory: the Memory row's value.
QString overviewMemory(HealthModelHarness &harness)
{
    HardwareProfile mac = macProfile("Mac14,2", "14.6");
    mac.memoryBytes = 16ULL << 30;
    harness.app.hardware->setProfile(mac);
    harness.app.model->scan();
    harness.app.settle();
    harness.app.preferences->setShowTechnicalDetails(true);
    harness.app.model->setSection(AppSection::Overview);
    const std::unique_ptr<QWidget> page(
        makeSectionScreen(AppSection::Overview, *harness.app.model, *harness.app.preferences, nullptr));
    turnEventLoop();
    for (const KeyValueRow *row : page->findChildren<KeyValueRow *>())
        if (row->keyLabel()->text() == QLatin1String("Memory"))
            return row->valueLabel()->text();
    return QStringLiteral("<no Memory row>");
}

// The Overview's hardware details, this Mac's tools giving no memory size: the Memory row's value
// and any note about it.
QString overviewMemoryReadHere(HealthModelHarness &harness)
{
    HardwareProfile mac = macProfile("Mac14,2", "14.6");
    mac.memoryBytes.reset();
    mac.warnings << QStringLiteral("Installed memory is unavailable.");
    harness.app.hardware->setProfile(mac);
    harness.app.model->scan();
    harness.app.settle();
    harness.app.preferences->setShowTechnicalDetails(true);
    harness.app.model->setSection(AppSection::Overview);
    const std::unique_ptr<QWidget> page(
        makeSectionScreen(AppSection::Overview, *harness.app.model, *harness.app.preferences, nullptr));
    turnEventLoop();
    QStringList shown;
    for (const KeyValueRow *row : page->findChildren<KeyValueRow *>())
        if (row->keyLabel()->text() == QLatin1String("Memory") || row->valueLabel()->text().contains(u"memory"))
            shown << row->keyLabel()->text() + QStringLiteral(": ") + row->valueLabel()->text();
    return shown.join(QStringLiteral(" | "));
}

// What the Vitals alerts are for, the newest reading being `reading`.
QString alertsExplanation(HealthModelHarness &harness, const VitalsSample &reading)
{
    harness.source->fast = reading;
    const std::unique_ptr<HealthView> view = healthOn(harness, HealthTab::Vitals);
    harness.sample();
    return shownText(*view, QStringLiteral("health-alerts-explanation"));
}

// The idle recording card's promise, the sampler having found `inventory` here.
QString idleCard(HealthModelHarness &harness, const SensorInventory &inventory)
{
    harness.source->inventory = inventory;
    const std::unique_ptr<HealthView> view = healthOn(harness, HealthTab::Workbench);
    harness.sample();
    return shownText(*view, QStringLiteral("workbench-idle-text"));
}

// The Overview's health row; with `inventory`, after Vitals was open once and found it.
QString overviewHealth(HealthModelHarness &harness, const std::optional<SensorInventory> &inventory)
{
    if (inventory) {
        harness.source->inventory = *inventory;
        healthOn(harness, HealthTab::Vitals).reset();
    }
    harness.app.model->setSection(AppSection::Overview);
    const std::unique_ptr<QWidget> page(
        makeSectionScreen(AppSection::Overview, *harness.app.model, *harness.app.preferences, nullptr));
    turnEventLoop();
    return shownText(*page, QStringLiteral("overview-health-subtitle"));
}

struct WordsCase
{
    const char *name;
    std::function<QString(HealthModelHarness &)> shown;
    QString expected;
};

// The words a new user meets on these screens, each built as the program builds it (the app
// model over the shipped knowledge, the Health section from the window's screen factory, the My
// Macs sheet) and read off the screen: texts as the design quotes them, sentences that name only
// what was read, one name for this computer, and the system's own file manager.
TEST(ScreenWords, ReadAsTheDesignWordsThem)
{
    const SystemNames &system = SystemNames::current();
    const QString macBookAir =
        QStringLiteral("MacBook Air (M2, 2022) · macOS 14.6") + QString::fromUtf8(kVitalsCadence);
    VitalsSample cpuOnly;
    cpuOnly.cpu = 0.3;
    VitalsSample cpuAndMemory = cpuOnly;
    cpuAndMemory.memory = MemoryReading{16ULL << 30, 6ULL << 30, 1ULL << 30, 0, 4ULL << 30, 0, MemoryPressure::Normal};
    VitalsSample thermalRead = cpuAndMemory;
    thermalRead.thermal = ThermalReading{ThermalLevel::Nominal, 100};
    SensorInventory sensorsRead;
    sensorsRead.temperatures = MetricAvailability::available();
    sensorsRead.fans = MetricAvailability::available();
    sensorsRead.battery = MetricAvailability::notPresent();
    sensorsRead.speedLimit = MetricAvailability::available();
    SensorInventory nothingRead = sensorsRead;
    nothingRead.temperatures = MetricAvailability::unavailable(QStringLiteral("No sensors"));
    nothingRead.fans = MetricAvailability::notPresent();
    nothingRead.speedLimit = MetricAvailability::notPresent();
    const QString alertsRest =
        QStringLiteral("memory pressure turns critical, or the startup disk drops below 10 GB. High temperatures "
                       "during heavy work are normal, so the temperature alert is optional. Each alert repeats at most "
                       "every 15 minutes. Watching uses well under 1% of one core and stops when you quit Tessary.");
    const QString spacing = QString::number(HealthModel::recordingPointSpacing()) + QStringLiteral(" seconds.");
    const QString idleStart =
        QStringLiteral("Start recording, then do whatever makes your Mac slow, hot or loud. Tessary saves ");
    const WordsCase cases[] = {
        {"the alerts where the system reports a thermal state and a speed limit",
         [thermalRead](HealthModelHarness &h) { return alertsExplanation(h, thermalRead); },
         QStringLiteral("Alerts when ") + system.system
             + QStringLiteral(" reduces performance to cool down or limits CPU speed for a minute, ") + alertsRest},
        {"the alerts where the system reports neither",
         [cpuAndMemory](HealthModelHarness &h) { return alertsExplanation(h, cpuAndMemory); },
         QStringLiteral("Alerts when ") + QString(alertsRest).replace(QStringLiteral(", or"), QStringLiteral(" or"))},
        {"the idle card where the sensors were found",
         [sensorsRead](HealthModelHarness &h) { return idleCard(h, sensorsRead); },
         idleStart + QStringLiteral("CPU, memory, temperatures, fans, speed limits and the busiest apps every ")
             + spacing},
        {"the idle card where none was found",
         [nothingRead](HealthModelHarness &h) { return idleCard(h, nothingRead); },
         idleStart + QStringLiteral("CPU, memory and the busiest apps every ") + spacing},
        {"the Overview's health row before Vitals looked",
         [](HealthModelHarness &h) { return overviewHealth(h, std::nullopt); },
         QStringLiteral("Live CPU, memory and storage for this Mac, and the sensors this system lets Tessary read.")},
        {"the Overview's health row where no sensor was found",
         [nothingRead](HealthModelHarness &h) { return overviewHealth(h, nothingRead); },
         QStringLiteral("Live CPU, memory and storage for this Mac.")},
        {"the Overview's health row where the sensors were found",
         [sensorsRead](HealthModelHarness &h) { return overviewHealth(h, sensorsRead); },
         QStringLiteral("Live CPU, memory, temperatures, fans and storage for this Mac.")},
        {"the Overview's memory where the Mac's tools give none",
         [](HealthModelHarness &h) { return overviewMemoryReadHere(h); }, QStringLiteral("Memory: 16 GB")},
        {"a check-in of an unconfirmed Mac", [](HealthModelHarness &h) { return checkinMessage(h, HardwareProfile{}); },
         QStringLiteral("This Mac's model or macOS version wasn't confirmed. No history was saved.")},
        {"a first check-in", [](HealthModelHarness &h) { return checkinMessage(h, macProfile("Mac14,2", "14.6")); },
         QStringLiteral("Saved this Mac's current readings. First saved health check.")},
        {"a quiet mark with only the CPU read", [cpuOnly](HealthModelHarness &h) { return quietMarkStep(h, cpuOnly); },
         QStringLiteral("CPU") + QString::fromUtf8(kQuietMark)},
        // No measured process accounts for the load: the person is sent to this system's own
        // process viewer.
        {"the CPU finding's next step",
         [](HealthModelHarness &h) {
             VitalsSample busy;
             busy.cpu = 0.95;
             return findingStep(h, busy, "cpu", false);
         },
         QStringLiteral("Open ") + system.processViewerByCPU
             + QStringLiteral(" during the next slowdown to see system processes by name.")},
        {"a quiet mark with the CPU and memory read",
         [cpuAndMemory](HealthModelHarness &h) { return quietMarkStep(h, cpuAndMemory); },
         QStringLiteral("CPU and memory") + QString::fromUtf8(kQuietMark)},
        {"the Vitals subtitle for this Mac", [](HealthModelHarness &h) { return vitalsSubtitle(h, false); },
         macBookAir},
        {"the Vitals subtitle while a hand-entered Mac is assessed",
         [](HealthModelHarness &h) { return vitalsSubtitle(h, true); }, macBookAir},
        {"a startup item's file button",
         [](HealthModelHarness &h) { return startupDetail(h, true, QStringLiteral("startup-reveal")); },
         QStringLiteral("Show File in ") + system.fileManagerTitle},
        {"a startup item's app button",
         [](HealthModelHarness &h) { return startupDetail(h, true, QStringLiteral("startup-reveal-app")); },
         QStringLiteral("Show App in ") + system.fileManagerTitle},
        {"a MacBook without a battery reading", [](HealthModelHarness &h) { return batteryLine(h, "Mac14,2"); },
         QStringLiteral("No battery was found, though this Mac is a portable: its battery may be disconnected, or "
                        "this system can’t read it.")},
        {"an iMac", [](HealthModelHarness &h) { return batteryLine(h, "iMac20,2"); },
         QStringLiteral("No battery: this is a desktop Mac.")},
        {"a Mac mini", [](HealthModelHarness &h) { return batteryLine(h, "Macmini8,1"); },
         QStringLiteral("No battery: this is a desktop Mac.")},
        {"a model the catalog does not list", [](HealthModelHarness &h) { return batteryLine(h, "Mac99,1"); },
         QStringLiteral("No battery was found: this computer may be a desktop, or its battery isn’t connected.")},
        {"the Startup Items footnote", [](HealthModelHarness &h) { return startupFootnote(h); },
         QStringLiteral("Not on this system: /Library/LaunchDaemons. Apps that open at login are listed in ")
             + system.loginItemsSettings + QLatin1Char('.')},
        {"the Overview's memory", [](HealthModelHarness &h) { return overviewMemory(h); }, QStringLiteral("16 GB")},
        {"a leftover startup item's note", [](HealthModelHarness &h) { return startupDetail(h, false, {}); },
         QStringLiteral("Its app appears to have been removed. You can move this file to the Trash in ")
             + system.fileManager + QStringLiteral(" (you’ll be asked for an administrator password), then restart.")},
    };
    for (const WordsCase &row : cases) {
        SCOPED_TRACE(row.name);
        HealthModelHarness harness(HealthModelHarness::Knowledge::Shipped);
        harness.app.hardware->setProfile(macProfile("Mac14,2", "14.6"));
        harness.app.model->scan();
        harness.app.settle();
        EXPECT_EQ(row.shown(harness).toStdString(), row.expected.toStdString());
    }
}

} // namespace
} // namespace corbelan::testing
