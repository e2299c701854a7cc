#pragma once

#include "health/PerformanceSession.h"
#include "health/ProcessSnapshot.h"
#include "health/SensorInventory.h"
#include "health/SessionComparison.h"
#include "health/SessionFindings.h"
#include "health/SlowVitals.h"
#include "health/StartupItemsInventory.h"
#include "health/VitalsAlertMonitor.h"
#include "health/VitalsSample.h"
#include "health/VitalsWarning.h"
#include "models/HealthTab.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The state families the health model publishes. Each is one record with one change signal on
// the model, emitted only when the record changed and after every family an operation touches
// is stored; a screen draws from the families it names.
namespace corbelan {

// What the Health section shows live: the chosen tab and the readings. The newest sample, the
// process snapshot and the warnings are refreshed only while Health is on screen; the slow
// readings and the inventory with every delivery. The history grows with every delivery but is
// published only while Health is on screen, and in full when it is shown again, so that off
// screen a sample alone announces nothing.
struct HealthVitalsStatus
{
    HealthTab tab = HealthTab::Vitals;
    std::optional<VitalsSample> latest;
    std::optional<SlowVitals> slow;
    SensorInventory inventory = SensorInventory::unknown();
    std::optional<ProcessSnapshot> processes;
    QList<VitalsWarning> warnings;
    // Samples with CPU data, oldest first, none more than 10 s after the one before.
    QList<VitalsSample> history;
    // The sampler runs.
    bool monitoring = false;

    bool operator==(const HealthVitalsStatus &) const = default;
};

// The performance recording. Elapsed time, marks and CPU loads are those of the running
// recording, or of the last one once it stopped; off screen the elapsed time moves in steps.
struct HealthRecordingStatus
{
    bool recording = false;
    double elapsed = 0;
    qint64 markers = 0;
    // The CPU load of every point so far, oldest first; none where the point has no reading.
    QList<std::optional<double>> cpu;
    // A finished recording whose save failed; no new recording starts before a save works.
    bool unsaved = false;

    bool operator==(const HealthRecordingStatus &) const = default;
};

// The open session compared with another stored one.
struct HealthComparison
{
    PerformanceSessionSummary other;
    SessionComparison result;

    bool operator==(const HealthComparison &) const = default;
};

// The recorded sessions, the one open with its analysis and comparison, and the model's latest
// message about recordings and sessions.
struct HealthSessionsStatus
{
    QList<PerformanceSessionSummary> sessions;
    std::optional<PerformanceSession> selected;
    std::optional<SessionAnalysis> analysis;
    std::optional<HealthComparison> comparison;
    std::optional<QString> message;

    bool operator==(const HealthSessionsStatus &) const = default;
};

// The vitals alerts: switched on, the temperature threshold (90, 95 or 100 °C; 0 is off) and
// the newest alert posted.
struct HealthAlertsStatus
{
    bool enabled = false;
    double temperature = 0;
    std::optional<VitalsAlert> lastAlert;

    bool operator==(const HealthAlertsStatus &) const = default;
};

// The startup items: none until the first scan has finished; the folders the last scan looked in
// and when it finished.
struct StartupItemsStatus
{
    std::optional<QList<StartupItem>> items;
    bool scanning = false;
    QList<StartupFolderCheck> folders;
    std::optional<QDateTime> checkedAt;

    bool operator==(const StartupItemsStatus &) const = default;
};

} // namespace corbelan
