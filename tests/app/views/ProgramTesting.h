#pragma once

#include "app/AppTesting.h"
#include "app/models/ManualTimers.h"
#include "core/WaitDeadline.h"
#include "models/PreflightModel.h"
#include "models/PreflightServices.h"
#include "platform/PlatformServices.h"
#include "testing/FixtureCodeSignatureChecking.h"
#include "testing/FixtureMountedVolumes.h"
#include "testing/FixtureToolRunner.h"
#include "testing/FixtureVolumeIdentity.h"
#include "testing/FixtureVolumeWatching.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace corbelan::testing {

// The program launched as main() launches it, its preparation controller built from the
// system's services over a tool runner with canned answers and fixture platform readers. Only
// what cannot run here is replaced in those services: the executor (jobs are held until the test
// runs them), the timers (moved by hand), the clock, the files (in a temporary folder) and the
// dialogs (they answer at once and record what was asked). Drives are looked into under a folder
// of its own (mountRoot()), and each mount of this system's mount table is a file system of its
// own (FixtureVolumeIdentity), since this system lists no file-system UUIDs. `adjust` may move what stands in for this
// machine further (a stand-in for one of Apple's tools) before the controller is built; `adjustApp` the app model's
// (the Mac read, the knowledge package).
struct ProgramUnderTest
{
    explicit ProgramUnderTest(std::function<void(PreflightServices &)> adjust = {},
                              std::function<void(AppModelServices &)> adjustApp = {})
        : app(AppSetup::Engine::Shipped, [this, adjust, adjustApp](AppModelServices &services) {
            PreflightServices preflight = preflightServices(services.executor);
            if (adjust)
                adjust(preflight);
            services.preflight = std::make_unique<PreflightModel>(std::move(preflight));
            if (adjustApp)
                adjustApp(services);
        })
    {
        app.setup.runJobs();
        settle();
    }

    [[nodiscard]] PreflightServices preflightServices(std::shared_ptr<Executor> executor)
    {
        PlatformServices platform;
        platform.mountedVolumes = mounts;
        platform.codeSignatures = std::make_shared<FixtureCodeSignatureChecking>();
        platform.volumeWatching = volumes;
        platform.volumeIdentity = std::make_shared<FixtureVolumeIdentity>();
        PreflightServices services = PreflightServices::system(platform, true, runner, mountRoot());
        services.executor = std::move(executor);
        services.timers = timers;
        services.now = AppSetup::clock();
        services.resourceChecksFile = files.filePath(QStringLiteral("ResourceChecks.json"));
        services.patcherRegistryFile = files.filePath(QStringLiteral("Downloads.json"));
        services.kitLocations =
            PreflightServices::rememberedKits(files.filePath(QStringLiteral("RecoveryKitLocations.json")),
                                              services.kitVerifications, platform.volumeIdentity);
        services.chooseFolder = [this](const FolderRequest &request) -> std::optional<QString> {
            asked << request.title;
            return std::nullopt;
        };
        services.chooseSaveFile = [this](const SaveFileRequest &request) -> std::optional<QString> {
            asked << request.title;
            return std::nullopt;
        };
        services.confirm = [this](const Confirmation &question) {
            asked << question.message;
            return false;
        };
        services.showInFolder = [this](const QString &path) {
            asked << path;
            return fileManagerAnswers;
        };
        return services;
    }

    // The folder the program's drives are mounted under.
    [[nodiscard]] QString mountRoot() const { return files.filePath(QStringLiteral("media")); }

    AppModel &model() { return app.model(); }
    PreflightModel &preflight() { return app.model().preflight(); }

    // Runs every held job, hands its result to the main thread and turns the event loop, until
    // no job is left.
    void settle()
    {
        do {
            app.setup.runJobs();
            turn();
        } while (app.setup.executor->pending() > 0);
    }

    // One turn of the event loop: posted calls, queued redraws among them, run.
    static void turn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Turns the event loop until `done` answers true; false when the wait limit passes first (for
    // work on a thread of its own, such as Apple's tool).
    [[nodiscard]] static bool turnUntil(const std::function<bool()> &done)
    {
        QDeadlineTimer deadline(kWaitLimit);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        turn();
        return true;
    }

    // Changes the controller's kit and readings families ten times each in ways that leave what the
    // preparation-side screens draw as it was: a kit error set and cleared, a backup request that
    // ends in a message only the backup row shows (Time Machine is missing here).
    void tenUnseenChanges()
    {
        for (int round = 0; round < 10; ++round) {
            preflight().setKitError(QStringLiteral("A kit error no screen here shows."));
            turn();
            preflight().setKitError(std::nullopt);
            turn();
            preflight().backUpNow();
            settle();
        }
    }

    // `diskutil list -plist external physical` answers one GUID drive per name, each with its
    // `info` answer: a physical 32 GB USB drive named as given.
    void connectDrives(const QStringList &names)
    {
        QString whole;
        QString entries;
        for (qsizetype index = 0; index < names.size(); ++index) {
            const QString id = QStringLiteral("disk") + QString::number(4 + index);
            whole += QStringLiteral("<string>%1</string>").arg(id);
            entries += QStringLiteral("<dict><key>Content</key><string>GUID_partition_scheme</string>"
                                      "<key>DeviceIdentifier</key><string>%1</string>"
                                      "<key>Partitions</key><array/></dict>")
                           .arg(id);
            answer({QStringLiteral("info"), QStringLiteral("-plist"), id},
                   plist(QStringLiteral("<dict><key>MediaName</key><string>%1</string>"
                                        "<key>Size</key><integer>32000000000</integer>"
                                        "<key>BusProtocol</key><string>USB</string>"
                                        "<key>VirtualOrPhysical</key><string>Physical</string>"
                                        "<key>Internal</key><false/></dict>")
                             .arg(names.at(index).toHtmlEscaped())));
        }
        answer(
            {QStringLiteral("list"), QStringLiteral("-plist"), QStringLiteral("external"), QStringLiteral("physical")},
            plist(QStringLiteral("<dict><key>WholeDisks</key><array>%1</array>"
                                 "<key>AllDisksAndPartitions</key><array>%2</array></dict>")
                      .arg(whole, entries)));
    }

    std::shared_ptr<FixtureToolRunner> runner = std::make_shared<FixtureToolRunner>();
    std::shared_ptr<FixtureMountedVolumes> mounts = std::make_shared<FixtureMountedVolumes>();
    std::shared_ptr<FixtureVolumeWatching> volumes = std::make_shared<FixtureVolumeWatching>();
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    QTemporaryDir files;
    // What the dialogs were asked, oldest first.
    QStringList asked;
    // Whether a file manager can be asked to show a file.
    bool fileManagerAnswers = true;
    LaunchedApp app;

private:
    static QByteArray plist(const QString &root)
    {
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">") + root
                + QStringLiteral("</plist>"))
            .toUtf8();
    }

    void answer(const QStringList &arguments, const QByteArray &output)
    {
        runner->responses.insert(FixtureToolRunner::commandKey(QStringLiteral("/usr/sbin/diskutil"), arguments),
                                 CommandResult{0, output, QString()});
    }
};

} // namespace corbelan::testing
