#pragma once

#include "health/VitalsSample.h"
#include "views/health/HealthStyles.h"
#include "views/health/VitalsPanelContent.h"
#include "views/health/instruments/InstrumentPanel.h"

#include <optional>

namespace corbelan {

class CoreBars;
class ReadingRow;
class ThemedLabel;

// "Processor": a bar per logical core when the sample has per-core loads, the speed limit and,
// when reported, the graphics load; the thermal state as a chip on the title line. A new sample
// goes into the same bars and rows.
class ProcessorPanel final : public InstrumentPanel
{
    Q_OBJECT

public:
    explicit ProcessorPanel(QWidget *parent = nullptr, const HealthPanelStyle &style = HealthPanelStyle::standard());

    void setSample(const std::optional<VitalsSample> &sample);

private:
    const HealthPanelStyle &m_style;
    CoreBars *m_bars = nullptr;
    ThemedLabel *m_barsNote = nullptr;
    ReadingRow *m_speedLimit = nullptr;
    ReadingRow *m_gpu = nullptr;
    std::optional<VitalsPanelContent::Chip> m_chip;
};

} // namespace corbelan
