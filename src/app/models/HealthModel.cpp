#include "models/HealthModel.h"

#include "foundation/Error.h"
#include "foundation/UserDefaults.h"
#include "health/CheckpointQueue.h"
#include "health/PerformanceRecorder.h"
#include "health/PerformanceSessionStore.h"
#include "health/SerialCheckpointQueue.h"
#include "health/SessionAnalysis.h"
#include "health/SessionCheckpointWriter.h"
#include "health/SessionJson.h"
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
const char *kSessionTitlePrefix = "Session · ";
const char *kMarkerText = "You marked a slowdown here.";
const char *kSlowdownMarked = "Slowdown marked.";
const char *kWentToSleep = "The Mac went to sleep.";
const char *kWokeFromSleep = "The Mac woke from sleep.";
const char *kQuitNote = "Tessary was quit.";
const char *kTooShort = "The recording was too short to keep.";
const char *kTimeLimitSaved = "Recording reached its two-hour limit and was saved.";
const char *kRecordingSaved = "Recording saved. ";
const char *kNotSaved = "The recording couldn’t be saved: ";
const char *kNotOpened = "That session couldn’t be opened. It may have been deleted.";
const char *kNotDeleted = "The session couldn’t be deleted: ";
const char *kAllDeleted = "All recorded sessions were deleted from this Mac.";
const char *kNoneDeleted = "Sessions couldn’t be deleted: ";
const char *kNotRenamed = "The session couldn’t be renamed: ";
const char *kExported = "Exported to %1.";
const char *kExportFailed = "Export failed: ";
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

double HealthModel::recordingPointSpacing()
{
    return PerformanceRecorder::pointSpacing(kSampleInterval, samplerConfiguration().fastInterval);
}

VitalsAlertMonitor::Settings HealthModel::alertSettings()
{
    return {std::nullopt, 30.0, 60.0, 900.0};
}

// Publishes what an operation changed when the outermost operation under way ends, so every
// slot sees all of the families it touched already stored.
class HealthModel::Operation final
{
public:
    explicit Operation(HealthModel &model)
        : m_model(model)
    {
        ++m_model.m_operations;
    }
    ~Operation()
    {
        if (--m_model.m_operations == 0)
            m_model.publish();
    }
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;

private:
    HealthModel &m_model;
};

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
    m_alerts.enabled = defaults.value(QLatin1String(kAlertsEnabledKey)).toBool();
    const QVariant temperature = defaults.value(QLatin1String(kAlertTemperatureKey));
    // Only a number counts: text such as "95" is not what this model writes.
    const bool isNumber = temperature.typeId() == QMetaType::Double || temperature.typeId() == QMetaType::Int
                          || temperature.typeId() == QMetaType::LongLong;
    m_alerts.temperature = isNumber && isOfferedTemperature(temperature.toDouble()) ? temperature.toDouble() : 0;
    m_fixtureName = m_services.fixtureName;

    // The sampler is a member: it and its pending deliveries go before the model does.
    m_services.sampler->setOnUpdate([this](const VitalsUpdate &update) { receive(update); });

    recoverInterrupted();
    m_sessions.sessions = m_services.store->list();

    VitalsAlertMonitor::Settings settings = m_monitor.settings();
    settings.temperatureCelsius = thresholdOf(m_alerts.temperature);
    m_monitor.setSettings(settings);

    if (m_services.sleepWake)
        m_services.sleepWake->setHandlers([this] { willSleep(); }, [this] { didWake(); });

    // Nobody listens yet: the starting state is what was published.
    m_publishedVitals = m_vitals;
    m_publishedRecording = m_recording;
    m_publishedSessions = m_sessions;
    m_publishedAlerts = m_alerts;
    m_publishedStartup = m_startup;
}

HealthModel::~HealthModel()
{
    if (m_services.sleepWake)
        m_services.sleepWake->setHandlers({}, {});
    m_services.sampler->setOnUpdate({});
}

