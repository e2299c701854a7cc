#pragma once

#include "ManualTimers.h"
#include "ModelTesting.h"
#include "models/PreflightModel.h"
#include "system/TimeMachineScanner.h"
#include "testing/FixtureVolumeWatching.h"

#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>

namespace corbelan::testing {

// A Time Machine reading that answers the state the test set at the moment it is read.
class FixtureTimeMachine final : public TimeMachineReading
{
public:
    TimeMachineStatus read() const override
    {
        std::lock_guard lock(m_mutex);
        ++m_reads;
        TimeMachineStatus status;
        status.state = m_state;
        return status;
    }

    void setState(TimeMachineStatus::State state)
    {
        std::lock_guard lock(m_mutex);
        m_state = state;
    }

    [[nodiscard]] int reads() const
    {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    mutable std::mutex m_mutex;
    TimeMachineStatus::State m_state = TimeMachineStatus::State::Configured;
    mutable int m_reads = 0;
};

// The controller over fixtures: jobs held until the test runs them, timers on a hand-moved
// clock, the resource checks in a temporary folder, volume events sent by hand.
struct PreflightHarness
{
    PreflightHarness()
    {
        services.executor = executor;
        services.timers = timers;
        services.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
        services.timeMachine = timeMachine;
        services.storage = [this](const std::optional<TimeMachineStatus> &) {
            ++storageReads;
            return StorageInventory{};
        };
        services.installers = [this] {
            ++installerReads;
            return installerList;
        };
        services.patcher = [this] {
            ++patcherReads;
            return patcherAnswer;
        };
        services.startBackup = [this] {
            ++backupRequests;
            return backupRefusal;
        };
        services.releaseListing = [this] {
            ++releaseChecks;
            return PatcherReleaseCheck::Result(ToolFailure{QStringLiteral("offline")});
        };
        services.macOSUpdates = [this](const std::optional<QString> &, const std::optional<QString> &,
                                       const QDateTime &now) {
            ++updateChecks;
            MacOSUpdateStatus status = updateAnswer;
            status.checkedAt = now;
            return status;
        };
        services.resourceChecksFile = folder.filePath(QStringLiteral("ResourceChecks.json"));
        services.volumeWatching = volumes;
        services.openSettings = [](SettingsPane) { return false; };
        services.patcherAppExists = [this] { return patcherAppPresent; };
        services.openPatcherApp = [this] {
            ++patcherOpens;
            return patcherOpensFine;
        };
    }

    std::unique_ptr<PreflightModel> make() { return std::make_unique<PreflightModel>(services); }

    // Runs every held job and delivers the results.
    void settle()
    {
        executor->runAll();
        deliver();
    }

    QTemporaryDir folder;
    std::shared_ptr<HeldExecutor> executor = std::make_shared<HeldExecutor>();
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    std::shared_ptr<FixtureTimeMachine> timeMachine = std::make_shared<FixtureTimeMachine>();
    std::shared_ptr<FixtureVolumeWatching> volumes = std::make_shared<FixtureVolumeWatching>();
    QList<LocalInstaller> installerList;
    std::optional<QString> backupRefusal;
    MacOSUpdateStatus updateAnswer;
    PatcherStatus patcherAnswer;
    bool patcherAppPresent = false;
    bool patcherOpensFine = true;
    int storageReads = 0;
    int installerReads = 0;
    int patcherReads = 0;
    int backupRequests = 0;
    int releaseChecks = 0;
    int updateChecks = 0;
    int patcherOpens = 0;
    PreflightServices services;
};

} // namespace corbelan::testing
