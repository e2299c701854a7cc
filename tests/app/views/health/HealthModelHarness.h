#pragma once

#include "health/PerformanceSessionStore.h"
#include "health/VitalsUpdate.h"
#include "models/HealthModel.h"
#include "platform/UserNotifications.h"
#include "process/DiagnosticsLog.h"
#include "shell/SectionScreens.h"
#include "views/health/HealthView.h"

#include "app/models/ModelTesting.h"
#include "testing/FixtureVitalsSource.h"
#include "testing/ManualSamplerQueue.h"

#include <QCoreApplication>

#include <memory>

namespace corbelan::testing {

class RecordingNotifications final : public UserNotifications
{
public:
    void requestAuthorization() override {}
    void post(const QString &, const QString &title, const QString &) override { posted << title; }

    QStringList posted;
};

// Turns the event loop a few times: a sampler delivery, the redraw it asks for and the deletion of
// what the redraw replaced each take a turn.
inline void turnEventLoop()
{
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The health side as the program puts it together: a started app model makes the health model
// from its services on first use, adding the preferences, the description of this Mac and the
// executor, and the Health section's screen comes from makeSectionScreen as the window makes it.
// Stand-ins only for what is missing here: the vitals source, the sampler's queue and timer (fired
// by hand), the clock, the desktop notifications, the export's save panel and the startup folders. Checkpoints go
// through the program's own queue into a temporary sessions folder.
struct HealthModelHarness
{
    // The knowledge the app model assesses with: the small fixture engine, or the package the
    // program ships.
    enum class Knowledge { Fixture, Shipped };

    explicit HealthModelHarness(Knowledge knowledge = Knowledge::Fixture)
    {
        if (knowledge == Knowledge::Shipped)
            app.makeEngine = [] { return std::make_unique<CompatibilityService>(); };
        app.adjustServices = [this](AppModelServices &services) {
            services.makeHealthServices = [this] { return healthServices(); };
            // The save panel of an export answers at once.
            services.chooseExportFile = [this](const QString &, const QString &) { return exportTo; };
            // A Mac of eight cores and 16 GB, so recordings measure shares and memory as on one.
            services.logicalCores = 8;
            services.physicalMemory = 16ULL << 30;
        };
        app.start();
        app.settle();
        health = app.model->health();
    }

    ~HealthModelHarness()
    {
        // The health model uses the source, the scan list and the log: it goes first.
        app.model.reset();
    }

    HealthModelHarness(const HealthModelHarness &) = delete;
    HealthModelHarness &operator=(const HealthModelHarness &) = delete;

    // Chooses Health, as the sidebar does, and builds its screen; the first reading arrives unless
    // `firstReading` is off (then queue->runPending() delivers it).
    [[nodiscard]] std::unique_ptr<HealthView> screen(bool firstReading = true)
    {
        app.model->setSection(AppSection::Health);
        std::unique_ptr<HealthView> view(
            qobject_cast<HealthView *>(makeSectionScreen(AppSection::Health, *app.model, *app.preferences, nullptr)));
        if (view) {
            view->resize(1100, 800);
            view->show();
        }
        if (firstReading)
            queue->runPending();
        turnEventLoop();
        return view;
    }

    // One tick of the sampler over the fake source: the clock moves on 1.5 s, the timer fires, the
    // sampler's queue runs, and the event loop turns until the screens have drawn.
    void sample()
    {
        now = now.addMSecs(1500);
        queue->tick();
        turnEventLoop();
    }

    // Hands `update` to the model as the sampler's delivery `seconds` after the start.
    void deliver(double seconds, VitalsUpdate update)
    {
        now = start.addMSecs(qint64(seconds * 1000));
        update.sample.time = now;
        sampler->onUpdate()(update);
    }

    HealthModelServices healthServices()
    {
        auto madeQueue = std::make_unique<ManualSamplerQueue>();
        queue = madeQueue.get();
        auto made = std::make_unique<VitalsSampler>(source, HealthModel::samplerConfiguration(), std::move(madeQueue),
                                                    [this] { return now; });
        sampler = made.get();
        HealthModelServices services;
        services.sampler = std::move(made);
        services.store =
            std::make_shared<PerformanceSessionStore>(app.folder.filePath(QStringLiteral("Health/Sessions")), &log);
        services.notifications = notifications;
        services.scanStartupItems = [this] { return StartupItemsScan{startupItems, startupFolders}; };
        services.executor = app.executor;
        services.now = [this] { return now; };
        return services;
    }

    AppModelHarness app;
    const QDateTime start = app.now;
    QDateTime &now = app.now;
    DiagnosticsLog log{app.folder.filePath(QStringLiteral("health.log"))};
    std::shared_ptr<FixtureVitalsSource> source = std::make_shared<FixtureVitalsSource>();
    std::shared_ptr<RecordingNotifications> notifications = std::make_shared<RecordingNotifications>();
    std::shared_ptr<HeldExecutor> executor = app.executor;
    // Where the save panel puts an export; none is a cancelled panel.
    std::optional<QString> exportTo;
    // What the next startup-items scan finds, and the folders it says it looked in.
    QList<StartupItem> startupItems;
    QList<StartupFolderCheck> startupFolders;
    ManualSamplerQueue *queue = nullptr;
    VitalsSampler *sampler = nullptr;
    HealthModel *health = nullptr;
};

} // namespace corbelan::testing
