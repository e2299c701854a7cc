#pragma once

#include "views/health/HealthLinks.h"

#include <QScrollArea>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace corbelan {

class AppModel;
class BatteryPanel;
class HealthModel;
class SleepPanel;
class StatusChip;
class StoragePanel;
class ThemedLabel;
class ThisMacPanel;

// The Vitals tab: header with the live-state chip, status and warning callouts, the dial cluster,
// the instrument panels in one or two columns by width, then the busiest processes, alerts and
// the sensors footnote. It shows the models' published state and changes nothing itself.
class VitalsDashboard final : public QScrollArea
{
    Q_OBJECT

public:
    VitalsDashboard(AppModel &model, HealthModel &health, HealthLinks links = HealthLinks::system(),
                    QWidget *parent = nullptr);

    [[nodiscard]] bool isCompact() const { return m_compact; }

protected:
    bool event(QEvent *event) override;

private:
    void refreshHeader();
    void refreshCallouts();
    void refreshCluster();
    void refreshPanels();
    void refreshThisMac();
    void arrange(int width);

    AppModel &m_model;
    HealthModel &m_health;
    HealthLinks m_links;
    bool m_compact = false;
    ThemedLabel *m_subtitle = nullptr;
    QHBoxLayout *m_headerRow = nullptr;
    StatusChip *m_chip = nullptr;
    QVBoxLayout *m_callouts = nullptr;
    QVBoxLayout *m_thisMacAbove = nullptr;
    QVBoxLayout *m_thisMacBelow = nullptr;
    QWidget *m_cluster = nullptr;
    QHBoxLayout *m_grid = nullptr;
    QList<QWidget *> m_panels; // processor, memory, thermal, storage, sleep, battery
    StoragePanel *m_storage = nullptr;
    SleepPanel *m_sleep = nullptr;
    BatteryPanel *m_battery = nullptr;
};

} // namespace corbelan
