#pragma once

#include "app/AppTesting.h"
#include "app/design/DesignTesting.h"
#include "health/PerformanceSessionStore.h"
#include "models/HealthModel.h"
#include "models/NavigationState.h"
#include "models/SavedMacsModel.h"
#include "process/DiagnosticsLog.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "testing/FixtureVitalsSource.h"
#include "testing/ManualCheckpointQueue.h"
#include "testing/ManualSamplerQueue.h"
#include "views/health/HealthView.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace corbelan::testing {

// The launched program with this Mac saved in My Macs and its main window on screen at
// 980×700, in the chosen appearance. Its health model reads a fake sampler and records into a
// folder of its own.
struct SavedMacProgram
{
    explicit SavedMacProgram(bool dark)
        : scope(dark ? AppearancePreference::Dark : AppearancePreference::Light)
        , app(AppSetup::Engine::Shipped, [this](AppModelServices &services) {
            services.makeHealthServices = [this, executor = services.executor] {
                HealthModelServices health;
                health.sampler = std::make_unique<VitalsSampler>(
                    std::make_shared<FixtureVitalsSource>(), HealthModel::samplerConfiguration(),
                    std::make_unique<ManualSamplerQueue>(), AppSetup::clock());
                health.store = std::make_shared<PerformanceSessionStore>(sessions.path(), &log);
                health.checkpointQueue = std::make_unique<ManualCheckpointQueue>();
                health.executor = executor;
                health.now = AppSetup::clock();
                return health;
            };
        })
    {
        app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark : Preferences::Appearance::Light);
        app.setup.runJobs();
        app.model().library().saveCurrentMacToLibrary();
        window()->resize(980, 700);
        window()->show();
    }

    [[nodiscard]] MainWindow *window() { return app.delegate.mainWindow()->window(); }

    // Opens the Health section; null when it shows no health view.
    HealthView *showHealth()
    {
        app.model().setSection(AppSection::Health);
        QCoreApplication::processEvents();
        return window()->findChild<HealthView *>();
    }

    // Asks for the My Macs sheet, as the overview's My Macs button does, and lets it show.
    void showLibrary()
    {
        app.model().library().showLibrary();
        QCoreApplication::processEvents();
    }

    AppearanceScope scope;
    QTemporaryDir sessions;
    DiagnosticsLog log{sessions.filePath(QStringLiteral("health.log"))};
    LaunchedApp app;
};

} // namespace corbelan::testing