void HealthModel::publish()
{
    if (m_vitals != m_publishedVitals) {
        m_publishedVitals = m_vitals;
        emit vitalsStatusChanged(m_vitals);
    }
    if (m_recording != m_publishedRecording) {
        m_publishedRecording = m_recording;
        emit recordingStatusChanged(m_recording);
    }
    if (m_sessions != m_publishedSessions) {
        m_publishedSessions = m_sessions;
        emit sessionsStatusChanged(m_sessions);
    }
    if (m_alerts != m_publishedAlerts) {
        m_publishedAlerts = m_alerts;
        emit alertsStatusChanged(m_alerts);
    }
    if (m_startup != m_publishedStartup) {
        m_publishedStartup = m_startup;
        emit startupStatusChanged(m_startup);
    }
}

void HealthModel::recoverInterrupted()
{
    const std::optional<PerformanceSession> recovered = m_services.store->recoverInterrupted();
    if (!recovered)
        return;
    sayAbout(recovered->id, QStringLiteral("A recording from %1 was cut off and has been kept as “Interrupted.”")
                                .arg(mediumDateTime(recovered->startedAt)));
    // The store could not save it: it stays in the recovery file and here until a save works.
    const QList<PerformanceSessionSummary> listed = m_services.store->list();
    if (std::none_of(listed.begin(), listed.end(), [&](const auto &entry) { return entry.id == recovered->id; })) {
        m_unsaved = recovered;
        m_recording.unsaved = true;
    }
}

std::optional<ThermalProfile> HealthModel::profile() const
{
    std::optional<ThermalProfile> profile = m_vitals.inventory.profile;
    if (profile && m_vitals.slow && m_vitals.slow->displayCount)
        profile->displayCount = m_vitals.slow->displayCount;
    return profile;
}

VitalsSampler::Demand HealthModel::demand() const
{
    if (m_recorder)
        return VitalsSampler::Demand::recording();
    if (onScreen())
        return VitalsSampler::Demand::visible(m_vitals.tab != HealthTab::Startup);
    if (m_alerts.enabled)
        return VitalsSampler::Demand::watching();
    return VitalsSampler::Demand::none();
}

void HealthModel::updateDemand()
{
    const Operation operation(*this);
    m_services.sampler->setDemand(demand());
    m_vitals.monitoring = m_services.sampler->isRunning();
    if (onScreen())
        m_vitals.history = m_history.elements();
}

void HealthModel::setSectionVisible(bool visible)
{
    const Operation operation(*this);
    m_sectionVisible = visible;
    updateDemand();
}

void HealthModel::setWindowVisible(bool visible)
{
    const Operation operation(*this);
    m_windowVisible = visible;
    updateDemand();
}

void HealthModel::setTab(HealthTab tab)
{
    const Operation operation(*this);
    m_vitals.tab = tab;
    if (tab == HealthTab::Startup && !m_startup.items)
        scanStartupItems();
    updateDemand();
}

void HealthModel::setAlertsEnabled(bool enabled)
{
    const Operation operation(*this);
    m_alerts.enabled = enabled;
    m_services.defaults->setValue(QLatin1String(kAlertsEnabledKey), enabled);
    updateDemand();
    if (enabled && m_services.notifications)
        m_services.notifications->requestAuthorization();
}

void HealthModel::setAlertTemperature(double celsius)
{
    const Operation operation(*this);
    m_alerts.temperature = celsius;
    m_services.defaults->setValue(QLatin1String(kAlertTemperatureKey), celsius);
    VitalsAlertMonitor::Settings settings = m_monitor.settings();
    settings.temperatureCelsius = thresholdOf(celsius);
    m_monitor.setSettings(settings);
}

// --- Vitals updates -----------------------------------------------------------------------

void HealthModel::receive(const VitalsUpdate &update)
{
    const Operation operation(*this);
    if (update.inventory)
        m_vitals.inventory = *update.inventory;
    if (update.slow)
        m_vitals.slow = update.slow;
    postAlerts(update);
    record(update);
    if (update.sample.cpu)
        keepHistory(update.sample);
    if (onScreen())
        refreshOnScreen(update);
}

