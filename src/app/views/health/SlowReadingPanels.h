#pragma once

#include "health/SlowVitals.h"
#include "health/VitalsSample.h"
#include "views/health/HealthLinks.h"
#include "views/health/HealthStyles.h"
#include "views/health/instruments/InstrumentPanel.h"

#include <QList>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace corbelan {

class ThemedLabel;

// "Storage & Network": the startup disk's free space with a used-space meter once the slow
// readings have it, then four activity rows with their history lines.
class StoragePanel final : public InstrumentPanel
{
    Q_OBJECT

public:
    explicit StoragePanel(QWidget *parent = nullptr, const HealthPanelStyle &style = HealthPanelStyle::standard());

    void setReadings(const std::optional<SlowVitals> &slow, const std::optional<VitalsSample> &latest,
                     const QList<VitalsSample> &history);

private:
    const HealthPanelStyle &m_style;
};

// "Sleep": the apps that keep this Mac awake, at most six; a list that could not be read says
// so rather than claiming that nothing keeps the Mac awake.
class SleepPanel final : public InstrumentPanel
{
    Q_OBJECT

public:
    explicit SleepPanel(QWidget *parent = nullptr, const HealthPanelStyle &style = HealthPanelStyle::standard());

    // None when the blockers could not be read.
    void setBlockers(const std::optional<QList<SleepBlocker>> &blockers);

private:
    const HealthPanelStyle &m_style;
};

// "Battery": charge, capacity, cycles and temperature under a condition chip, and a button to the
// Battery settings that says so when they cannot be opened.
class BatteryPanel final : public InstrumentPanel
{
    Q_OBJECT

public:
    explicit BatteryPanel(const HealthLinks &links, QWidget *parent = nullptr,
                          const HealthPanelStyle &style = HealthPanelStyle::standard());

    void setBattery(const BatteryReading &battery);

private:
    const HealthLinks &m_links;
    const HealthPanelStyle &m_style;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace corbelan
