#pragma once

#include "health/ProcessSnapshot.h"
#include "views/health/HealthLinks.h"
#include "views/health/HealthStyles.h"
#include "views/health/instruments/InstrumentPanel.h"

#include <optional>

namespace corbelan {

class ThemedLabel;
// "Most active now": the busiest processes of the newest snapshot with their processor share
// per core and memory, a note on what could be measured, and a button into Activity Monitor.
class ProcessesPanel final : public InstrumentPanel
{
    Q_OBJECT

public:
    ProcessesPanel(const HealthLinks &links, QWidget *parent = nullptr,
                   const HealthPanelStyle &style = HealthPanelStyle::standard());

    void setSnapshot(const std::optional<ProcessSnapshot> &snapshot);

    // "250%": per core, no decimals.
    [[nodiscard]] static QString cpuText(double cpuPercent);
    [[nodiscard]] static QString measuredNote(const ProcessSnapshot &snapshot);

private:
    [[nodiscard]] QWidget *processRow(const ProcessActivity &process);
    const HealthLinks &m_links;
    const HealthPanelStyle &m_style;
    ThemedLabel *m_problem = nullptr;
};

} // namespace corbelan
