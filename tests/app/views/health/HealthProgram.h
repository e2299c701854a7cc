#pragma once

#include "app/LayoutChecks.h"
#include "app/views/ProgramTesting.h"

#include "health/PerformanceSessionStore.h"
#include "health/VitalsUpdate.h"
#include "models/HealthModel.h"
#include "process/DiagnosticsLog.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "testing/FixtureVitalsSource.h"
#include "testing/ManualSamplerQueue.h"

#include <QApplication>
#include <QSplitter>

#include <memory>

namespace corbelan::testing {

// What the health side of the program is given here in place of this computer's own: made before
// the program and gone after it, since its health model reads and writes through them.
struct HealthStandIns
{
    const QDateTime start = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    QDateTime now = start;
    std::shared_ptr<FixtureVitalsSource> source = std::make_shared<FixtureVitalsSource>();
    // What a startup-items scan finds.
    QList<StartupItem> startupItems;
    QTemporaryDir sessions;
    DiagnosticsLog log{sessions.filePath(QStringLiteral("health.log"))};
    ManualSamplerQueue *samplerQueue = nullptr;
    VitalsSampler *sampler = nullptr;
};

// The program launched as main() launches it (ProgramUnderTest) reading `mac`, its main window on
// screen. Its health model is made from the program's services as on first use, with stand-ins
// only for what is missing here: the vitals source, the sampler's queue, the clock (moved by the
// test), the sessions folder and the startup-items scan.
struct HealthProgram : HealthStandIns, ProgramUnderTest
{
    explicit HealthProgram(const HardwareProfile &mac = knownMac())
        : ProgramUnderTest({}, [this, mac](AppModelServices &services) {
            auto hardware = std::make_shared<FixtureHardware>();
            hardware->setProfile(mac);
            services.hardware = hardware;
            services.logicalCores = 8;
            services.physicalMemory = 16ULL << 30;
            services.makeHealthServices = [this, executor = services.executor] {
                auto queue = std::make_unique<ManualSamplerQueue>();
                samplerQueue = queue.get();
                auto made = std::make_unique<VitalsSampler>(source, HealthModel::samplerConfiguration(),
                                                            std::move(queue), [this] { return now; });
                sampler = made.get();
                HealthModelServices health;
                health.sampler = std::move(made);
                health.store = std::make_shared<PerformanceSessionStore>(
                    sessions.filePath(QStringLiteral("Health/Sessions")), &log);
                health.scanStartupItems = [this] { return StartupItemsScan{startupItems, {}}; };
                health.executor = executor;
                health.now = [this] { return now; };
                return health;
            };
        })
    {
        app.delegate.mainWindow()->showWindow();
        QApplication::setActiveWindow(window());
        settle();
    }

    HealthProgram(const HealthProgram &) = delete;
    HealthProgram &operator=(const HealthProgram &) = delete;

    [[nodiscard]] MainWindow *window() { return app.delegate.mainWindow()->window(); }
    [[nodiscard]] HealthModel &health() { return *model().health(); }

    // Opens the Health section on `tab`, as the sidebar and the tab picker do.
    void showTab(HealthTab tab)
    {
        model().setSection(AppSection::Health);
        settle();
        health().setTab(tab);
        settle();
        layOut(*window());
    }

    // The window `windowWidth` wide with the sidebar shown and the detail `detailWidth` wide, as
    // after the person dragged the divider.
    void arrange(int windowWidth, int detailWidth, int height = 760)
    {
        window()->resize(windowWidth, height);
        settle();
        QSplitter *split = app.delegate.mainWindow()->split();
        split->setSizes({split->width() - split->handleWidth() - detailWidth, detailWidth});
        settle();
        layOut(*window());
        settle();
        layOut(*window());
    }

    // Hands `update` to the model as the sampler's delivery `seconds` after the start.
    void deliver(double seconds, VitalsUpdate update)
    {
        now = start.addMSecs(qint64(seconds * 1000));
        update.sample.time = now;
        sampler->onUpdate()(update);
    }
};

} // namespace corbelan::testing
