#pragma once

#include "health/SensorInventory.h"
#include "health/VitalsSample.h"
#include "views/health/HealthStyles.h"
#include "views/health/instruments/InstrumentPanel.h"

#include <optional>

namespace corbelan {

// "Temperatures & Fans": the grouped temperature rows, a divider, then a row and a range bar
// per fan; what this Mac cannot measure shows its placeholder with the inventory's reason.
class ThermalPanel final : public InstrumentPanel
{
    Q_OBJECT

public:
    explicit ThermalPanel(QWidget *parent = nullptr, const HealthPanelStyle &style = HealthPanelStyle::standard());

    void setReadings(const std::optional<VitalsSample> &sample, const SensorInventory &inventory);

private:
    void addTemperatures(const std::optional<VitalsSample> &sample, const SensorInventory &inventory);
    void addFans(const std::optional<VitalsSample> &sample, const SensorInventory &inventory);
    const HealthPanelStyle &m_style;
};

} // namespace corbelan
