#pragma once

namespace corbelan {

class AlertsPanel;
class BatteryPanel;
class HealthModel;
class MemoryPanel;
class ProcessesPanel;
class ProcessorPanel;
class SensorsFootnote;
class SleepPanel;
class StoragePanel;
class ThermalPanel;

// Keeps a vitals panel showing the health model's published state: each panel gets a screen
// binding of its own over the families it draws from, shows them at once and again, once per
// turn of the event loop, whenever what it shows changed. The alerts panel also writes its two
// choices into the model. The model must outlive the panels.
void bindToHealth(ProcessorPanel &panel, HealthModel &health);
void bindToHealth(MemoryPanel &panel, HealthModel &health);
void bindToHealth(ThermalPanel &panel, HealthModel &health);
void bindToHealth(StoragePanel &panel, HealthModel &health);
// The sleep and battery panels show only once the slow readings (and a battery) are there.
void bindToHealth(SleepPanel &panel, HealthModel &health);
void bindToHealth(BatteryPanel &panel, HealthModel &health);
void bindToHealth(ProcessesPanel &panel, HealthModel &health);
void bindToHealth(AlertsPanel &panel, HealthModel &health);
void bindToHealth(SensorsFootnote &footnote, HealthModel &health);

} // namespace corbelan
