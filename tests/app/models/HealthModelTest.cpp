#include "models/HealthModel.h"

#include "foundation/UserDefaults.h"
#include "health/PerformanceRecorder.h"
#include "health/PerformanceSessionStore.h"
#include "health/SessionAnalysis.h"
#include "health/SessionAnalyzerWording.h"
#include "health/SessionJson.h"
#include "health/VitalsUpdate.h"
#include "platform/SleepWakeNotifications.h"
#include "platform/UserNotifications.h"
#include "process/DiagnosticsLog.h"

#include "app/models/ModelTesting.h"
#include "testing/FixtureVitalsSource.h"
#include "testing/ManualCheckpointQueue.h"
#include "testing/ManualSamplerQueue.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace corbelan {
namespace {

using Demand = VitalsSampler::Demand;
using EndReason = PerformanceSession::EndReason;

// One notification as the model posted it. It is filled by position in post(), and since the three
// members have the same type, reordering them would still compile while mixing up identifier,
// title and body.
struct Posted
{
    QString identifier;
    QString title;
    QString body;
};

// Stands in for the system's notifications and keeps what the model asked for. Posts are appended
// in call order and never merged, so a repeated identifier would show up as a second entry.
// Authorization requests are only counted, and no answer is given to the model.
class RecordingNotifications final : public UserNotifications
{
public:
    void requestAuthorization() override { ++authorizations; }
    void post(const QString &identifier, const QString &title, const QString &body) override
    {
        posted.append({identifier, title, body});
    }

    int authorizations = 0;
    QList<Posted> posted;
};

// Keeps the two handlers the model registers so that a test can play sleep and wake by calling
// them. Both are empty until setHandlers() has run, and calling an empty std::function throws, so
// a model must have been built first.
class HandSleepWake final : public SleepWakeNotifications
{
public:
    void setHandlers(std::function<void()> willSleep, std::function<void()> didWake) override
    {
        sleep = std::move(willSleep);
        wake = std::move(didWake);
    }

    std::function<void()> sleep;
    std::function<void()> wake;
};

// The instant that update() counts its seconds from and at which m_now begins. It is in UTC, so
// offsets never cross a daylight saving change, and it falls on a whole second, which the duration
// test near the end relies on.
const QDateTime kStart = QDateTime(QDate(2025, 3, 3), QTime(14, 7), Qt::UTC);

// The leading colons are needed: inside corbelan, a plain testing:: finds corbelan::testing and
// not the GoogleTest namespace.
class HealthModelTest : public ::testing::Test
{
protected:
    // The preferences are created once per test, not once per make(), so a value stored through
    // one model is still there for the next one.
    HealthModelTest() { m_defaults = std::make_unique<UserDefaults>(m_home.filePath(QStringLiteral("defaults.json"))); }

    QString sessionsFolder() const { return m_home.filePath(QStringLiteral("Health/Sessions")); }

    // Builds the model; the store, the defaults and the clock may be prepared before.
    HealthModel &make(const QString &folder = {})
    {
        // Each call opens a new store, but by default on the same folder, so sessions and a
        // checkpoint left by an earlier model or store are found again. The returned reference is
        // valid until m_model is reset or make() runs again.
        m_store = std::make_shared<PerformanceSessionStore>(folder.isEmpty() ? sessionsFolder() : folder, &m_log);
        auto samplerQueue = std::make_unique<ManualSamplerQueue>();
        // The raw pointer has to be taken before the unique_ptr is moved, since the move leaves it
        // null. The sampler, the checkpoint queue and the sleep handlers below follow the same
        // order.
        m_samplerQueue = samplerQueue.get();
        auto sampler = std::make_unique<VitalsSampler>(m_source, HealthModel::samplerConfiguration(),
                                                       std::move(samplerQueue), [this] { return m_now; });
        m_sampler = sampler.get();
        auto checkpointQueue = std::make_unique<ManualCheckpointQueue>();
        m_checkpointQueue = checkpointQueue.get();
        auto sleepWake = std::make_unique<HandSleepWake>();
        m_sleepWake = sleepWake.get();

        HealthModelServices services;
        services.sampler = std::move(sampler);
        services.store = m_store;
        services.checkpointQueue = std::move(checkpointQueue);
        services.defaults = m_defaults.get();
        // The same made-up context for every recording, so saved sessions don't depend on the
        // machine that runs the tests.
        services.context = [] { return SessionContext{{}, {}, {}, {}, {}, {}, {}, 8, 16ULL << 30, {}}; };
        services.notifications = m_notifications;
        services.sleepWake = std::move(sleepWake);
        services.scanStartupItems = [this] {
            ++m_inventoryRuns;
            return StartupItemsScan{m_startupItems, {}};
        };
        services.executor = m_executor;
        // The same clock the sampler was given above. If the two differed, the start and stop
        // times of a recording would not fit the times of its samples.
        services.now = [this] { return m_now; };
        // Answers the export dialog: the proposed name is kept for the test to compare, and an
        // m_exportFile without a value plays the user cancelling.
        services.chooseExportFile = [this](const QString &proposed, const QString &) {
            m_proposedExportName = proposed;
            return m_exportFile;
        };
        m_model = std::make_unique<HealthModel>(std::move(services));
        // Attached once the model exists, so lastAnnouncement() can't see anything announced
        // during construction.
        m_announcements = std::make_unique<QSignalSpy>(m_model.get(), &HealthModel::announcementRequested);
        return *m_model;
    }

