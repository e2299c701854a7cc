#pragma once

#include "system/PatchedMacReport.h"
#include "views/health/HealthLinks.h"
#include "views/health/HealthStyles.h"
#include "views/health/instruments/InstrumentPanel.h"

#include <functional>
#include <optional>

namespace corbelan {

class ThemedLabel;

// "This Mac": how this Mac runs its macOS, a line per report topic, the buttons into the
// patcher's app and the troubleshooting section when the patcher is involved or something needs
// attention, and where the lines come from. A "Needs attention" chip marks a caution report.
class ThisMacPanel final : public InstrumentPanel
{
    Q_OBJECT

public:
    // Where the dashboard shows the panel.
    enum class Placement { Hidden, AboveDials, BelowPanels };

    ThisMacPanel(const PatchedMacReport &report, const HealthLinks &links, std::function<void()> openTroubleshooting,
                 QWidget *parent = nullptr, const HealthPanelStyle &style = HealthPanelStyle::standard());

    // No report (a Mac entered by hand): hidden; a report that needs attention: above the dials;
    // one with lines: below the instrument panels; an empty one: hidden.
    [[nodiscard]] static Placement placement(const std::optional<PatchedMacReport> &report);
    [[nodiscard]] static QString sourceNote(const PatchedMacReport &report);

    void setReport(const PatchedMacReport &report);

private:
    [[nodiscard]] QWidget *lineRow(const PatchedMacReport::Line &line);
    [[nodiscard]] QWidget *buttonRow(const PatchedMacReport &report);
    void showProblem(const LinkOutcome &outcome);

    const HealthLinks &m_links;
    std::function<void()> m_openTroubleshooting;
    const HealthPanelStyle &m_style;
    ThemedLabel *m_problem = nullptr;
};

} // namespace corbelan
