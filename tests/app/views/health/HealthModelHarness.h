#pragma once

#include "foundation/UserDefaults.h"
#include "health/PerformanceSessionStore.h"
#include "health/VitalsUpdate.h"
#include "models/HealthModel.h"
#include "platform/SleepWakeNotifications.h"
#include "platform/UserNotifications.h"
#include "process/DiagnosticsLog.h"

#include "app/models/ModelTesting.h"
#include "testing/FixtureVitalsSource.h"
#include "testing/ManualCheckpointQueue.h"
#include "testing/ManualSamplerQueue.h"

#include <QTemporaryDir>

#include <memory>

namespace corbelan::testing {

class QuietNotifications final : public UserNotifications
{
public:
    void requestAuthorization() override {}
    void post(const QString &, const QString &, const QString &) override {}
};

// A health model over fixtures in a folder of its own: the sampler's updates are handed in by
// deliver(), jobs wait in the held executor, the clock moves with the updates.
struct HealthModelHarness
{
    HealthModelHarness()
    {
        auto made = std::make_unique<VitalsSampler>(source, HealthModel::samplerConfiguration(),
                                                    std::make_unique<ManualSamplerQueue>(), [this] { return now; });
        sampler = made.get();
        HealthModelServices services;
        services.sampler = std::move(made);
        services.store =
            std::make_shared<PerformanceSessionStore>(home.filePath(QStringLiteral("Health/Sessions")), &log);
        services.checkpointQueue = std::make_unique<ManualCheckpointQueue>();
        services.defaults = &defaults;
        services.context = [] { return SessionContext{{}, {}, {}, {}, {}, {}, {}, 8, 16ULL << 30, {}}; };
        services.notifications = std::make_shared<QuietNotifications>();
        services.scanStartupItems = [this] { return startupItems; };
        services.executor = executor;
        services.now = [this] { return now; };
        health = std::make_unique<HealthModel>(std::move(services));
    }

    // Hands `update` to the model as the sampler's delivery `seconds` after the start.
    void deliver(double seconds, VitalsUpdate update)
    {
        now = start.addMSecs(qint64(seconds * 1000));
        update.sample.time = now;
        sampler->onUpdate()(update);
    }

    const QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    QDateTime now = start;
    QTemporaryDir home;
    DiagnosticsLog log{home.filePath(QStringLiteral("Tessary.log"))};
    UserDefaults defaults{home.filePath(QStringLiteral("defaults.json"))};
    std::shared_ptr<FixtureVitalsSource> source = std::make_shared<FixtureVitalsSource>();
    std::shared_ptr<HeldExecutor> executor = std::make_shared<HeldExecutor>();
    VitalsSampler *sampler = nullptr;
    // What the next startup-items scan finds.
    QList<StartupItem> startupItems;
    std::unique_ptr<HealthModel> health;
};

// An app model that has read its Mac.
struct StartedApp
{
    StartedApp()
    {
        harness.start();
        harness.settle();
    }

    AppModelHarness harness;
};

} // namespace corbelan::testing
