/*
 * Connects each health panel to the health model. Every bindToHealth() gives bind() one function
 * that copies what the panel shows out of the model, one that hands the copy to the panel, and the
 * model signals that announce changes. Most panels only receive data; the alerts panel also sends
 * the user's choices back to the model's setters. The functions passed in hold references to the
 * panel and the model, so both must still exist whenever a binding runs.
 */
#include "views/health/HealthPanelBindings.h"

#include "models/HealthModel.h"
#include "views/common/ScreenBinding.h"
#include "views/health/AlertsPanel.h"
#include "views/health/MemoryPanel.h"
#include "views/health/ProcessesPanel.h"
#include "views/health/ProcessorPanel.h"
#include "views/health/SensorsFootnote.h"
#include "views/health/SlowReadingPanels.h"
#include "views/health/ThermalPanel.h"

#include <functional>
#include <utility>

namespace corbelan {

namespace {

// Binds `panel` to the families whose change signals are `changes`: `take` reads what it shows,
// `show` draws it.
template <typename Snapshot, typename... Changes>
void bind(QWidget &panel, const HealthModel &health, std::function<Snapshot()> take,
          std::function<void(const Snapshot &)> show, Changes... changes)
{
    // One binding can follow several signals; the fold expression below calls follow() once for
    // each, in the order given.
    auto *binding = new ScreenBinding(&panel);
    (binding->follow(health, changes), ...);
    binding->draw<Snapshot>(std::move(take), std::move(show));
    // Comes last, when the signals and both functions are in place, so that the panel is filled
    // without waiting for the next change.
    binding->redraw();
}

// Groups the sample with the inventory so that the panel gets both in one call, taken at the same
// moment.
struct ThermalReadings
{
    std::optional<VitalsSample> latest;
    SensorInventory inventory;

    bool operator==(const ThermalReadings &) const = default;
};

// The storage panel mixes the slower disk readings with live rates and their history, so one
// snapshot carries all three.
struct StorageReadings
{
    std::optional<SlowVitals> slow;
    std::optional<VitalsSample> latest;
    QList<VitalsSample> history;

    bool operator==(const StorageReadings &) const = default;
};

// Drawn from three separate parts of the model, so its binding has to follow three signals.
struct FootnoteState
{
    SensorInventory inventory;
    bool alertsEnabled = false;
    bool recording = false;

