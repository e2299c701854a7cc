#pragma once

namespace corbelan {

class AlertsPanel;
class HealthModel;
class MemoryPanel;
class ProcessesPanel;
class ProcessorPanel;
class SensorsFootnote;
class ThermalPanel;

// Keeps a vitals panel showing the health model's published state: each shows the model's
// values at once and again on every change. The alerts panel also writes its two choices into
// the model. The model must outlive the panels.
void bindToHealth(ProcessorPanel &panel, HealthModel &health);
void bindToHealth(MemoryPanel &panel, HealthModel &health);
void bindToHealth(ThermalPanel &panel, HealthModel &health);
void bindToHealth(ProcessesPanel &panel, HealthModel &health);
void bindToHealth(AlertsPanel &panel, HealthModel &health);
void bindToHealth(SensorsFootnote &footnote, HealthModel &health);

} // namespace corbelan
