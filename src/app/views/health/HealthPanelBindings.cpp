#include "views/health/HealthPanelBindings.h"

#include "models/HealthModel.h"
#include "views/health/AlertsPanel.h"
#include "views/health/MemoryPanel.h"
#include "views/health/ProcessesPanel.h"
#include "views/health/ProcessorPanel.h"
#include "views/health/SensorsFootnote.h"
#include "views/health/ThermalPanel.h"

namespace corbelan {

namespace {

std::optional<QString> lastAlertTitle(const HealthModel &health)
{
    return health.lastAlert() ? std::optional<QString>(health.lastAlert()->title) : std::nullopt;
}

void showAlerts(AlertsPanel &panel, const HealthModel &health)
{
    panel.setState(health.alertsEnabled(), health.alertTemperature(), lastAlertTitle(health));
}

} // namespace

void bindToHealth(ProcessorPanel &panel, HealthModel &health)
{
    panel.setSample(health.latest());
    QObject::connect(&health, &HealthModel::latestChanged, &panel, &ProcessorPanel::setSample);
}

void bindToHealth(MemoryPanel &panel, HealthModel &health)
{
    panel.setSample(health.latest());
    QObject::connect(&health, &HealthModel::latestChanged, &panel, &MemoryPanel::setSample);
}

void bindToHealth(ThermalPanel &panel, HealthModel &health)
{
    const auto show = [&panel, &health] { panel.setReadings(health.latest(), health.inventory()); };
    show();
    QObject::connect(&health, &HealthModel::latestChanged, &panel, show);
    QObject::connect(&health, &HealthModel::inventoryChanged, &panel, show);
}

void bindToHealth(ProcessesPanel &panel, HealthModel &health)
{
    panel.setSnapshot(health.processes());
    QObject::connect(&health, &HealthModel::processesChanged, &panel, &ProcessesPanel::setSnapshot);
}

void bindToHealth(AlertsPanel &panel, HealthModel &health)
{
    showAlerts(panel, health);
    const auto show = [&panel, &health] { showAlerts(panel, health); };
    QObject::connect(&health, &HealthModel::alertsEnabledChanged, &panel, show);
    QObject::connect(&health, &HealthModel::alertTemperatureChanged, &panel, show);
    QObject::connect(&health, &HealthModel::lastAlertChanged, &panel, show);
    QObject::connect(&panel, &AlertsPanel::alertsEnabledChosen, &health, &HealthModel::setAlertsEnabled);
    QObject::connect(&panel, &AlertsPanel::alertTemperatureChosen, &health, &HealthModel::setAlertTemperature);
}

void bindToHealth(SensorsFootnote &footnote, HealthModel &health)
{
    footnote.setInventory(health.inventory());
    QObject::connect(&health, &HealthModel::inventoryChanged, &footnote, &SensorsFootnote::setInventory);
    const auto showMonitoring = [&footnote, &health] {
        footnote.setMonitoring(health.alertsEnabled(), health.isRecording());
    };
    showMonitoring();
    QObject::connect(&health, &HealthModel::alertsEnabledChanged, &footnote, showMonitoring);
    QObject::connect(&health, &HealthModel::recordingChanged, &footnote, showMonitoring);
}

} // namespace corbelan
