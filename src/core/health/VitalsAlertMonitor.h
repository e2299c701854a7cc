#pragma once

#include "foundation/EnumTable.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

struct SlowVitals;
struct VitalsSample;

// A live reading that deserves a notification.
struct VitalsAlert
{
    // Raw strings equal the case names; notification identifiers are built from them.
    enum class Kind { Temperature, SpeedLimit, ThermalState, Memory, Storage };

    Kind kind = Kind::Temperature;
    QString title;
    QString body;

    bool operator==(const VitalsAlert &) const = default;
};

[[nodiscard]] const EnumTable<VitalsAlert::Kind> &vitalsAlertKindTable();

// Decides which alerts fall due on each vitals update. Every rule has a hold time (how long its
// condition must last) and all share one cool-down between two alerts of the same kind. It never
// reads the clock: all times are the samples' own, so replayed samples alert as live ones did.
// Main thread only; not synchronised.
class VitalsAlertMonitor final
{
public:
    struct Settings
    {
        Settings(std::optional<double> temperatureCelsius, double sustainSeconds, double speedLimitSeconds,
                 double cooldown);

        // Threshold of the CPU temperature alert; absent turns temperature alerts off.
        std::optional<double> temperatureCelsius;
        // Hold of the serious thermal-state, temperature and memory alerts.
        double sustainSeconds;
        // Hold of the speed-limit alert.
        double speedLimitSeconds;
        // Shortest time between two alerts of one kind.
        double cooldown;

        bool operator==(const Settings &) const = default;
    };

    explicit VitalsAlertMonitor(Settings settings);

    [[nodiscard]] const Settings &settings() const { return m_settings; }
    // Takes effect on the next ingest; runs and cool-downs already under way are kept.
    void setSettings(const Settings &settings);

    // The alerts due on this sample, at most one per kind, in the order thermal state, speed
    // limit, temperature, memory, storage. Without slow readings the storage rule is skipped.
    [[nodiscard]] QList<VitalsAlert> ingest(const VitalsSample &sample, const std::optional<SlowVitals> &slow);

private:
    void hold(VitalsAlert::Kind kind, const QDateTime &now, double holdSeconds, const QString &title,
              const QString &body, QList<VitalsAlert> &into);
    void clear(VitalsAlert::Kind kind);

    Settings m_settings;
    // When the current run of each kind's condition began; removed when the condition lapses.
    QHash<VitalsAlert::Kind, QDateTime> m_since;
    // When each kind last alerted; kept for good so the cool-down outlives a lapse.
    QHash<VitalsAlert::Kind, QDateTime> m_lastAlert;
};

} // namespace corbelan
