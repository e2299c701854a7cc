#pragma once

#include "health/SensorInventory.h"
#include "views/health/HealthStyles.h"

#include <QWidget>

#include <optional>

namespace corbelan {

class ThemedLabel;

// "About these readings": where the dashboard's readings come from, whether monitoring stops
// when the user leaves the screen, and a line when no battery was found, which says what that
// means for this kind of Mac. Read as one element.
class SensorsFootnote final : public QWidget
{
    Q_OBJECT

public:
    explicit SensorsFootnote(QWidget *parent = nullptr, const HealthPanelStyle &style = HealthPanelStyle::standard());

    void setInventory(const SensorInventory &inventory);
    // Whether this computer is a portable Mac, a desktop one, or of a model not known.
    void setPortable(std::optional<bool> portable);
    // Sampling goes on off screen while health alerts are on or a recording runs.
    void setMonitoring(bool alertsEnabled, bool recording);

    // What happens to monitoring when the user leaves the screen.
    [[nodiscard]] static QString monitoringSentence(bool alertsEnabled, bool recording);
    // The line shown when no battery was found: a desktop has none, a portable's is missing or
    // unread, and of an unknown model neither is known.
    [[nodiscard]] static QString batterySentence(std::optional<bool> portable);
    [[nodiscard]] QString body() const;

    [[nodiscard]] ThemedLabel *batteryLine() const { return m_battery; }

private:
    void describe();

    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_body = nullptr;
    ThemedLabel *m_battery = nullptr;
};

} // namespace corbelan
