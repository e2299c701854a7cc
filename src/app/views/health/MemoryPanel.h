#pragma once

#include "health/VitalsSample.h"
#include "views/health/HealthStyles.h"
#include "views/health/instruments/InstrumentPanel.h"

#include <optional>

namespace corbelan {

// "Memory": a meter of app, wired and compressed memory with its legend, then pressure, used,
// cached files and swap; "Reading memory…" until a sample has a memory reading.
class MemoryPanel final : public InstrumentPanel
{
    Q_OBJECT

public:
    explicit MemoryPanel(QWidget *parent = nullptr, const HealthPanelStyle &style = HealthPanelStyle::standard());

    void setSample(const std::optional<VitalsSample> &sample);

private:
    const HealthPanelStyle &m_style;
};

} // namespace corbelan
