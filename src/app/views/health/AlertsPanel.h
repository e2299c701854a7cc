#pragma once

#include "views/health/HealthStyles.h"
#include "views/health/instruments/InstrumentPanel.h"

#include <optional>

namespace corbelan {

class MenuPicker;
class NativeCheckbox;
class ThemedLabel;

// "Alerts": the switch for health notifications, the optional temperature alert and what
// alerts are for. The choices go out through the two signals; the owner stores them in the
// health model and shows the model's values again through setState().
class AlertsPanel final : public InstrumentPanel
{
    Q_OBJECT

public:
    explicit AlertsPanel(QWidget *parent = nullptr, const HealthPanelStyle &style = HealthPanelStyle::standard());

    // `temperature` is 0 (off), 90, 95 or 100 °C; `lastAlert` the title of the newest alert.
    void setState(bool enabled, double temperature, const std::optional<QString> &lastAlert);
    // Whether this system reports a thermal state and a CPU speed limit, which the alerts watch.
    void setReadings(bool thermalRead, bool speedLimitRead);

    // What the alerts are for, naming only what this system reports.
    [[nodiscard]] static QString explanation(bool thermalRead, bool speedLimitRead);

    [[nodiscard]] NativeCheckbox *toggle() const { return m_toggle; }
    [[nodiscard]] MenuPicker *temperatureMenu() const { return m_menu; }
    [[nodiscard]] ThemedLabel *holdLabel() const { return m_hold; }
    [[nodiscard]] ThemedLabel *lastAlertLabel() const { return m_lastAlert; }

signals:
    void alertsEnabledChosen(bool enabled);
    void alertTemperatureChosen(double celsius);

private:
    NativeCheckbox *m_toggle = nullptr;
    MenuPicker *m_menu = nullptr;
    ThemedLabel *m_hold = nullptr;
    ThemedLabel *m_explanation = nullptr;
    ThemedLabel *m_lastAlert = nullptr;
};

} // namespace corbelan
