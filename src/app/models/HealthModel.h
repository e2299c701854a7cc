#pragma once

#include "health/PerformanceSession.h"
#include "health/ProcessSnapshot.h"
#include "health/RingBuffer.h"
#include "health/SensorInventory.h"
#include "health/SessionAnalysis.h"
#include "health/SessionComparison.h"
#include "health/SlowVitals.h"
#include "health/StartupItem.h"
#include "health/ThermalProfile.h"
#include "health/VitalsAlertMonitor.h"
#include "health/VitalsSample.h"
#include "health/VitalsSampler.h"
#include "health/VitalsWarning.h"
#include "models/HealthModelServices.h"
#include "models/HealthTab.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace corbelan {

class PerformanceRecorder;
class SessionCheckpointWriter;
struct VitalsUpdate;

// The open session compared with another stored one.
struct HealthComparison
{
    PerformanceSessionSummary other;
    SessionComparison result;
};

// The model behind every Health screen. It drives the vitals sampler from what is on screen,
// keeps the recent history, turns vitals alerts into desktop notifications, records performance
// sessions and carries out the Workbench's operations on stored ones, and scans the startup
// items. Main thread only: the sampler delivers here, the sleep and wake handlers run here, the
// startup scan runs on the executor and its result comes back here (dropped once the model is
// gone); recording checkpoints are written on the checkpoint queue. Every published value has a
// getter and a signal emitted on each assignment, after the value is stored. Operations never
// throw: failures end in message().
class HealthModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kAlertsEnabledKey = "healthAlertsEnabled";
    static constexpr const char *kAlertTemperatureKey = "healthAlertTemperature";
    static constexpr qint64 kHistoryCapacity = 120;
    // A longer gap means the samples before it are stale (a stopped sampler, sleep).
    static constexpr double kHistoryGapSeconds = 10;
    static constexpr double kRecordingLimitSeconds = 7200;

    // The sampler's timing for the health screens.
    [[nodiscard]] static VitalsSampler::Configuration samplerConfiguration();
    [[nodiscard]] static VitalsAlertMonitor::Settings alertSettings();

    // Reads the alert preferences, recovers an interrupted recording and lists the sessions.
    // The sampler stays stopped until the first demand change.
    explicit HealthModel(HealthModelServices services, QObject *parent = nullptr);
    ~HealthModel() override;

    // --- State -----------------------------------------------------------------------------

    [[nodiscard]] HealthTab tab() const { return m_tab; }
    [[nodiscard]] const std::optional<VitalsSample> &latest() const { return m_latest; }
    [[nodiscard]] const std::optional<SlowVitals> &slow() const { return m_slow; }
    [[nodiscard]] const SensorInventory &inventory() const { return m_inventory; }
    [[nodiscard]] const std::optional<ProcessSnapshot> &processes() const { return m_processes; }
    [[nodiscard]] const QList<VitalsWarning> &warnings() const { return m_warnings; }
    // Samples with CPU data, oldest first, none more than 10 s after the one before.
    [[nodiscard]] QList<VitalsSample> history() const { return m_history.elements(); }
    [[nodiscard]] const PerformanceRecorder *recorder() const { return m_recorder.get(); }
    [[nodiscard]] double recordingElapsed() const { return m_recordingElapsed; }
    [[nodiscard]] const QList<PerformanceSessionSummary> &sessions() const { return m_sessions; }
    [[nodiscard]] const std::optional<PerformanceSession> &selected() const { return m_selected; }
    [[nodiscard]] const std::optional<SessionAnalysis> &analysis() const { return m_analysis; }
    [[nodiscard]] const std::optional<QString> &message() const { return m_message; }
    [[nodiscard]] const std::optional<HealthComparison> &comparison() const { return m_comparison; }
    [[nodiscard]] bool alertsEnabled() const { return m_alertsEnabled; }
    // 90, 95 or 100 °C; 0 is off.
    [[nodiscard]] double alertTemperature() const { return m_alertTemperature; }
    [[nodiscard]] const std::optional<VitalsAlert> &lastAlert() const { return m_lastAlert; }
    [[nodiscard]] const VitalsAlertMonitor &monitor() const { return m_monitor; }
    // None until the first scan has finished.
    [[nodiscard]] const std::optional<QList<StartupItem>> &startupItems() const { return m_startupItems; }
    [[nodiscard]] bool scanningStartup() const { return m_scanningStartup; }
    [[nodiscard]] const std::optional<QString> &fixtureName() const { return m_fixtureName; }
    // A finished recording whose save failed: kept in the recovery file and here until a save
    // succeeds; no new recording starts before.
    [[nodiscard]] const std::optional<PerformanceSession> &unsavedRecording() const { return m_unsaved; }

    // The inventory's profile with the display count of the slow readings.
    [[nodiscard]] std::optional<ThermalProfile> profile() const;
    [[nodiscard]] bool isRecording() const { return m_recorder != nullptr; }
    [[nodiscard]] bool isMonitoring() const;
    [[nodiscard]] VitalsSampler::Demand demand() const;

    // --- Inputs and settings ---------------------------------------------------------------

    // Health is the selected section.
    void setSectionVisible(bool visible);
    // The main window is at least partly visible.
    void setWindowVisible(bool visible);
    // Choosing Startup Items scans once when nothing was scanned yet.
    void setTab(HealthTab tab);
    // Stored in the user defaults; turning alerts on asks for permission to notify.
    void setAlertsEnabled(bool enabled);
    void setAlertTemperature(double celsius);
    void updateDemand();

    // --- Recording ---------------------------------------------------------------------------

    void startRecording();
    void markSlowdown();
    void stopRecording(PerformanceSession::EndReason reason);
    // Notes the quit in a running recording and stops it; called before any quit question.
    void finishBeforeQuit();
    // Saves the recording whose save failed again.
    void retrySave();

    // --- Recorded sessions ---------------------------------------------------------------

    void open(const QUuid &id);
    void closeSession();
    void compare(const std::optional<QUuid> &id);
    void deleteSession(const QUuid &id);
    void deleteAll();
    void rename(const QUuid &id, const QString &title);
    void exportSession(const QUuid &id);
    void reloadSessions();

    // --- Startup items ---------------------------------------------------------------------

    // Scans on the executor; a request while one runs is dropped.
    void scanStartupItems();

    // "Tessary Session 2025-03-03 14.07.json" for a session started then, local time.
    [[nodiscard]] static QString exportFileName(const QDateTime &startedAt);
    // Medium date and short time in the user's locale and time zone.
    [[nodiscard]] static QString mediumDateTime(const QDateTime &time);

