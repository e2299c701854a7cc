#pragma once

#include "compat/engine/CompatibilityError.h"
#include "compat/engine/CompatibilityService.h"
#include "compat/plan/FilePlannerStore.h"
#include "foundation/UserDefaults.h"
#include "models/AppModel.h"
#include "models/ModelTesting.h"
#include "models/Preferences.h"
#include "shell/AppDelegate.h"
#include "system/HardwareScanner.h"
#include "system/PreparationScanner.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace corbelan::testing {

// A reading of a Mac the shipped catalog knows.
inline HardwareProfile knownMac()
{
    HardwareProfile profile;
    profile.modelIdentifier = QStringLiteral("MacBookPro11,3");
    profile.osVersion = QStringLiteral("11.7.10");
    return profile;
}

// Preferences and app-model services in a folder of their own: the shipped knowledge package,
// or an engine that cannot load, and a preparation controller over fixtures.
struct AppSetup
{
    enum class Engine { Shipped, Broken };

    // `adjust` changes the services before the app model gets them.
    explicit AppSetup(Engine kind = Engine::Shipped, HardwareProfile thisMac = knownMac(),
                      std::function<void(AppModelServices &)> adjust = {})
        : executor(std::make_shared<HeldExecutor>())
        , engineFailures(std::make_shared<int>(kind == Engine::Broken ? 1000 : 0))
        , reading(std::move(thisMac))
        , adjustServices(std::move(adjust))
    {
        preflightFixtures.services.now = clock();
    }

    [[nodiscard]] std::unique_ptr<Preferences> makePreferences() const
    {
        return std::make_unique<Preferences>(
            std::make_shared<UserDefaults>(folder.filePath(QStringLiteral("defaults.json"))));
    }

    [[nodiscard]] static std::function<QDateTime()> clock()
    {
        return [] { return QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC); };
    }

    // Runs the background jobs and hands their results to the main thread.
    void runJobs() const
    {
        executor->runAll();
        deliver();
    }

    [[nodiscard]] QString answersFolder() const { return folder.filePath(QStringLiteral("Preparation")); }

    [[nodiscard]] AppModelServices services() const
    {
        AppModelServices services;
        auto hardware = std::make_shared<FixtureHardware>();
        hardware->setProfile(reading);
        services.hardware = hardware;
        services.preparation = std::make_shared<FixturePreparation>(clock());
        services.makeEngine = [failures = engineFailures]() -> std::unique_ptr<CompatibilityService> {
            if (*failures > 0) {
                --*failures;
                throw CompatibilityError::unavailable();
            }
            return std::make_unique<CompatibilityService>();
        };
        services.plannerStore = std::make_shared<FilePlannerStore>(answersFolder());
        services.savedMacs.library =
            std::make_shared<MacLibraryStore>(folder.filePath(QStringLiteral("Library/TessarySavedMacs.json")));
        services.savedMacs.journal = std::make_shared<MacMaintenanceJournal>(
            folder.filePath(QStringLiteral("Commercial/MacUpdateHistory.json")));
        services.savedMacs.readThisMac = [] { return MaintenanceReading{knownMac(), std::nullopt, std::nullopt}; };
        services.executor = executor;
        services.now = clock();
        if (adjustServices)
            adjustServices(services);
        if (!services.preflight)
            services.preflight = preflightFixtures.make();
        return services;
    }

    QTemporaryDir folder;
    std::shared_ptr<HeldExecutor> executor;
    // The preparation controller's fixtures, sharing the held executor; used unless `adjust`
    // puts a controller in.
    PreflightHarness preflightFixtures{executor};
    // How many more times the engine fails to load before it loads.
    std::shared_ptr<int> engineFailures;
    HardwareProfile reading;
    std::function<void(AppModelServices &)> adjustServices;
};

// A delegate launched over an AppSetup; nothing quits the test program.
struct LaunchedApp
{
    explicit LaunchedApp(AppSetup::Engine engine = AppSetup::Engine::Shipped,
                         std::function<void(AppModelServices &)> adjust = {})
        : setup(engine, knownMac(), std::move(adjust))
        , delegate(
              setup.makePreferences(), [this] { return setup.services(); }, [this] { ++quits; })
    {
        delegate.applicationDidFinishLaunching();
    }

    AppModel &model() { return *delegate.model(); }

    AppSetup setup;
    int quits = 0;
    AppDelegate delegate;
};

} // namespace corbelan::testing