    // An update at `seconds` after the start, with CPU data unless told otherwise.
    VitalsUpdate update(double seconds, bool withCPU = true) const
    {
        VitalsUpdate update;
        // Offsets are turned into whole milliseconds: update(1.5) is stamped 1500 ms after kStart.
        update.sample.time = kStart.addMSecs(static_cast<qint64>(seconds * 1000));
        if (withCPU)
            update.sample.cpu = 0.4;
        return update;
    }

    // Hands an update to the model the way the sampler would, without going through the sampler's
    // queue. The clock is moved to the sample's time first, so whatever the model reads from it
    // while handling the update agrees with the sample. The current demand is not consulted: an
    // update arrives even when the sampler has been told to do nothing, and some tests depend on
    // that. make() must have run.
    void deliver(const VitalsUpdate &update)
    {
        m_now = update.sample.time;
        m_sampler->onUpdate()(update);
    }

    // The first argument of the latest announcement, or an empty string when there has been none
    // since make().
    [[nodiscard]] QString lastAnnouncement() const
    {
        return m_announcements->isEmpty() ? QString() : m_announcements->last().at(0).toString();
    }

    // Declared first because the paths of the log, the preferences and the sessions come from it.
    // It is therefore also destroyed last, and the folder outlives everything that writes into it.
    QTemporaryDir m_home;
    DiagnosticsLog m_log{m_home.filePath(QStringLiteral("Tessary.log"))};
    std::unique_ptr<UserDefaults> m_defaults;
    std::shared_ptr<PerformanceSessionStore> m_store;
    std::shared_ptr<FixtureVitalsSource> m_source = std::make_shared<FixtureVitalsSource>();
    std::shared_ptr<RecordingNotifications> m_notifications = std::make_shared<RecordingNotifications>();
    std::shared_ptr<testing::HeldExecutor> m_executor = std::make_shared<testing::HeldExecutor>();
    // This pointer and the three after it don't own anything. Their objects were moved into the
    // model's services, so they dangle from m_model.reset() until the next make().
    ManualSamplerQueue *m_samplerQueue = nullptr;
    VitalsSampler *m_sampler = nullptr;
    ManualCheckpointQueue *m_checkpointQueue = nullptr;
    HandSleepWake *m_sleepWake = nullptr;
    // Stands still unless deliver() or a test moves it, and may also go backwards. It is not reset
    // by make(), so a second model in the same test starts at the time the first one reached.
    QDateTime m_now = kStart;
    int m_inventoryRuns = 0;
    QList<StartupItem> m_startupItems;
    std::optional<QString> m_exportFile;
    QString m_proposedExportName;
    // Declared after the things it uses and so destroyed before them: it holds a plain pointer to
    // the preferences, and its services call back into this fixture. The spy below goes before the
    // model it watches.
    std::unique_ptr<HealthModel> m_model;
    std::unique_ptr<QSignalSpy> m_announcements;
};

// --- Preferences and demand ---------------------------------------------------------------

TEST_F(HealthModelTest, OnlyAnOfferedStoredTemperatureBecomesTheAlertThreshold)
{
    // Only 95 is accepted. 92 and 90.5 are numbers but not among the offered temperatures, an
    // absent value means no threshold, and the text "95" is refused although QVariant could
    // convert it to a number. An expected 0 stands for no temperature alert, which the monitor's
    // settings express as an empty optional.
    const struct
    {
        QVariant stored;
        double expected;
    } cases[] = {{92.0, 0}, {90.5, 0}, {QVariant(), 0}, {95.0, 95}, {QStringLiteral("95"), 0}};
    for (const auto &row : cases) {
        // The preferences are shared by all rows, so the row without a value must remove the key.
        // Otherwise it would read the 90.5 stored by the row before.
        if (row.stored.isValid())
            m_defaults->setValue(HealthModel::kAlertTemperatureKey, row.stored);
        else
            m_defaults->remove(HealthModel::kAlertTemperatureKey);
        HealthModel &model = make();
        EXPECT_EQ(model.alertsStatus().temperature, row.expected) << row.stored.toString().toStdString();
        EXPECT_EQ(model.monitor().settings().temperatureCelsius,
                  row.expected > 0 ? std::optional<double>(row.expected) : std::nullopt);
        EXPECT_FALSE(model.alertsStatus().enabled);
        EXPECT_FALSE(model.isMonitoring()) << "construction sets no demand";
        m_model.reset();
    }
}

TEST_F(HealthModelTest, DemandFollowsRecordingScreenTabAndAlerts)
{
    // The rows pin an order of precedence. Recording wins over everything, whatever is on screen.
    // Next comes Health on screen, which needs both the section and the window to be visible, and
    // where the Startup tab gives visible(false) and the other two visible(true). Only then do
    // alerts ask for watching, and with none of these the demand is none.
    const struct
    {
        const char *name;
        bool recording;
        bool section;
        bool window;
        HealthTab tab;
        bool alerts;
        Demand expected;
    } cases[] = {
        {"nothing", false, false, true, HealthTab::Vitals, false, Demand::none()},
        {"alerts off screen", false, false, true, HealthTab::Vitals, true, Demand::watching()},
        {"vitals on screen", false, true, true, HealthTab::Vitals, false, Demand::visible(true)},
        {"workbench on screen", false, true, true, HealthTab::Workbench, true, Demand::visible(true)},
        {"startup items on screen", false, true, true, HealthTab::Startup, true, Demand::visible(false)},
        {"covered window, alerts on", false, true, false, HealthTab::Vitals, true, Demand::watching()},
        {"covered window, alerts off", false, true, false, HealthTab::Vitals, false, Demand::none()},
        {"recording off screen", true, false, false, HealthTab::Startup, false, Demand::recording()},
        {"recording on screen", true, true, true, HealthTab::Startup, true, Demand::recording()},
    };
    for (const auto &row : cases) {
        HealthModel &model = make();
        // Set in every row, also to false, because the preferences are shared and an earlier row
        // may have left alerts switched on. Only the demand after the last call is checked, so the
        // demands passed through on the way don't matter.
        model.setAlertsEnabled(row.alerts);
        model.setTab(row.tab);
        model.setWindowVisible(row.window);
        model.setSectionVisible(row.section);
        if (row.recording)
            model.startRecording();
        EXPECT_EQ(m_sampler->demand(), row.expected) << row.name;
        // Monitoring means any demand other than none, so watching for alerts off screen counts as
        // well.
        EXPECT_EQ(model.isMonitoring(), row.expected != Demand::none()) << row.name;
        m_model.reset();
    }
}

TEST_F(HealthModelTest, AlertPreferencesAreStoredAndSwitchingOffStopsTheSampler)
{
    HealthModel &model = make();
    model.setAlertsEnabled(true);
    EXPECT_TRUE(model.isMonitoring());
    EXPECT_EQ(m_notifications->authorizations, 1);
    model.setAlertTemperature(100);
    EXPECT_EQ(model.monitor().settings().temperatureCelsius, 100.0);
    model.setAlertsEnabled(false);
    EXPECT_FALSE(model.isMonitoring());
    // Still one: authorization is asked for when alerts are switched on, not when they are
    // switched off or the temperature changes.
    EXPECT_EQ(m_notifications->authorizations, 1);
    // The first model has to be gone before the second is built, so that the values checked below
    // can only come from the stored preferences.
    m_model.reset();

    HealthModel &again = make();
    EXPECT_FALSE(again.alertsStatus().enabled);
    EXPECT_EQ(again.alertsStatus().temperature, 100);
}

// --- Published families ------------------------------------------------------------------

// How often each family's change signal fired while an operation ran.
struct Emissions
{
    int vitals = 0;
    int recording = 0;
    int sessions = 0;
    int alerts = 0;
    int startup = 0;

