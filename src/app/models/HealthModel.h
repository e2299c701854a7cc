#pragma once

#include "health/RingBuffer.h"
#include "health/ThermalProfile.h"
#include "health/VitalsAlertMonitor.h"
#include "health/VitalsSample.h"
#include "health/VitalsSampler.h"
#include "models/HealthModelServices.h"
#include "models/HealthStatus.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>

namespace corbelan {

class PerformanceRecorder;
class SessionCheckpointWriter;
struct VitalsUpdate;

// The model behind every Health screen. It drives the vitals sampler from what is on screen,
// keeps the recent history, turns vitals alerts into desktop notifications, records performance
// sessions and carries out the Workbench's operations on stored ones, and scans the startup
// items. Main thread only: the sampler delivers here, the sleep and wake handlers run here, the
// startup scan runs on the executor and its result comes back here (dropped once the model is
// gone); recording checkpoints are written on the checkpoint queue.
//
// It publishes its state as five families (HealthStatus.h): live vitals, the recording, the
// recorded sessions, the alerts and the startup items. Each has one getter and one change signal,
// emitted only when the record changed, once per operation, after every family the operation
// touches is stored. Operations never throw: failures end in the sessions' message.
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
    // Seconds between the points of a recording, as the sampler's ticks make them.
    [[nodiscard]] static double recordingPointSpacing();

    // Reads the alert preferences, recovers an interrupted recording and lists the sessions.
    // The sampler stays stopped until the first demand change.
    explicit HealthModel(HealthModelServices services, QObject *parent = nullptr);
    ~HealthModel() override;

    // --- Published state -----------------------------------------------------------------

    [[nodiscard]] const HealthVitalsStatus &vitalsStatus() const { return m_vitals; }
    [[nodiscard]] const HealthRecordingStatus &recordingStatus() const { return m_recording; }
    [[nodiscard]] const HealthSessionsStatus &sessionsStatus() const { return m_sessions; }
    // The folder the recorded sessions are kept in.
    [[nodiscard]] QString sessionsFolder() const;
    [[nodiscard]] const HealthAlertsStatus &alertsStatus() const { return m_alerts; }
    [[nodiscard]] const StartupItemsStatus &startupStatus() const { return m_startup; }

    [[nodiscard]] HealthTab tab() const { return m_vitals.tab; }
    [[nodiscard]] const SensorInventory &inventory() const { return m_vitals.inventory; }
    [[nodiscard]] bool isRecording() const { return m_recording.recording; }
    [[nodiscard]] bool isMonitoring() const { return m_vitals.monitoring; }
    // The inventory's profile with the display count of the slow readings.
    [[nodiscard]] std::optional<ThermalProfile> profile() const;

    // --- Not published ---------------------------------------------------------------------

    [[nodiscard]] const PerformanceRecorder *recorder() const { return m_recorder.get(); }
    [[nodiscard]] const VitalsAlertMonitor &monitor() const { return m_monitor; }
    [[nodiscard]] const std::optional<QString> &fixtureName() const { return m_fixtureName; }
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
    void vitalsStatusChanged(const corbelan::HealthVitalsStatus &status);
    void recordingStatusChanged(const corbelan::HealthRecordingStatus &status);
    void sessionsStatusChanged(const corbelan::HealthSessionsStatus &status);
    void alertsStatusChanged(const corbelan::HealthAlertsStatus &status);
    void startupStatusChanged(const corbelan::StartupItemsStatus &status);
    // A sentence for assistive technology about something that just happened.
    void announcementRequested(const QString &message);

private:
    class Operation;

    void receive(const VitalsUpdate &update);
    void postAlerts(const VitalsUpdate &update);
    void record(const VitalsUpdate &update);
    void keepHistory(const VitalsSample &sample);
    void refreshOnScreen(const VitalsUpdate &update);
    // Copies the running recording's marks and points into the recording family.
    void followRecorder();
    void recoverInterrupted();
    // Saves a finished recording; on failure keeps it as unsaved. True when saved.
    bool saveRecording(const PerformanceSession &finished);
    void show(const PerformanceSession &session);
    void close();
    void listSessions();
    void announceSaved();
    void willSleep();
    void didWake();
    // Emits the change signal of every family that differs from what was last published.
    // Shows `message` as being about session `id`; deleting that session takes it away.
    void sayAbout(const QUuid &id, const QString &message);
    void forgetMessageAbout(const QUuid &id);
    void publish();
    [[nodiscard]] bool onScreen() const { return m_sectionVisible && m_windowVisible; }
    [[nodiscard]] QDateTime now() const { return m_services.now(); }

    HealthModelServices m_services;
    std::unique_ptr<SessionCheckpointWriter> m_checkpoints;
    RingBuffer<VitalsSample> m_history{kHistoryCapacity};
    std::unique_ptr<PerformanceRecorder> m_recorder;
    VitalsAlertMonitor m_monitor;
    std::optional<QString> m_fixtureName;
    std::optional<PerformanceSession> m_unsaved;
    // The session the last message of its own was about, and that message; it goes with the session.
    std::optional<std::pair<QUuid, QString>> m_messageAbout;
    bool m_sectionVisible = false;
    bool m_windowVisible = true;
    // Operations under way; the outermost one publishes when it ends.
    int m_operations = 0;

    HealthVitalsStatus m_vitals;
    HealthRecordingStatus m_recording;
    HealthSessionsStatus m_sessions;
    HealthAlertsStatus m_alerts;
    StartupItemsStatus m_startup;
    // What the change signals last carried.
    HealthVitalsStatus m_publishedVitals;
    HealthRecordingStatus m_publishedRecording;
    HealthSessionsStatus m_publishedSessions;
    HealthAlertsStatus m_publishedAlerts;
    StartupItemsStatus m_publishedStartup;
};

} // namespace corbelan