signals:
    void tabChanged(corbelan::HealthTab tab);
    void latestChanged(const std::optional<corbelan::VitalsSample> &latest);
    void slowChanged(const std::optional<corbelan::SlowVitals> &slow);
    void inventoryChanged(const corbelan::SensorInventory &inventory);
    void processesChanged(const std::optional<corbelan::ProcessSnapshot> &processes);
    void warningsChanged(const QList<corbelan::VitalsWarning> &warnings);
    void recordingChanged(bool recording);
    void recordingElapsedChanged(double seconds);
    void sessionsChanged(const QList<corbelan::PerformanceSessionSummary> &sessions);
    void selectedChanged(const std::optional<corbelan::PerformanceSession> &selected);
    void analysisChanged(const std::optional<corbelan::SessionAnalysis> &analysis);
    void messageChanged(const std::optional<QString> &message);
    void comparisonChanged(const std::optional<corbelan::HealthComparison> &comparison);
    void alertsEnabledChanged(bool enabled);
    void alertTemperatureChanged(double celsius);
    void lastAlertChanged(const std::optional<corbelan::VitalsAlert> &alert);
    void startupItemsChanged(const std::optional<QList<corbelan::StartupItem>> &items);
    void scanningStartupChanged(bool scanning);
    void unsavedRecordingChanged(bool unsaved);
    // A sentence for assistive technology about something that just happened.
    void announcementRequested(const QString &message);

private:
    void receive(const VitalsUpdate &update);
    void postAlerts(const VitalsUpdate &update);
    void record(const VitalsUpdate &update);
    void keepHistory(const VitalsSample &sample);
    void refreshOnScreen(const VitalsUpdate &update);
    void recoverInterrupted();
    // Saves a finished recording; on failure keeps it as unsaved. True when saved.
    bool saveRecording(const PerformanceSession &session);
    void show(const PerformanceSession &session);
    void setMessage(const std::optional<QString> &message);
    void setRecorder(std::unique_ptr<PerformanceRecorder> recorder);
    void setUnsaved(const std::optional<PerformanceSession> &session);
    void setComparison(const std::optional<HealthComparison> &comparison);
    void willSleep();
    void didWake();
    [[nodiscard]] bool onScreen() const { return m_sectionVisible && m_windowVisible; }
    [[nodiscard]] QDateTime now() const { return m_services.now(); }

    HealthModelServices m_services;
    std::unique_ptr<SessionCheckpointWriter> m_checkpoints;
    HealthTab m_tab = HealthTab::Vitals;
    std::optional<VitalsSample> m_latest;
    std::optional<SlowVitals> m_slow;
    SensorInventory m_inventory = SensorInventory::unknown();
    std::optional<ProcessSnapshot> m_processes;
    QList<VitalsWarning> m_warnings;
    RingBuffer<VitalsSample> m_history{kHistoryCapacity};
    std::unique_ptr<PerformanceRecorder> m_recorder;
    double m_recordingElapsed = 0;
    QList<PerformanceSessionSummary> m_sessions;
    std::optional<PerformanceSession> m_selected;
    std::optional<SessionAnalysis> m_analysis;
    std::optional<QString> m_message;
    std::optional<HealthComparison> m_comparison;
    bool m_alertsEnabled = false;
    double m_alertTemperature = 0;
    std::optional<VitalsAlert> m_lastAlert;
    VitalsAlertMonitor m_monitor;
    std::optional<QList<StartupItem>> m_startupItems;
    bool m_scanningStartup = false;
    std::optional<QString> m_fixtureName;
    std::optional<PerformanceSession> m_unsaved;
    bool m_sectionVisible = false;
    bool m_windowVisible = true;
};

} // namespace corbelan