    bool operator==(const Emissions &) const = default;
};

// GoogleTest finds this by argument lookup and prints the counts by name when a row fails. It has
// to stay in the namespace of Emissions for that.
std::ostream &operator<<(std::ostream &out, const Emissions &e)
{
    return out << "vitals " << e.vitals << ", recording " << e.recording << ", sessions " << e.sessions << ", alerts "
               << e.alerts << ", startup " << e.startup;
}

// Each operation emits every family it changed once, and none it left as it was.
TEST_F(HealthModelTest, AnOperationEmitsEachChangedFamilyOnce)
{
    // The expected counts are in the order of the members of Emissions: vitals, recording,
    // sessions, alerts, startup. Starting a recording, {1, 1, 0, 0, 0}, emits the live family as
    // well, because the sampler begins to run, while marking a slowdown touches only the
    // recording.
    const struct
    {
        const char *name;
        // Brings the model to the state before the operation.
        std::function<void(HealthModel &)> prepare;
        std::function<void(HealthModel &)> operation;
        Emissions expected;
    } cases[] = {
        {"start: the recording, and the sampler that starts",
         {},
         [](HealthModel &m) { m.startRecording(); },
         {1, 1, 0, 0, 0}},
        {"stop: the recording, the saved session, the stopped sampler",
         [this](HealthModel &m) {
             // Two deliveries give the recording points to keep. With none it would be dropped as
             // too short, and the row would no longer show a saved session.
             m.startRecording();
             deliver(update(0));
             deliver(update(2));
         },
         [](HealthModel &m) { m.stopRecording(EndReason::Stopped); },
         {1, 1, 1, 0, 0}},
        {"mark: the recording's marks",
         [](HealthModel &m) { m.startRecording(); },
         [](HealthModel &m) { m.markSlowdown(); },
         {0, 1, 0, 0, 0}},
        {"a delivery on screen while recording: the readings and the recording",
         [](HealthModel &m) {
             m.setSectionVisible(true);
             m.startRecording();
         },
         [this](HealthModel &) { deliver(update(0)); },
         {1, 1, 0, 0, 0}},
        {"a delivery without CPU off screen: nothing",
         {},
         [this](HealthModel &) { deliver(update(0, false)); },
         {0, 0, 0, 0, 0}},
        {"the tab shown already: nothing", {}, [](HealthModel &m) { m.setTab(HealthTab::Vitals); }, {0, 0, 0, 0, 0}},
        {"another tab: the live family", {}, [](HealthModel &m) { m.setTab(HealthTab::Workbench); }, {1, 0, 0, 0, 0}},
        {"alerts on: the alerts, and the sampler that starts watching",
         {},
         [](HealthModel &m) { m.setAlertsEnabled(true); },
         {1, 0, 0, 1, 0}},
        {"the temperature chosen already: nothing",
         {},
         [](HealthModel &m) { m.setAlertTemperature(0); },
         {0, 0, 0, 0, 0}},
        {"closing when nothing is open: nothing", {}, [](HealthModel &m) { m.closeSession(); }, {0, 0, 0, 0, 0}},
        {"a startup scan that begins: scanning", {}, [](HealthModel &m) { m.scanStartupItems(); }, {0, 0, 0, 0, 1}},
        {"a startup scan that ends: the items and scanning together",
         [](HealthModel &m) { m.scanStartupItems(); },
         [this](HealthModel &) {
             m_executor->runAll();
             // The qualified name is required: a plain deliver() here would find the fixture's
             // member, which takes an update.
             testing::deliver();
         },
         {0, 0, 0, 0, 1}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        HealthModel &model = make();
        // A row without a preparation holds an empty std::function, which must not be called.
        if (row.prepare)
            row.prepare(model);
        Emissions seen;
        // Connected after the preparation, so only what the operation itself emits is counted. The
        // recording started to prepare the "mark" row, for example, adds nothing to its expected
        // {0, 1, 0, 0, 0}.
        const QList<QMetaObject::Connection> connections{
            QObject::connect(&model, &HealthModel::vitalsStatusChanged, [&seen] { ++seen.vitals; }),
            QObject::connect(&model, &HealthModel::recordingStatusChanged, [&seen] { ++seen.recording; }),
            QObject::connect(&model, &HealthModel::sessionsStatusChanged, [&seen] { ++seen.sessions; }),
            QObject::connect(&model, &HealthModel::alertsStatusChanged, [&seen] { ++seen.alerts; }),
            QObject::connect(&model, &HealthModel::startupStatusChanged, [&seen] { ++seen.startup; }),
        };
        row.operation(model);
        EXPECT_EQ(seen, row.expected);
        // The lambdas refer to this row's counter and were connected without a context object, so
        // they would stay attached for as long as the model lives. They are cut off before the
        // model is destroyed.
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
        m_model.reset();
    }
}

// A slot of one family already sees every other family the operation changed: when the recording
// ends, the session it saved is open with its own analysis.
TEST_F(HealthModelTest, FamiliesAreStoredBeforeAnyIsAnnounced)
{
    HealthModel &model = make();
    model.startRecording();
    const QUuid recorded = model.recorder()->session().id;
    deliver(update(0));
    deliver(update(2));
    // Both results start at values that fail the checks below, so the test can't pass if the slot
    // is never reached.
    std::optional<QUuid> openWhenStopped;
    bool analysed = false;
    // Runs inside stopRecording(), before it returns, and reads the sessions family through the
    // model instead of waiting for that family's own signal. If the model stored and announced one
    // family after the other, the session seen here could still be missing or lack its analysis.
    QObject::connect(&model, &HealthModel::recordingStatusChanged, [&](const HealthRecordingStatus &status) {
        if (status.recording)
            return;
        const HealthSessionsStatus &sessions = model.sessionsStatus();
        openWhenStopped = sessions.selected ? std::optional(sessions.selected->id) : std::nullopt;
        analysed = sessions.analysis && *sessions.analysis == SessionAnalyzer::analyze(*sessions.selected);
    });
    model.stopRecording(EndReason::Stopped);
    EXPECT_EQ(openWhenStopped, recorded);
    EXPECT_TRUE(analysed);
}

// --- Updates ------------------------------------------------------------------------------

TEST_F(HealthModelTest, HistoryKeepsCPUSamplesAndForgetsThemAfterAGap)
{
    HealthModel &model = make();
    // Published as it grows while Health is on screen.
    model.setSectionVisible(true);
    deliver(update(0));
    // Gaps of 9 s and 12 s lie on either side of the limit, so the test fixes it only to somewhere
    // between them.
    deliver(update(9));
    EXPECT_EQ(model.vitalsStatus().history.size(), 2) << "9 s apart: both stay";
    deliver(update(21));
    ASSERT_EQ(model.vitalsStatus().history.size(), 1) << "12 s apart: the history starts again";
    EXPECT_EQ(model.vitalsStatus().history.constFirst().time, kStart.addSecs(21));
    deliver(update(22, false));
    EXPECT_EQ(model.vitalsStatus().history.size(), 1) << "a sample without CPU data is not kept";

    // Adds 120 samples to the one kept from second 21, at 22.5, 24 and so on up to 21 + 120 × 1.5
    // = 201. That makes 121 for a history that holds 120, so the sample from second 21 is dropped
    // and the one from 22.5 becomes the oldest.
    for (int index = 1; index <= 120; ++index)
        deliver(update(21 + index * 1.5));
    const QList<VitalsSample> history = model.vitalsStatus().history;
    ASSERT_EQ(history.size(), 120);
    EXPECT_EQ(history.constFirst().time, kStart.addMSecs(22'500)) << "the 121st sample pushed the oldest out";
    EXPECT_EQ(history.constLast().time, kStart.addSecs(201));
}

// Off screen the history grows with every sample but is not announced: with alerts on, ten
// samples announce the live family only for the deliveries that changed another of its fields
// (the first inventory and slow readings, a new slow reading; not the same one again). Shown
// again, Health gets the whole history at once.
TEST_F(HealthModelTest, OffScreenTheHistoryIsKeptWithoutBeingAnnounced)
{
    HealthModel &model = make();
    model.setAlertsEnabled(true);
    ASSERT_EQ(m_sampler->demand(), Demand::watching());
    int announced = 0;
    QObject::connect(&model, &HealthModel::vitalsStatusChanged, [&announced] { ++announced; });
    const auto slowWith = [](qint64 displays) {
        SlowVitals slow;
        slow.displayCount = displays;
        return slow;
    };
    // The published family without its history.
    const auto otherFields = [&model] {
        // Works on a copy, so clearing the history here leaves the published family alone.
        HealthVitalsStatus status = model.vitalsStatus();
        status.history.clear();
        return status;
    };
    int changed = 0;
    // Delivery 0 brings the inventory and a display count of 1 and changes the family. Delivery 4
    // repeats the count of 1 and changes nothing. Delivery 7 brings a count of 2 and changes it
    // again. The other seven carry only a sample, so two changes and two announcements are
    // expected from ten deliveries.
    for (int index = 0; index < 10; ++index) {
        VitalsUpdate next = update(index * 1.5);
        if (index == 0)
            next.inventory = SensorInventory{};
        if (index == 0 || index == 4)
            next.slow = slowWith(1);
        if (index == 7)
            next.slow = slowWith(2);
        // The comparison leaves the history out on purpose. Comparing the announcements with the
        // number of real changes catches both a missing signal and a needless one.
        const HealthVitalsStatus before = otherFields();
        deliver(next);
        changed += otherFields() == before ? 0 : 1;
    }
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(announced, changed);
    EXPECT_TRUE(model.vitalsStatus().history.isEmpty()) << "not published off screen";

    model.setSectionVisible(true);
    // Coming on screen costs a single announcement for all ten samples, the last of them at 9 ×
    // 1.5 = 13.5 s.
    EXPECT_EQ(announced, changed + 1);
    ASSERT_EQ(model.vitalsStatus().history.size(), 10);
    EXPECT_EQ(model.vitalsStatus().history.constLast().time, kStart.addMSecs(13'500));
}

TEST_F(HealthModelTest, OnScreenStateIsRefreshedOnlyWhileHealthIsVisible)
{
    HealthModel &model = make();
    // Carries a sample, slow readings and a process snapshot at once, to tell apart what is
    // published off screen. The slow readings are; the sample and the snapshot are not.
    VitalsUpdate first = update(0);
    first.slow = SlowVitals{};
    first.slow->displayCount = 2;
    first.processes = ProcessSnapshot{};
    first.processes->totalCount = 300;
    deliver(first);
    EXPECT_FALSE(model.vitalsStatus().latest) << "off screen";
    EXPECT_TRUE(model.vitalsStatus().slow);

    model.setSectionVisible(true);
    deliver(update(1.5));
    ASSERT_TRUE(model.vitalsStatus().latest);
    EXPECT_EQ(model.vitalsStatus().latest->time, kStart.addMSecs(1500));
    // This also shows that the snapshot delivered off screen was not kept aside to appear once
    // Health is shown.
    EXPECT_FALSE(model.vitalsStatus().processes) << "no snapshot in this update";
    // The same update again, now on screen, so the only thing that differs from its first delivery
    // is visibility.
    deliver(first);
    ASSERT_TRUE(model.vitalsStatus().processes);
    deliver(update(3));
    EXPECT_EQ(model.vitalsStatus().processes->totalCount, 300) << "an update without a snapshot keeps the last one";
}

TEST_F(HealthModelTest, AlertsGoToNotificationsOnlyWhileSwitchedOn)
{
    HealthModel &model = make();
    // Critical memory pressure has to last before it becomes an alert. With alerts off, 21 samples
    // from second 0 to 40 go by; with alerts on, the sample at second 42 is the first the monitor
    // sees, so the pressure has only just begun and nothing is reported.
    VitalsUpdate critical = update(0);
    critical.sample.memory = MemoryReading{16ULL << 30, 15ULL << 30, 0, 0, 0, 0, MemoryPressure::Critical};
    for (int second = 0; second <= 40; second += 2) {
        critical.sample.time = kStart.addSecs(second);
        deliver(critical);
    }
    EXPECT_FALSE(model.alertsStatus().lastAlert);
    EXPECT_TRUE(m_notifications->posted.isEmpty());

    // Had the monitor seen the samples above, memory pressure would count as lasting 42 s.
    model.setAlertsEnabled(true);
    critical.sample.time = kStart.addSecs(42);
    deliver(critical);
    EXPECT_FALSE(model.alertsStatus().lastAlert) << "the monitor was fed while alerts were off";
}

TEST_F(HealthModelTest, TwoAlertsInOneUpdateBecomeTwoNotifications)
{
    HealthModel &model = make();
    model.setAlertsEnabled(true);
    // Both conditions are reported from the very first sample, unlike the memory pressure in the
    // test above. The thermal alert is posted before the storage one, and lastAlert ends up
    // holding the later of the two.
    VitalsUpdate hot = update(0);
    hot.sample.thermal = ThermalReading{ThermalLevel::Critical, 50};
    hot.slow = SlowVitals{};
    hot.slow->startupDisk = StorageReading{QStringLiteral("Macintosh HD"), 500'000'000'000, 1'000'000};
    deliver(hot);

    ASSERT_EQ(m_notifications->posted.size(), 2);
    EXPECT_EQ(m_notifications->posted[0].identifier, "tessary-health-thermalState");
    EXPECT_EQ(m_notifications->posted[1].identifier, "tessary-health-storage");
    ASSERT_TRUE(model.alertsStatus().lastAlert);
    EXPECT_EQ(model.alertsStatus().lastAlert->kind, VitalsAlert::Kind::Storage);
    EXPECT_EQ(m_notifications->posted[1].title, model.alertsStatus().lastAlert->title);
}

// --- Recording ----------------------------------------------------------------------------

TEST_F(HealthModelTest, StoppingBeforeTheFirstPointKeepsNothing)
{
    HealthModel &model = make();
    model.startRecording();
    EXPECT_EQ(lastAnnouncement(),
              "Recording started. Reproduce the slowdown, then press Mark Slowdown when you notice it.");
    // No update has arrived, so a recovery file is written by hand. Without it, the check that
    // stopping removes the file would pass with nothing to remove.
    m_store->checkpoint(model.recorder()->session());
    ASSERT_TRUE(QFile::exists(m_store->checkpointFile()));

    model.stopRecording(EndReason::Stopped);
    EXPECT_EQ(model.sessionsStatus().message, "The recording was too short to keep.");
    EXPECT_FALSE(QFile::exists(m_store->checkpointFile()));
    EXPECT_TRUE(model.sessionsStatus().sessions.isEmpty());
    EXPECT_FALSE(model.sessionsStatus().selected);
    EXPECT_FALSE(model.isRecording());
}

TEST_F(HealthModelTest, TheTwoHourLimitSavesAndOpensTheSession)
{
    HealthModel &model = make();
    model.startRecording();
    model.markSlowdown();
    deliver(update(0));
    deliver(update(3));
    // 7200 s is two hours, and this delivery alone ends the recording: stopRecording() is not
    // called. The sample that reaches the limit is still kept, hence three points, and the long
    // jump from second 3 doesn't split the session.
    deliver(update(7200));

    EXPECT_FALSE(model.isRecording());
    EXPECT_EQ(m_sampler->demand(), Demand::none());
    EXPECT_EQ(model.sessionsStatus().message, "Recording reached its two-hour limit and was saved.");
    ASSERT_TRUE(model.sessionsStatus().selected);
    EXPECT_EQ(model.sessionsStatus().selected->end, EndReason::TimeLimit);
    EXPECT_EQ(model.sessionsStatus().selected->points.size(), 3);
    EXPECT_TRUE(model.sessionsStatus().selected->title.startsWith("Session · "));
    ASSERT_TRUE(model.sessionsStatus().analysis);
    ASSERT_EQ(model.sessionsStatus().sessions.size(), 1);
    EXPECT_TRUE(lastAnnouncement().startsWith("Recording saved. "));
    EXPECT_EQ(model.recordingStatus().elapsed, 7200) << "refreshed from the recorder that just stopped";
    EXPECT_FALSE(QFile::exists(m_store->checkpointFile()));
}

TEST_F(HealthModelTest, QuittingWhileRecordingEndsItAsStoppedWithANote)
{
    HealthModel &model = make();
    model.startRecording();
    deliver(update(0));
    deliver(update(2));
    // Both handlers run at the same clock time, second 2, so the order of the events checked below
    // is the order of the calls.
    m_sleepWake->sleep();
    m_sleepWake->wake();
    model.finishBeforeQuit();

    ASSERT_EQ(model.sessionsStatus().sessions.size(), 1);
    // Read back through the store, so the check covers what was written to disk and not only what
    // the model holds in memory.
    const PerformanceSession saved = m_store->load(model.sessionsStatus().sessions.constFirst().id);
    EXPECT_EQ(saved.end, EndReason::Stopped);
    QStringList events;
    for (const SessionEvent &event : saved.events)
        events << event.detail;
    EXPECT_EQ(events, (QStringList{"The Mac went to sleep.", "The Mac woke from sleep.", "Tessary was quit."}));
    EXPECT_EQ(saved.events.constLast().kind, SessionEvent::Kind::Note);
    EXPECT_EQ(model.sessionsStatus().message, std::nullopt);
}

TEST_F(HealthModelTest, ACheckpointStillQueuedNeverOutlivesTheSavedRecording)
{
    HealthModel &model = make();
    model.startRecording();
    // 17 deliveries, the last at second 32, pass the 30 s mark once and so queue a single
    // checkpoint.
    for (int second = 0; second <= 32; second += 2)
        deliver(update(second));
    ASSERT_EQ(m_checkpointQueue->pendingCount(), 1) << "the 30 s checkpoint waits on its queue";
    EXPECT_FALSE(QFile::exists(m_store->checkpointFile())) << "nothing is written on the main thread";

    model.stopRecording(EndReason::Stopped);
    // The queued write runs only after the recording was saved. If it still wrote its file, the
    // next model would find a recovery file and report a finished recording as interrupted.
    m_checkpointQueue->runPending();
    EXPECT_FALSE(QFile::exists(m_store->checkpointFile()));
    EXPECT_EQ(model.sessionsStatus().sessions.size(), 1);
}

TEST_F(HealthModelTest, AFailedSaveKeepsTheRecordingUntilASaveWorks)
{
    HealthModel &model = make();
    model.startRecording();
    // Read while recording, because the path that has to be blocked is made from the id and must
    // be blocked before the recording is stopped.
    const QUuid id = model.recorder()->session().id;
    // A folder where the session file belongs makes the save fail, and nothing else.
    ASSERT_TRUE(QDir().mkpath(m_store->sessionFile(id)));
    deliver(update(0));
    deliver(update(2));
    model.stopRecording(EndReason::Stopped);

    ASSERT_TRUE(model.sessionsStatus().message);
    EXPECT_TRUE(model.sessionsStatus().message->startsWith("The recording couldn’t be saved: "));
    ASSERT_TRUE(model.recordingStatus().unsaved);
    QFile recovery(m_store->checkpointFile());
    ASSERT_TRUE(recovery.open(QIODevice::ReadOnly)) << "kept in the recovery file at once";
    const PerformanceSession kept = decodeSession(recovery.readAll());
    EXPECT_EQ(kept.id, id);
    EXPECT_EQ(kept.points.size(), 2);

    // With an unsaved recording, starting first tries the save again. The folder is still in the
    // way, so the save fails, no recording begins and the recovery file stays as it is.
    model.startRecording();
    EXPECT_FALSE(model.isRecording()) << "a new recording would overwrite the recovery file";
    EXPECT_TRUE(QFile::exists(m_store->checkpointFile()));

    ASSERT_TRUE(QDir(m_store->sessionFile(id)).removeRecursively());
    // With the path free again, the same call first saves the old recording, which clears the
    // unsaved state and the recovery file, and then begins the new one. The list holds one
    // session, the old one, since the new recording isn't saved yet.
    model.startRecording();
    EXPECT_TRUE(model.isRecording());
    EXPECT_FALSE(model.recordingStatus().unsaved);
    ASSERT_EQ(model.sessionsStatus().sessions.size(), 1);
    EXPECT_EQ(model.sessionsStatus().sessions.constFirst().id, id);
    EXPECT_FALSE(QFile::exists(m_store->checkpointFile()));
}

TEST_F(HealthModelTest, AnInterruptedRecordingIsKeptAndReportedButNotOpened)
{
    // A separate store on the folder make() will use leaves a checkpoint behind, as a run that was
    // cut off would. It must be written before the model is built, because the model picks it up
    // during construction.
    PerformanceSessionStore store(sessionsFolder(), &m_log);
    PerformanceSession cut = PerformanceSession::create(QUuid::createUuid(), QStringLiteral("Cut"), kStart, 2, {});
    // Thirty points, two seconds apart, from second 0 to 58.
    for (int index = 0; index < 30; ++index) {
        SessionPoint point;
        point.t = index * 2.0;
        cut.points.append(point);
    }
    store.checkpoint(cut);

    HealthModel &model = make();
    ASSERT_TRUE(model.sessionsStatus().message);
    EXPECT_EQ(*model.sessionsStatus().message,
              QStringLiteral("A recording from %1 was cut off and has been kept as “Interrupted.”")
                  .arg(HealthModel::mediumDateTime(kStart)));
    ASSERT_EQ(model.sessionsStatus().sessions.size(), 1);
    EXPECT_EQ(model.sessionsStatus().sessions.constFirst().end, EndReason::Interrupted);
    EXPECT_FALSE(model.sessionsStatus().selected);
}

// --- Sessions -----------------------------------------------------------------------------

TEST_F(HealthModelTest, ExportProposesTheStartTimeAsFileName)
{
    // A local time gives the same name in every time zone. kStart is in UTC, so the proposed name
    // further down is compared with the function's result and not with fixed text.
    EXPECT_EQ(HealthModel::exportFileName(QDateTime(QDate(2025, 3, 3), QTime(14, 7), Qt::LocalTime)),
              "Tessary Session 2025-03-03 14.07.json");

    HealthModel &model = make();
    model.startRecording();
    deliver(update(0));
    model.stopRecording(EndReason::Stopped);
    const QUuid id = model.sessionsStatus().sessions.constFirst().id;

    model.exportSession(id);
    EXPECT_EQ(m_proposedExportName, HealthModel::exportFileName(kStart));
    EXPECT_EQ(model.sessionsStatus().message, std::nullopt) << "cancelled: nothing happens";

    // The same session now goes through the other two outcomes: a failure, because the "out"
    // folder doesn't exist yet, and then a success once it does. The success message names only
    // the file, not its path.
    m_exportFile = m_home.filePath(QStringLiteral("out/Exported.json"));
    model.exportSession(id);
    ASSERT_TRUE(model.sessionsStatus().message);
    EXPECT_TRUE(model.sessionsStatus().message->startsWith("Export failed: ")) << "no such folder";
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral("out"))));
    model.exportSession(id);
    EXPECT_EQ(model.sessionsStatus().message, "Exported to Exported.json.");
    QFile exported(*m_exportFile);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(decodeSession(exported.readAll()).id, id);
}

// A message about one session goes when that session is deleted, and only then; a later message
// about something else stays.
TEST_F(HealthModelTest, MessagesAboutASessionGoWithIt)
{
    HealthModel &model = make();
    QList<QUuid> ids;
    for (int minute = 0; minute < 2; ++minute) {
        // Despite the name of the counter, the steps are 600 s long: the recordings start at 14:07
        // and 14:17. The clock is moved before startRecording() so that the second one doesn't
        // begin at the first one's time.
        m_now = kStart.addSecs(qint64(minute) * 600);
        model.startRecording();
        deliver(update(minute * 600));
        model.stopRecording(EndReason::Stopped);
        ids.append(model.sessionsStatus().selected->id);
    }
    m_exportFile = m_home.filePath(QStringLiteral("session2.json"));
    model.exportSession(ids[1]);
    ASSERT_EQ(model.sessionsStatus().message, "Exported to session2.json.");
    model.deleteSession(ids[0]);
    EXPECT_EQ(model.sessionsStatus().message, "Exported to session2.json.") << "another session was deleted";
    model.deleteSession(ids[1]);
    EXPECT_EQ(model.sessionsStatus().message, std::nullopt);

    model.startRecording();
    deliver(update(1200));
    model.stopRecording(EndReason::Stopped);
    const QUuid third = model.sessionsStatus().selected->id;
    model.exportSession(third);
    // The first session was deleted above, so opening it fails, and that message replaces the one
    // about the third session's export. Deleting the third session must then leave it alone,
    // because it isn't about that session.
    model.open(ids[0]);
    ASSERT_EQ(model.sessionsStatus().message, "That session couldn’t be opened. It may have been deleted.");
    model.deleteSession(third);
    EXPECT_EQ(model.sessionsStatus().message, "That session couldn’t be opened. It may have been deleted.");
}

// A saved recording reads one duration wherever it shows: it is kept with its dates in whole
// seconds, so the open session, its row in the list and the session loaded again after a rename
// agree, although it started and stopped between whole seconds.
TEST_F(HealthModelTest, ASavedRecordingReadsOneDurationEverywhere)
{
    HealthModel &model = make();
    // The recording runs from 14:07:00.8 to 14:07:43.2, which is 42.4 s. Kept in whole seconds,
    // the dates become 14:07:00 and 14:07:43, so every place must read 43 seconds; one that still
    // used the exact times would show 42.
    m_now = kStart.addMSecs(800);
    model.startRecording();
    for (int t = 0; t <= 42; t += 2)
        deliver(update(0.8 + t));
    // The last delivery left the clock at 42.8 s. It is moved on so that the stop falls into the
    // next whole second.
    m_now = kStart.addMSecs(43'200);
    model.stopRecording(EndReason::Stopped);
    ASSERT_TRUE(model.sessionsStatus().selected);
    const QString shown = SessionAnalyzer::duration(model.sessionsStatus().selected->duration());
    EXPECT_EQ(shown, "43 seconds") << "from 14:07:00 to 14:07:43 as kept";
    ASSERT_EQ(model.sessionsStatus().sessions.size(), 1);
    EXPECT_EQ(SessionAnalyzer::duration(model.sessionsStatus().sessions.constFirst().duration), shown);

    model.rename(model.sessionsStatus().selected->id, QString());
    EXPECT_EQ(SessionAnalyzer::duration(model.sessionsStatus().selected->duration()), shown);
    EXPECT_EQ(SessionAnalyzer::duration(model.sessionsStatus().sessions.constFirst().duration), shown);
}

TEST_F(HealthModelTest, DeletingRenamingAndOpeningSessions)
{
    HealthModel &model = make();
    QList<QUuid> ids;
    for (int minute = 0; minute < 2; ++minute) {
        m_now = kStart.addSecs(qint64(minute) * 600);
        model.startRecording();
        deliver(update(minute * 600));
        model.stopRecording(EndReason::Stopped);
        // Prepended, so ids[0] is the newer session and ids[1] the older, the other way round from
        // the test above.
        ids.prepend(model.sessionsStatus().selected->id);
    }
    ASSERT_EQ(model.sessionsStatus().sessions.size(), 2);

    // The older session is opened and the newer one compared with it, so each of the two deletions
    // below can be seen to clear its own part: first the comparison, then the open session.
    model.open(ids[1]);
    model.compare(ids[0]);
    ASSERT_TRUE(model.sessionsStatus().comparison);
    EXPECT_EQ(model.sessionsStatus().comparison->other.id, ids[0]);

    model.rename(ids[1], QStringLiteral("  Slow export  "));
    EXPECT_EQ(model.sessionsStatus().selected->title, "Slow export");
    EXPECT_TRUE(model.sessionsStatus().comparison) << "renaming keeps the comparison";

    // An id that belongs to no session makes the rename fail.
    model.rename(QUuid::createUuid(), QStringLiteral("Gone"));
    ASSERT_TRUE(model.sessionsStatus().message);
    EXPECT_TRUE(model.sessionsStatus().message->startsWith("The session couldn’t be renamed: "));

    model.deleteSession(ids[0]);
    EXPECT_TRUE(model.sessionsStatus().selected) << "deleting another session leaves the open one";
    EXPECT_FALSE(model.sessionsStatus().comparison) << "but not the comparison with the session deleted";
    model.deleteSession(ids[1]);
    EXPECT_FALSE(model.sessionsStatus().selected);
    EXPECT_TRUE(model.sessionsStatus().sessions.isEmpty());

    model.open(ids[1]);
    EXPECT_EQ(model.sessionsStatus().message, "That session couldn’t be opened. It may have been deleted.");
}

TEST_F(HealthModelTest, ADeleteThatFailsSaysSo)
{
    // A regular file sits where the session folder's parent should be, so the folder can't exist
    // or be created. The model must still be built on it without trouble, and the failed delete
    // has to be reported in its message.
    QFile blocker(m_home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    HealthModel &model = make(m_home.filePath(QStringLiteral("file/Sessions")));
    model.deleteSession(QUuid::createUuid());
    ASSERT_TRUE(model.sessionsStatus().message);
    EXPECT_TRUE(model.sessionsStatus().message->startsWith("The session couldn’t be deleted: "));
}

// --- Startup items ------------------------------------------------------------------------

TEST_F(HealthModelTest, TwoQuickVisitsToStartupItemsRunOneScan)
{
    HealthModel &model = make();
    // Choosing the tab is enough to begin a scan; the section need not be visible. The second
    // visit finds that scan still pending and adds no other, so one task waits in the executor.
    model.setTab(HealthTab::Startup);
    model.setTab(HealthTab::Vitals);
    model.setTab(HealthTab::Startup);
    EXPECT_TRUE(model.startupStatus().scanning);
    ASSERT_EQ(m_executor->pending(), 1U);
    EXPECT_EQ(m_executor->priorityAt(0), Executor::Priority::Utility);

    m_executor->runAll();
    testing::deliver();
    EXPECT_EQ(m_inventoryRuns, 1);
    EXPECT_FALSE(model.startupStatus().scanning);
    ASSERT_TRUE(model.startupStatus().items);
    EXPECT_TRUE(model.startupStatus().items->isEmpty()) << "nothing found is an empty list, not none";

    model.setTab(HealthTab::Startup);
    EXPECT_EQ(m_executor->pending(), 0U) << "later visits show the earlier result";
    // An explicit request doesn't stop at an earlier result, unlike choosing the tab.
    model.scanStartupItems();
    EXPECT_EQ(m_executor->pending(), 1U) << "refreshing scans again";
}

} // namespace
} // namespace corbelan
