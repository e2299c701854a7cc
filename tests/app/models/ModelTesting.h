#pragma once

#include "HeldExecutor.h"
#include "PreflightTesting.h"
#include "TestPaths.h"
#include "compat/engine/CompatibilityService.h"
#include "compat/plan/FilePlannerStore.h"
#include "foundation/IsoDate.h"
#include "foundation/UserDefaults.h"
#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceJournal.h"
#include "models/AppModel.h"
#include "models/Preferences.h"
#include "system/HardwareScanner.h"
#include "system/PreparationScanner.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace corbelan::testing {

// A Mac reading that returns whatever the test put in, and counts how often it was taken.
class FixtureHardware final : public HardwareScanning
{
public:
    HardwareProfile scan() const override
    {
        std::lock_guard lock(m_mutex);
        ++m_scans;
        return m_profile;
    }

    void setProfile(HardwareProfile profile)
    {
        std::lock_guard lock(m_mutex);
        m_profile = std::move(profile);
    }

    [[nodiscard]] int scans() const
    {
        std::lock_guard lock(m_mutex);
        return m_scans;
    }

private:
    mutable std::mutex m_mutex;
    HardwareProfile m_profile;
    mutable int m_scans = 0;
};

// A preparation reading stamped with the time the test's clock says, recording the portability
// it was asked with.
class FixturePreparation final : public PreparationScanning
{
public:
    explicit FixturePreparation(std::function<QDateTime()> clock)
        : m_clock(std::move(clock))
    {
    }

    PreparationFindings scan(std::optional<bool> portable) const override
    {
        std::lock_guard lock(m_mutex);
        m_portability.push_back(portable);
        PreparationFindings findings;
        findings.checkedAt = formatIsoDate(m_clock());
        findings.power = PowerState::External;
        return findings;
    }

    [[nodiscard]] std::vector<std::optional<bool>> portability() const
    {
        std::lock_guard lock(m_mutex);
        return m_portability;
    }

    [[nodiscard]] int scans() const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_portability.size());
    }

private:
    std::function<QDateTime()> m_clock;
    mutable std::mutex m_mutex;
    mutable std::vector<std::optional<bool>> m_portability;
};

inline QString engineFolder(const char *name)
{
    return (TestPaths::fixturesDir() + QStringLiteral("/engines/")) + QLatin1String(name);
}

inline HardwareProfile macProfile(const char *model, const char *osVersion)
{
    HardwareProfile profile;
    if (model)
        profile.modelIdentifier = QString::fromLatin1(model);
    if (osVersion)
        profile.osVersion = QString::fromLatin1(osVersion);
    return profile;
}

// One app model over fixtures: a user-defaults file and an answers folder in a temporary folder
// (kept for a second model, as after a restart), a held executor and a settable clock, and the
// real preparation controller over `preflightFixtures`, whose jobs wait in the same executor. The
// model's announcements are collected in `announced`. The first reading of this Mac is held
// until the test runs it.
class AppModelHarness
{
public:
    AppModelHarness()
        : now(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC))
    {
        makePreferences();
        preflightFixtures.services.now = [this] { return now; };
    }

    // The preparation controller the model holds.
    [[nodiscard]] PreflightModel &preflight() const { return model->preflight(); }

    // Engines come from the fixture folder `engineName`; makeEngine can be replaced before
    // start() to count or fail loads.
    void start(const char *engineName = "planner")
    {
        if (!makeEngine) {
            const QString engine = engineFolder(engineName);
            makeEngine = [engine] { return std::make_unique<CompatibilityService>(engine); };
        }
        AppModelServices services;
        services.hardware = hardware;
        services.preparation = preparation;
        services.makeEngine = makeEngine;
        services.plannerStore = std::make_shared<FilePlannerStore>(folder.filePath(QStringLiteral("Preparation")));
        if (makePreflight)
            services.preflight = makePreflight();
        services.savedMacs.library = std::make_shared<MacLibraryStore>(libraryFile());
        services.savedMacs.journal = std::make_shared<MacMaintenanceJournal>(journalFile());
        services.savedMacs.readThisMac = [this] { return checkinReading; };
        services.executor = executor;
        services.now = [this] { return now; };
        if (adjustServices)
            adjustServices(services);
        if (!services.preflight)
            services.preflight = preflightFixtures.make();
        model = std::make_unique<AppModel>(*preferences, std::move(services));
        QObject::connect(model.get(), &AppModel::announcementRequested,
                         [this](const QString &message) { announced << message; });
    }

    // Ends the model and the preferences, as a quit would, and starts over on the same files.
    void restart(const char *engineName = "planner")
    {
        model.reset();
        executor->runAll();
        deliver();
        preferences.reset();
        defaults.reset();
        makePreferences();
        start(engineName);
    }

    // Runs every held job and applies its result, including jobs those results start.
    void settle()
    {
        do {
            executor->runAll();
            deliver();
        } while (executor->pending() > 0);
    }

    [[nodiscard]] QString libraryFile() const
    {
        return folder.filePath(QStringLiteral("Library/TessarySavedMacs.json"));
    }
    [[nodiscard]] QString journalFile() const
    {
        return folder.filePath(QStringLiteral("Commercial/MacUpdateHistory.json"));
    }

    QTemporaryDir folder;
    QDateTime now;
    // What a maintenance check-in reads of this Mac.
    MaintenanceReading checkinReading;
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<Preferences> preferences;
    std::shared_ptr<FixtureHardware> hardware = std::make_shared<FixtureHardware>();
    std::shared_ptr<FixturePreparation> preparation = std::make_shared<FixturePreparation>([this] { return now; });
    std::shared_ptr<HeldExecutor> executor = std::make_shared<HeldExecutor>();
    std::function<std::unique_ptr<CompatibilityService>()> makeEngine;
    // Changes the services just before start() builds the model.
    std::function<void(AppModelServices &)> adjustServices;
    // The preparation controller's fixtures, sharing the held executor; the clock is the model's.
    PreflightHarness preflightFixtures{executor};
    // A preparation controller to use instead of one over preflightFixtures.
    std::function<std::unique_ptr<PreflightModel>()> makePreflight;
    std::unique_ptr<AppModel> model;
    // What the model asked to announce, oldest first.
    QStringList announced;

private:
    void makePreferences()
    {
        defaults = std::make_shared<UserDefaults>(folder.filePath(QStringLiteral("defaults.json")));
        preferences = std::make_unique<Preferences>(defaults);
    }
};

} // namespace corbelan::testing
