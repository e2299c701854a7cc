#pragma once

#include "health/CheckpointQueue.h"
#include "health/PerformanceSession.h"
#include "health/VitalsSampler.h"
#include "platform/SleepWakeNotifications.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class Executor;
class PerformanceSessionStore;
class UserDefaults;
class UserNotifications;
struct StartupItemsScan;

// What the health model works with. The application builds the real ones (see
// AppModel::makeHealth); tests put fixtures in.
struct HealthModelServices
{
    // Stopped; the model sets its demand and receives its updates.
    std::unique_ptr<VitalsSampler> sampler;
    std::shared_ptr<PerformanceSessionStore> store;
    // Where recording checkpoints are encoded and written; none: a worker thread of its own.
    std::unique_ptr<CheckpointQueue> checkpointQueue;
    // The preferences' store, where the two alert preferences live; must outlive the model.
    UserDefaults *defaults = nullptr;
    // Describes this Mac for a new recording; called each time one starts.
    std::function<SessionContext()> context;
    std::shared_ptr<UserNotifications> notifications;
    // Sleep and wake; may be none.
    std::unique_ptr<SleepWakeNotifications> sleepWake;
    // Lists the startup items with their running state and the folders looked in; called on the
    // executor's threads.
    std::function<StartupItemsScan()> scanStartupItems;
    std::shared_ptr<Executor> executor;
    std::function<QDateTime()> now;
    // Asks where to export a session, proposing a file name and showing the message; none
    // when the user cancels. Modal, on the main thread.
    std::function<std::optional<QString>(const QString &proposedName, const QString &message)> chooseExportFile;
    // The name of a sample data set; the application passes none.
    std::optional<QString> fixtureName;
};

} // namespace corbelan