void HealthModel::postAlerts(const VitalsUpdate &update)
{
    if (!m_alerts.enabled || (!update.sample.cpu && !update.slow))
        return;
    const QList<VitalsAlert> alerts = m_monitor.ingest(update.sample, update.slow);
    for (const VitalsAlert &alert : alerts) {
        m_alerts.lastAlert = alert;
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
    const double elapsed = m_recorder->elapsed();
    if (onScreen() || elapsed - m_recording.elapsed >= kOffScreenElapsedStep) {
        m_recording.elapsed = elapsed;
        followRecorder();
    }
    if (!accepted)
        stopRecording(PerformanceSession::EndReason::TimeLimit);
}

void HealthModel::followRecorder()
{
    const PerformanceSession &session = m_recorder->session();
    m_recording.markers = std::count_if(session.events.cbegin(), session.events.cend(), [](const SessionEvent &event) {
        return event.kind == SessionEvent::Kind::Marker;
    });
    // Points are only ever appended: the new ones follow those already copied.
    for (qsizetype index = m_recording.cpu.size(); index < session.points.size(); ++index)
        m_recording.cpu.append(session.points[index].cpu);
}

void HealthModel::keepHistory(const VitalsSample &sample)
{
    const std::optional<VitalsSample> newest = m_history.last();
    if (newest && newest->time.msecsTo(sample.time) > static_cast<qint64>(kHistoryGapSeconds * 1000))
        m_history.removeAll();
    m_history.append(sample);
    // Off screen nobody draws it: published with each sample it would announce the live family
    // on every tick. It is published when Health is shown again.
    if (onScreen())
        m_vitals.history = m_history.elements();
}

void HealthModel::refreshOnScreen(const VitalsUpdate &update)
{
    m_vitals.latest = update.sample;
    if (update.processes)
        m_vitals.processes = update.processes;
    m_vitals.warnings = VitalsAdvisor::warnings(m_vitals.latest, m_vitals.history, m_vitals.slow, profile());
}

// --- Sleep and wake -----------------------------------------------------------------------

void HealthModel::willSleep()
{
    if (m_recorder)
        m_recorder->note(SessionEvent::Kind::Sleep, QString::fromUtf8(kWentToSleep), now());
}

void HealthModel::didWake()
{
    if (m_recorder)
        m_recorder->note(SessionEvent::Kind::Wake, QString::fromUtf8(kWokeFromSleep), now());
    m_services.sampler->refreshSlowSoon();
}

// --- Recording ----------------------------------------------------------------------------

void HealthModel::startRecording()
{
    const Operation operation(*this);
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
    m_recorder = std::make_unique<PerformanceRecorder>(
        QString::fromUtf8(kSessionTitlePrefix) + mediumDateTime(start), m_services.context(), start, kSampleInterval,
        kRecordingLimitSeconds, kCheckpointInterval,
        [checkpoints = m_checkpoints.get()](const PerformanceSession &session) { checkpoints->submit(session); });
    m_recording.recording = true;
    m_recording.elapsed = 0;
    m_recording.markers = 0;
    m_recording.cpu.clear();
    m_sessions.message.reset();
    updateDemand();
    emit announcementRequested(QString::fromUtf8(kRecordingStarted));
}

void HealthModel::markSlowdown()
{
    const Operation operation(*this);
    if (m_recorder) {
        m_recorder->mark(QString::fromUtf8(kMarkerText), now());
        followRecorder();
    }
    emit announcementRequested(QString::fromUtf8(kSlowdownMarked));
}

void HealthModel::stopRecording(PerformanceSession::EndReason reason)
{
    const Operation operation(*this);
    if (!m_recorder)
        return;
    const std::unique_ptr<PerformanceRecorder> recorder = std::move(m_recorder);
    m_recording.recording = false;
    updateDemand();
    const PerformanceSession session = recorder->finish(reason, now());
    if (session.points.isEmpty()) {
        m_checkpoints->clear();
        m_sessions.message = QString::fromUtf8(kTooShort);
        return;
    }
    if (!saveRecording(session))
        return;
    if (reason == PerformanceSession::EndReason::TimeLimit)
        sayAbout(session.id, QString::fromUtf8(kTimeLimitSaved));
    else
        m_sessions.message.reset();
    announceSaved();
}

bool HealthModel::saveRecording(const PerformanceSession &finished)
{
    PerformanceSession session = finished;
    try {
        // Kept and shown in the store's own form (dates in whole seconds), so its duration reads
        // the same now, in the list and whenever it is loaded again.
        session = decodeSession(encodeSession(finished));
        (void)m_services.store->save(session);
    } catch (const std::exception &error) {
        // Kept in the recovery file at once: the last checkpoint may be up to 30 s older.
        m_checkpoints->writeNow(session);
        m_unsaved = session;
        m_recording.unsaved = true;
        m_sessions.message = QString::fromUtf8(kNotSaved) + describe(error);
        return false;
    }
    m_checkpoints->clear();
    if (m_unsaved && m_unsaved->id == session.id) {
        m_unsaved.reset();
        m_recording.unsaved = false;
    }
    listSessions();
    show(session);
    return true;
}

void HealthModel::announceSaved()
{
    const std::optional<SessionAnalysis> &analysis = m_sessions.analysis;
    emit announcementRequested(
        QString::fromUtf8(kRecordingSaved)
        + (analysis && !analysis->findings.isEmpty() ? analysis->findings.constFirst().title : QString()));
}

void HealthModel::retrySave()
{
    const Operation operation(*this);
    if (!m_unsaved)
        return;
    const PerformanceSession session = *m_unsaved;
    if (!saveRecording(session))
        return;
    m_sessions.message.reset();
    announceSaved();
}

void HealthModel::finishBeforeQuit()
{
    const Operation operation(*this);
    if (!m_recorder)
        return;
    m_recorder->note(SessionEvent::Kind::Note, QString::fromUtf8(kQuitNote), now());
    stopRecording(PerformanceSession::EndReason::Stopped);
}

// --- Recorded sessions --------------------------------------------------------------------

void HealthModel::listSessions()
{
    m_sessions.sessions = m_services.store->list();
}

void HealthModel::reloadSessions()
{
    const Operation operation(*this);
    listSessions();
}

void HealthModel::show(const PerformanceSession &session)
{
    m_sessions.comparison.reset();
    m_sessions.selected = session;
    m_sessions.analysis = SessionAnalyzer::analyze(session);
}

void HealthModel::close()
{
    m_sessions.selected.reset();
    m_sessions.analysis.reset();
    m_sessions.comparison.reset();
}

void HealthModel::open(const QUuid &id)
{
    const Operation operation(*this);
    try {
        show(m_services.store->load(id));
    } catch (const std::exception &) {
        m_sessions.message = QString::fromUtf8(kNotOpened);
        listSessions();
    }
}

void HealthModel::closeSession()
{
    const Operation operation(*this);
    close();
}

void HealthModel::compare(const std::optional<QUuid> &id)
{
    const Operation operation(*this);
    const QList<PerformanceSessionSummary> &sessions = m_sessions.sessions;
    const auto summary = id ? std::find_if(sessions.cbegin(), sessions.cend(),
                                           [&](const PerformanceSessionSummary &entry) { return entry.id == *id; })
                            : sessions.cend();
    m_sessions.comparison.reset();
    if (!m_sessions.selected || summary == sessions.cend())
        return;
    PerformanceSession other;
    try {
        other = m_services.store->load(*id);
    } catch (const std::exception &) {
        return;
    }
    const PerformanceSession &open = *m_sessions.selected;
    const bool otherFirst = other.startedAt <= open.startedAt;
    m_sessions.comparison = HealthComparison{*summary, otherFirst ? SessionComparison::compare(other, open)
                                                                  : SessionComparison::compare(open, other)};
}

void HealthModel::deleteSession(const QUuid &id)
{
    const Operation operation(*this);
    try {
        m_services.store->deleteSession(id);
    } catch (const std::exception &error) {
        m_sessions.message = QString::fromUtf8(kNotDeleted) + describe(error);
        listSessions();
        return;
    }
    if (m_sessions.selected && m_sessions.selected->id == id)
        close();
    // A comparison with a session that is gone could never be chosen again.
    if (m_sessions.comparison && m_sessions.comparison->other.id == id)
        m_sessions.comparison.reset();
    forgetMessageAbout(id);
    listSessions();
}

void HealthModel::deleteAll()
{
    const Operation operation(*this);
    // The folder goes away as a whole: no checkpoint may be half-written into it meanwhile.
    m_checkpoints->flush();
    try {
        m_services.store->deleteAll();
        m_unsaved.reset();
        m_recording.unsaved = false;
        m_sessions.message = QString::fromUtf8(kAllDeleted);
    } catch (const std::exception &error) {
        m_sessions.message = QString::fromUtf8(kNoneDeleted) + describe(error);
    }
    close();
    listSessions();
}

void HealthModel::rename(const QUuid &id, const QString &title)
{
    const Operation operation(*this);
    try {
        m_services.store->rename(id, title);
    } catch (const std::exception &error) {
        sayAbout(id, QString::fromUtf8(kNotRenamed) + describe(error));
    }
    listSessions();
    if (!m_sessions.selected || m_sessions.selected->id != id)
        return;
    try {
        m_sessions.selected = m_services.store->load(id);
    } catch (const std::exception &) {
        // The copy on screen stays; the list above already shows what the store holds.
    }
}

void HealthModel::exportSession(const QUuid &id)
{
    const Operation operation(*this);
    const QList<PerformanceSessionSummary> &sessions = m_sessions.sessions;
    const auto summary = std::find_if(sessions.cbegin(), sessions.cend(),
                                      [&](const PerformanceSessionSummary &entry) { return entry.id == id; });
    if (summary == sessions.cend() || !m_services.chooseExportFile)
        return;
    const std::optional<QString> file =
        m_services.chooseExportFile(exportFileName(summary->startedAt), QString::fromUtf8(kExportMessage));
    if (!file || file->isEmpty())
        return;
    try {
        m_services.store->exportSession(id, *file);
        sayAbout(id, QString::fromUtf8(kExported).arg(QFileInfo(*file).fileName()));
    } catch (const std::exception &error) {
        sayAbout(id, QString::fromUtf8(kExportFailed) + describe(error));
    }
}

void HealthModel::sayAbout(const QUuid &id, const QString &message)
{
    m_sessions.message = message;
    m_messageAbout = {id, message};
}

void HealthModel::forgetMessageAbout(const QUuid &id)
{
    // Only while that message is still the one shown: a later message is about something else.
    if (m_messageAbout && m_messageAbout->first == id && m_sessions.message == m_messageAbout->second)
        m_sessions.message.reset();
    if (m_messageAbout && m_messageAbout->first == id)
        m_messageAbout.reset();
}

// --- Startup items ------------------------------------------------------------------------

void HealthModel::scanStartupItems()
{
    const Operation operation(*this);
    if (m_startup.scanning)
        return;
    m_startup.scanning = true;
    const bool refresh = m_startup.items.has_value();
    runInBackground<StartupItemsScan>(*m_services.executor, this, Executor::Priority::Utility,
                                      m_services.scanStartupItems, [this, refresh](StartupItemsScan scan) {
                                          const Operation finished(*this);
                                          m_startup.items = std::move(scan.items);
                                          m_startup.folders = std::move(scan.folders);
                                          m_startup.checkedAt = now();
                                          m_startup.scanning = false;
                                          // A refresh may find the same list; saying it ran is the feedback.
                                          if (refresh)
                                              emit announcementRequested(
                                                  QStringLiteral("Startup items checked again."));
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

QString HealthModel::sessionsFolder() const
{
    return m_services.store->directory();
}

} // namespace corbelan