    bool operator==(const FootnoteState &) const = default;
};

} // namespace

void bindToHealth(ProcessorPanel &panel, HealthModel &health)
{
    // The snapshot type is written out because it can't be deduced from a lambda; once it is
    // given, both lambdas convert to the std::function parameters.
    bind<std::optional<VitalsSample>>(
        panel, health, [&health] { return health.vitalsStatus().latest; },
        [&panel](const std::optional<VitalsSample> &latest) { panel.setSample(latest); },
        &HealthModel::vitalsStatusChanged);
}

void bindToHealth(MemoryPanel &panel, HealthModel &health)
{
    bind<std::optional<VitalsSample>>(
        panel, health, [&health] { return health.vitalsStatus().latest; },
        [&panel](const std::optional<VitalsSample> &latest) { panel.setSample(latest); },
        &HealthModel::vitalsStatusChanged);
}

void bindToHealth(ThermalPanel &panel, HealthModel &health)
{
    bind<ThermalReadings>(
        panel, health,
        [&health] {
            return ThermalReadings{health.vitalsStatus().latest, health.vitalsStatus().inventory};
        },
        [&panel](const ThermalReadings &readings) { panel.setReadings(readings.latest, readings.inventory); },
        &HealthModel::vitalsStatusChanged);
}

void bindToHealth(StoragePanel &panel, HealthModel &health)
{
    bind<StorageReadings>(
        panel, health,
        [&health] {
            // The reference is used only within this call. The snapshot receives copies, so later
            // changes in the model don't reach into it.
            const HealthVitalsStatus &vitals = health.vitalsStatus();
            return StorageReadings{vitals.slow, vitals.latest, vitals.history};
        },
        [&panel](const StorageReadings &readings) {
            panel.setReadings(readings.slow, readings.latest, readings.history);
        },
        &HealthModel::vitalsStatusChanged);
}

void bindToHealth(SleepPanel &panel, HealthModel &health)
{
    // Blockers that could not be read still get the panel, which says so.
    bind<std::optional<std::optional<QList<SleepBlocker>>>>(
        panel, health,
        [&health]() -> std::optional<std::optional<QList<SleepBlocker>>> {
            // The two optional layers mean different things. An empty outer one says that no slow
            // reading has arrived, and the panel is hidden. An empty inner one says that the
            // blockers could not be read, and it is passed on to the panel.
            const std::optional<SlowVitals> &slow = health.vitalsStatus().slow;
            if (!slow)
                return std::nullopt;
            return slow->sleepBlockers;
        },
        [&panel](const std::optional<std::optional<QList<SleepBlocker>>> &blockers) {
            // The content is set before the panel is shown, so it doesn't appear with old
            // blockers. While hidden it keeps its last content.
            if (blockers)
                panel.setBlockers(*blockers);
            panel.setVisible(blockers.has_value());
        },
        &HealthModel::vitalsStatusChanged);
}

void bindToHealth(BatteryPanel &panel, HealthModel &health)
{
    bind<std::optional<BatteryReading>>(
        panel, health,
        [&health] {
            // A missing slow reading and a computer without a battery reading both end as none,
            // since the panel is hidden in either case; one optional layer is enough here.
            const std::optional<SlowVitals> &slow = health.vitalsStatus().slow;
            return slow ? slow->battery : std::nullopt;
        },
        [&panel](const std::optional<BatteryReading> &battery) {
            if (battery)
                panel.setBattery(*battery);
            panel.setVisible(battery.has_value());
        },
        &HealthModel::vitalsStatusChanged);
}

void bindToHealth(ProcessesPanel &panel, HealthModel &health)
{
    bind<std::optional<ProcessSnapshot>>(
        panel, health, [&health] { return health.vitalsStatus().processes; },
        [&panel](const std::optional<ProcessSnapshot> &snapshot) { panel.setSnapshot(snapshot); },
        &HealthModel::vitalsStatusChanged);
}

void bindToHealth(AlertsPanel &panel, HealthModel &health)
{
    // The panel has two bindings because its state and the readings it explains come from
    // different parts of the model, each with its own signal.
    bind<HealthAlertsStatus>(
        panel, health, [&health] { return health.alertsStatus(); },
        [&panel](const HealthAlertsStatus &alerts) {
            panel.setState(alerts.enabled, alerts.temperature,
                           alerts.lastAlert ? std::optional<QString>(alerts.lastAlert->title) : std::nullopt);
        },
        &HealthModel::alertsStatusChanged);
    // The conditions the alerts watch, as far as the newest reading shows this system reports them.
    bind<std::pair<bool, bool>>(
        panel, health,
        [&health] {
            const std::optional<VitalsSample> &latest = health.vitalsStatus().latest;
            // False until the first sample arrives. The speed limit is looked up only when this is
            // true, which keeps the line below from reading an absent sample or thermal state.
            const bool thermal = latest && latest->thermal;
            return std::pair<bool, bool>{thermal, thermal && latest->thermal->cpuSpeedLimit.has_value()};
        },
        [&panel](const std::pair<bool, bool> &read) { panel.setReadings(read.first, read.second); },
        &HealthModel::vitalsStatusChanged);
    // Completes the circle: a choice goes to the model's setter, and the first binding shows the
    // model's own value again when the alerts status changes.
    QObject::connect(&panel, &AlertsPanel::alertsEnabledChosen, &health, &HealthModel::setAlertsEnabled);
    QObject::connect(&panel, &AlertsPanel::alertTemperatureChosen, &health, &HealthModel::setAlertTemperature);
}

void bindToHealth(SensorsFootnote &footnote, HealthModel &health)
{
    bind<FootnoteState>(
        footnote, health,
        [&health] {
            // Reads all three parts again whichever signal arrived, so the footnote never combines
            // a new value with an outdated one.
            return FootnoteState{health.vitalsStatus().inventory, health.alertsStatus().enabled,
                                 health.recordingStatus().recording};
        },
        [&footnote](const FootnoteState &state) {
            footnote.setInventory(state.inventory);
            footnote.setMonitoring(state.alertsEnabled, state.recording);
        },
        &HealthModel::vitalsStatusChanged, &HealthModel::alertsStatusChanged, &HealthModel::recordingStatusChanged);
}

} // namespace corbelan
