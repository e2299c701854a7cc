#include "models/HealthModel.h"

#include "foundation/Error.h"
#include "foundation/UserDefaults.h"
#include "health/CheckpointQueue.h"
#include "health/PerformanceRecorder.h"
#include "health/PerformanceSessionStore.h"
#include "health/SerialCheckpointQueue.h"
#include "health/SessionCheckpointWriter.h"
#include "health/VitalsAdvisor.h"
#include "health/VitalsUpdate.h"
#include "models/Executor.h"
#include "platform/SleepWakeNotifications.h"
#include "platform/UserNotifications.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace corbelan {
namespace {

constexpr double kSampleInterval = 2.0;
constexpr double kCheckpointInterval = 30.0;
// Off screen the shown recording time moves in steps this large, to spare the views.
constexpr double kOffScreenElapsedStep = 15.0;
const QString kNotificationPrefix = QStringLiteral("tessary-health-");

const char *kRecordingStarted =
    "Recording started. Reproduce the slowdown, then press Mark Slowdown when you notice it.";
const char *kMarkerText = "You marked a slowdown here.";
const char *kSlowdownMarked = "Slowdown marked.";
const char *kQuitNote = "Tessary was quit.";
const char *kTooShort = "The recording was too short to keep.";
const char *kTimeLimitSaved = "Recording reached its two-hour limit and was saved.";
const char *kNotOpened = "That session couldn’t be opened. It may have been deleted.";
const char *kAllDeleted = "All recorded sessions were deleted from this Mac.";
const char *kExportMessage = "The file contains this session’s measurements and process names. It doesn’t include "
                             "file paths or command arguments.";

bool isOfferedTemperature(double celsius)
{
    return celsius == 90 || celsius == 95 || celsius == 100;
}

std::optional<double> thresholdOf(double celsius)
{
    return celsius > 0 ? std::optional<double>(celsius) : std::nullopt;
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

VitalsSampler::Configuration HealthModel::samplerConfiguration()
{
    return {1.5, 3.0, 20.0, 8, kHistoryCapacity};
}

VitalsAlertMonitor::Settings HealthModel::alertSettings()
{
    return {std::nullopt, 30.0, 60.0, 900.0};
}

HealthModel::HealthModel(HealthModelServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_monitor(alertSettings())
{
    std::unique_ptr<CheckpointQueue> queue = std::move(m_services.checkpointQueue);
    if (!queue)
        queue = std::make_unique<SerialCheckpointQueue>();
    m_checkpoints = std::make_unique<SessionCheckpointWriter>(m_services.store, std::move(queue));

    UserDefaults &defaults = *m_services.defaults;
    m_alertsEnabled = defaults.value(QLatin1String(kAlertsEnabledKey)).toBool();
    const QVariant temperature = defaults.value(QLatin1String(kAlertTemperatureKey));
    // Only a number counts: text such as "95" is not what this model writes.
    const bool isNumber = temperature.typeId() == QMetaType::Double || temperature.typeId() == QMetaType::Int
                          || temperature.typeId() == QMetaType::LongLong;
    m_alertTemperature = isNumber && isOfferedTemperature(temperature.toDouble()) ? temperature.toDouble() : 0;
    m_fixtureName = m_services.fixtureName;

    // The sampler is a member: it and its pending deliveries go before the model does.
    m_services.sampler->setOnUpdate([this](const VitalsUpdate &update) { receive(update); });

    recoverInterrupted();
    m_sessions = m_services.store->list();

    VitalsAlertMonitor::Settings settings = m_monitor.settings();
    settings.temperatureCelsius = thresholdOf(m_alertTemperature);
    m_monitor.setSettings(settings);

    if (m_services.sleepWake)
        m_services.sleepWake->setHandlers([this] { willSleep(); }, [this] { didWake(); });
}

HealthModel::~HealthModel()
{
    if (m_services.sleepWake)
        m_services.sleepWake->setHandlers({}, {});
    m_services.sampler->setOnUpdate({});
}

void HealthModel::recoverInterrupted()
{
    const std::optional<PerformanceSession> recovered = m_services.store->recoverInterrupted();
    if (!recovered)
        return;
    m_message = QStringLiteral("A recording from %1 was cut off and has been kept as “Interrupted.”")
                    .arg(mediumDateTime(recovered->startedAt));
    // The store could not save it: it stays in the recovery file and here until a save works.
    const QList<PerformanceSessionSummary> listed = m_services.store->list();
    if (std::none_of(listed.begin(), listed.end(), [&](const auto &entry) { return entry.id == recovered->id; }))
        m_unsaved = recovered;
}

std::optional<ThermalProfile> HealthModel::profile() const
{
    std::optional<ThermalProfile> profile = m_inventory.profile;
    if (profile && m_slow && m_slow->displayCount)
        profile->displayCount = m_slow->displayCount;
    return profile;
}

bool HealthModel::isMonitoring() const
{
    return m_services.sampler->isRunning();
}

VitalsSampler::Demand HealthModel::demand() const
{
    if (m_recorder)
        return VitalsSampler::Demand::recording();
    if (onScreen())
        return VitalsSampler::Demand::visible(m_tab != HealthTab::Startup);
    if (m_alertsEnabled)
        return VitalsSampler::Demand::watching();
    return VitalsSampler::Demand::none();
}

void HealthModel::updateDemand()
{
    m_services.sampler->setDemand(demand());
}

void HealthModel::setSectionVisible(bool visible)
{
    m_sectionVisible = visible;
    updateDemand();
}

void HealthModel::setWindowVisible(bool visible)
{
    m_windowVisible = visible;
    updateDemand();
}

void HealthModel::setTab(HealthTab tab)
{
    m_tab = tab;
    emit tabChanged(tab);
    if (tab == HealthTab::Startup && !m_startupItems)
        scanStartupItems();
    updateDemand();
}

void HealthModel::setAlertsEnabled(bool enabled)
{
    m_alertsEnabled = enabled;
    emit alertsEnabledChanged(enabled);
    m_services.defaults->setValue(QLatin1String(kAlertsEnabledKey), enabled);
    updateDemand();
    if (enabled && m_services.notifications)
        m_services.notifications->requestAuthorization();
}

void HealthModel::setAlertTemperature(double celsius)
{
    m_alertTemperature = celsius;
    emit alertTemperatureChanged(celsius);
    m_services.defaults->setValue(QLatin1String(kAlertTemperatureKey), celsius);
    VitalsAlertMonitor::Settings settings = m_monitor.settings();
    settings.temperatureCelsius = thresholdOf(celsius);
    m_monitor.setSettings(settings);
}

// --- Vitals updates -----------------------------------------------------------------------

void HealthModel::receive(const VitalsUpdate &update)
{
    if (update.inventory) {
        m_inventory = *update.inventory;
        emit inventoryChanged(m_inventory);
    }
    if (update.slow) {
        m_slow = update.slow;
        emit slowChanged(m_slow);
    }
    postAlerts(update);
    record(update);
    if (update.sample.cpu)
        keepHistory(update.sample);
    if (onScreen())
        refreshOnScreen(update);
}

void HealthModel::postAlerts(const VitalsUpdate &update)
{
    if (!m_alertsEnabled || (!update.sample.cpu && !update.slow))
        return;
    const QList<VitalsAlert> alerts = m_monitor.ingest(update.sample, update.slow);
    for (const VitalsAlert &alert : alerts) {
        m_lastAlert = alert;
        emit lastAlertChanged(m_lastAlert);
        if (m_services.notifications)
            m_services.notifications->post(kNotificationPrefix + vitalsAlertKindTable().toRaw(alert.kind), alert.title,
                                           alert.body);
    }
}

void HealthModel::record(const VitalsUpdate &update)
{
    if (!m_recorder)
        return;
    const bool accepted = m_recorder->ingest(update);
    // Read before a stop at the limit lets the recorder go.
    const double elapsed = m_recorder->elapsed();
    if (!accepted)
        stopRecording(PerformanceSession::EndReason::TimeLimit);
    if (onScreen() || elapsed - m_recordingElapsed >= kOffScreenElapsedStep) {
        m_recordingElapsed = elapsed;
        emit recordingElapsedChanged(elapsed);
    }
}

void HealthModel::keepHistory(const VitalsSample &sample)
{
    const std::optional<VitalsSample> newest = m_history.last();
    if (newest && newest->time.msecsTo(sample.time) > static_cast<qint64>(kHistoryGapSeconds * 1000))
        m_history.removeAll();
    m_history.append(sample);
}

void HealthModel::refreshOnScreen(const VitalsUpdate &update)
{
    m_latest = update.sample;
    emit latestChanged(m_latest);
    if (update.processes) {
        m_processes = update.processes;
        emit processesChanged(m_processes);
    }
    m_warnings = VitalsAdvisor::warnings(m_latest, m_history.elements(), m_slow, profile());
    emit warningsChanged(m_warnings);
}

// --- Sleep and wake -----------------------------------------------------------------------

void HealthModel::willSleep()
{
    if (m_recorder)
        m_recorder->note(SessionEvent::Kind::Sleep, QStringLiteral("The Mac went to sleep."), now());
}

void HealthModel::didWake()
{
    if (m_recorder)
        m_recorder->note(SessionEvent::Kind::Wake, QStringLiteral("The Mac woke from sleep."), now());
    m_services.sampler->refreshSlowSoon();
}

// --- Recording ----------------------------------------------------------------------------

void HealthModel::setRecorder(std::unique_ptr<PerformanceRecorder> recorder)
{
    m_recorder = std::move(recorder);
    emit recordingChanged(m_recorder != nullptr);
}

void HealthModel::setMessage(const std::optional<QString> &message)
{
    m_message = message;
    emit messageChanged(m_message);
}

void HealthModel::setUnsaved(const std::optional<PerformanceSession> &session)
{
    m_unsaved = session;
    emit unsavedRecordingChanged(m_unsaved.has_value());
}

void HealthModel::startRecording()
{
    if (m_recorder)
        return;
    // The recovery file still holds a recording that was never saved; a new recording would
    // overwrite it with its own checkpoints.
    if (m_unsaved) {
        retrySave();
        if (m_unsaved)
            return;
    }
    const QDateTime start = now();
    auto recorder = std::make_unique<PerformanceRecorder>(
        QStringLiteral("Session · ") + mediumDateTime(start), m_services.context(), start, kSampleInterval,
        kRecordingLimitSeconds, kCheckpointInterval,
        [checkpoints = m_checkpoints.get()](const PerformanceSession &session) { checkpoints->submit(session); });
    setRecorder(std::move(recorder));
    m_recordingElapsed = 0;
    emit recordingElapsedChanged(0);
    setMessage(std::nullopt);
    updateDemand();
    emit announcementRequested(QString::fromUtf8(kRecordingStarted));
}

void HealthModel::markSlowdown()
{
    if (m_recorder)
        m_recorder->mark(QString::fromUtf8(kMarkerText), now());
    emit announcementRequested(QString::fromUtf8(kSlowdownMarked));
}

void HealthModel::stopRecording(PerformanceSession::EndReason reason)
{
    if (!m_recorder)
        return;
    std::unique_ptr<PerformanceRecorder> recorder = std::move(m_recorder);
    emit recordingChanged(false);
    updateDemand();
    const PerformanceSession session = recorder->finish(reason, now());
    if (session.points.isEmpty()) {
        m_checkpoints->clear();
        setMessage(QString::fromUtf8(kTooShort));
        return;
    }
    if (!saveRecording(session))
        return;
    setMessage(reason == PerformanceSession::EndReason::TimeLimit ? std::optional(QString::fromUtf8(kTimeLimitSaved))
                                                                  : std::nullopt);
    const QString first =
        m_analysis && !m_analysis->findings.isEmpty() ? m_analysis->findings.constFirst().title : QString();
    emit announcementRequested(QStringLiteral("Recording saved. ") + first);
}

bool HealthModel::saveRecording(const PerformanceSession &session)
{
    try {
        (void)m_services.store->save(session);
    } catch (const std::exception &error) {
        // Kept in the recovery file at once: the last checkpoint may be up to 30 s older.
        m_checkpoints->writeNow(session);
        setUnsaved(session);
        setMessage(QStringLiteral("The recording couldn’t be saved: ") + describe(error));
        return false;
    }
    m_checkpoints->clear();
    if (m_unsaved && m_unsaved->id == session.id)
        setUnsaved(std::nullopt);
    reloadSessions();
    show(session);
    return true;
}

void HealthModel::retrySave()
{
    if (!m_unsaved)
        return;
    const PerformanceSession session = *m_unsaved;
    if (!saveRecording(session))
        return;
    setMessage(std::nullopt);
    emit announcementRequested(
        QStringLiteral("Recording saved. ")
        + (m_analysis && !m_analysis->findings.isEmpty() ? m_analysis->findings.constFirst().title : QString()));
}

void HealthModel::finishBeforeQuit()
{
    if (!m_recorder)
        return;
    m_recorder->note(SessionEvent::Kind::Note, QString::fromUtf8(kQuitNote), now());
    stopRecording(PerformanceSession::EndReason::Stopped);
}

// --- Recorded sessions --------------------------------------------------------------------

void HealthModel::reloadSessions()
{
    m_sessions = m_services.store->list();
    emit sessionsChanged(m_sessions);
}

void HealthModel::setComparison(const std::optional<HealthComparison> &comparison)
{
    m_comparison = comparison;
    emit comparisonChanged(m_comparison);
}

void HealthModel::show(const PerformanceSession &session)
{
    setComparison(std::nullopt);
    m_selected = session;
    emit selectedChanged(m_selected);
    m_analysis = SessionAnalyzer::analyze(session);
    emit analysisChanged(m_analysis);
}

void HealthModel::open(const QUuid &id)
{
    try {
        show(m_services.store->load(id));
    } catch (const std::exception &) {
        setMessage(QString::fromUtf8(kNotOpened));
        reloadSessions();
    }
}

void HealthModel::closeSession()
{
    m_selected.reset();
    emit selectedChanged(m_selected);
    m_analysis.reset();
    emit analysisChanged(m_analysis);
    setComparison(std::nullopt);
}

void HealthModel::compare(const std::optional<QUuid> &id)
{
    const auto summary = id ? std::find_if(m_sessions.cbegin(), m_sessions.cend(),
                                           [&](const PerformanceSessionSummary &entry) { return entry.id == *id; })
                            : m_sessions.cend();
    if (!m_selected || summary == m_sessions.cend()) {
        setComparison(std::nullopt);
        return;
    }
    PerformanceSession other;
    try {
        other = m_services.store->load(*id);
    } catch (const std::exception &) {
        setComparison(std::nullopt);
        return;
    }
    const PerformanceSession &open = *m_selected;
    const bool otherFirst = other.startedAt <= open.startedAt;
    setComparison(HealthComparison{*summary, otherFirst ? SessionComparison::compare(other, open)
                                                        : SessionComparison::compare(open, other)});
}

void HealthModel::deleteSession(const QUuid &id)
{
    try {
        m_services.store->deleteSession(id);
    } catch (const std::exception &error) {
        setMessage(QStringLiteral("The session couldn’t be deleted: ") + describe(error));
        reloadSessions();
        return;
    }
    if (m_selected && m_selected->id == id)
        closeSession();
    reloadSessions();
}

void HealthModel::deleteAll()
{
    // The folder goes away as a whole: no checkpoint may be half-written into it meanwhile.
    m_checkpoints->flush();
    try {
        m_services.store->deleteAll();
        setUnsaved(std::nullopt);
        setMessage(QString::fromUtf8(kAllDeleted));
    } catch (const std::exception &error) {
        setMessage(QStringLiteral("Sessions couldn’t be deleted: ") + describe(error));
    }
    closeSession();
    reloadSessions();
}

void HealthModel::rename(const QUuid &id, const QString &title)
{
    try {
        m_services.store->rename(id, title);
    } catch (const std::exception &error) {
        setMessage(QStringLiteral("The session couldn’t be renamed: ") + describe(error));
    }
    reloadSessions();
    if (!m_selected || m_selected->id != id)
        return;
    try {
        m_selected = m_services.store->load(id);
        emit selectedChanged(m_selected);
    } catch (const std::exception &) {
        // The copy on screen stays; the list above already shows what the store holds.
    }
}

void HealthModel::exportSession(const QUuid &id)
{
    const auto summary = std::find_if(m_sessions.cbegin(), m_sessions.cend(),
                                      [&](const PerformanceSessionSummary &entry) { return entry.id == id; });
    if (summary == m_sessions.cend() || !m_services.chooseExportFile)
        return;
    const std::optional<QString> file =
        m_services.chooseExportFile(exportFileName(summary->startedAt), QString::fromUtf8(kExportMessage));
    if (!file || file->isEmpty())
        return;
    try {
        m_services.store->exportSession(id, *file);
        setMessage(QStringLiteral("Exported to %1.").arg(QFileInfo(*file).fileName()));
    } catch (const std::exception &error) {
        setMessage(QStringLiteral("Export failed: ") + describe(error));
    }
}

// --- Startup items ------------------------------------------------------------------------

void HealthModel::scanStartupItems()
{
    if (m_scanningStartup)
        return;
    m_scanningStartup = true;
    emit scanningStartupChanged(true);
    runInBackground<QList<StartupItem>>(*m_services.executor, this, Executor::Priority::Utility,
                                        m_services.scanStartupItems, [this](QList<StartupItem> items) {
                                            m_startupItems = std::move(items);
                                            emit startupItemsChanged(m_startupItems);
                                            m_scanningStartup = false;
                                            emit scanningStartupChanged(false);
                                        });
}

// --- Wording ------------------------------------------------------------------------------

QString HealthModel::exportFileName(const QDateTime &startedAt)
{
    return QStringLiteral("Tessary Session %1.json")
        .arg(startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm")));
}

QString HealthModel::mediumDateTime(const QDateTime &time)
{
    const QLocale locale;
    // The locale's long date without the weekday and with the month abbreviated: "Mar 3, 2025".
    static const QRegularExpression weekday(QStringLiteral("d{4}[,\\s]*"));
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    dateFormat.remove(weekday);
    dateFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const QDateTime local = time.toLocalTime();
    return locale.toString(local.date(), dateFormat.trimmed()) + QStringLiteral(", ")
           + locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace corbelan
