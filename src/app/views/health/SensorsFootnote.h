#pragma once

#include "health/SensorInventory.h"
#include "views/health/HealthStyles.h"

#include <QWidget>

namespace corbelan {

class ThemedLabel;

// "About these readings": where the dashboard's readings come from, whether monitoring stops
// when the user leaves the screen, and a line for a Mac that has no battery. Read as one element.
class SensorsFootnote final : public QWidget
{
    Q_OBJECT

public:
    explicit SensorsFootnote(QWidget *parent = nullptr, const HealthPanelStyle &style = HealthPanelStyle::standard());

    void setInventory(const SensorInventory &inventory);
    // Sampling goes on off screen while health alerts are on or a recording runs.
    void setMonitoring(bool alertsEnabled, bool recording);

    // What happens to monitoring when the user leaves the screen.
    [[nodiscard]] static QString monitoringSentence(bool alertsEnabled, bool recording);
    [[nodiscard]] QString body() const;

    [[nodiscard]] ThemedLabel *batteryLine() const { return m_battery; }

private:
    void describe();

    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_body = nullptr;
    ThemedLabel *m_battery = nullptr;
};

} // namespace corbelan
