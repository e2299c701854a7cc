#pragma once

#include "app/LayoutChecks.h"
#include "app/models/ModelTesting.h"
#include "app/models/PreflightTesting.h"
#include "app/views/ProgramTesting.h"
#include "app/views/ToolsVolumeDrive.h"

#include "core/WaitDeadline.h"
#include "design/InteractiveControl.h"
#include "design/NativeButton.h"
#include "foundation/Sha256.h"
#include "media/CurlDownloadTransport.h"
#include "media/DownloadPolicy.h"
#include "media/PatcherDownloader.h"
#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "models/PreflightServices.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "testing/FixtureSignatureChecking.h"
#include "testing/FixtureToolRunner.h"
#include "testing/FixtureVolumeIdentity.h"
#include "testing/LocalHttpServer.h"
#include "views/downloads/RecoveryKitConfirmationSheet.h"
#include "views/preparation/PreparationControls.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace corbelan::testing {

// The steady clock a kit job paces its reports by, a second further at each reading. Each reading
// waits until the test allows it, so the job reports one step at a time while the test looks.
class SteppedClock final
{
public:
    SteppedClock() = default;
    SteppedClock(const SteppedClock &) = delete;
    SteppedClock &operator=(const SteppedClock &) = delete;

    [[nodiscard]] RecoveryKitOperation::Clock reader()
    {
        return [this] { return read(); };
    }

    // Lets one reading through, then waits until the job asks for the next one or `ended` says the
    // job ended; false when the wait limit passes without either.
    [[nodiscard]] bool step(const std::function<bool()> &ended)
    {
        std::unique_lock lock(m_mutex);
        ++m_allowed;
        m_changed.notify_all();
        return m_changed.wait_for(lock, kWaitLimit,
                                  [this, &ended] { return (m_waiting > 0 && m_taken == m_allowed) || ended(); });
    }

    // Lets every reading through from now on.
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_free = true;
        m_changed.notify_all();
    }

    // Wakes a step() that waits for a job that just ended.
    void notify()
    {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }

private:
    std::chrono::steady_clock::time_point read()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait_for(lock, kWaitLimit, [this] { return m_free || m_allowed > m_taken; });
        --m_waiting;
        ++m_taken;
        m_time += std::chrono::seconds(1);
        return m_time;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_allowed = 0;
    int m_taken = 0;
    int m_waiting = 0;
    bool m_free = false;
    std::chrono::steady_clock::time_point m_time;
};

// What long work needs to run for real in the composed program: the planner's knowledge package
// whose patcher offer a server on 127.0.0.1 sends a step at a time, a curl download of it checked
// by the real rules pointed at that server, kit jobs paced by a stepped clock, folders to save
// into, and Apple's tool standing in as a script that prints its progress a step at a time.
struct LiveWork
{
    static constexpr qint64 kStepBytes = qint64{2} * 1024 * 1024;
    static constexpr int kPackageSteps = 6;

    LiveWork()
    {
        QByteArray bytes(kStepBytes * kPackageSteps, Qt::Uninitialized);
        for (qsizetype index = 0; index < bytes.size(); ++index)
            bytes[index] = static_cast<char>(index * 7 + (index >> 13));
        package = bytes;
        LocalHttpServer::Route route;
        route.body = package;
        server.setRoute(kAssetPath, route);
        server.setStepped(kAssetPath, kStepBytes);
        writeEngine();
        writeAppleTools();
    }

    // The program's services with this work's parts in place.
    [[nodiscard]] std::function<void(PreflightServices &)> adjust()
    {
        return [this](PreflightServices &services) {
            const QString staging = folder.filePath(QStringLiteral("staging"));
            services.makeDownloader = [staging](const PatcherDownloadRegistry &registry, DispatchQueue callbacks) {
                return PatcherDownloader::create(
                    {std::make_shared<CurlDownloadTransport>(staging), registry,
                     std::make_shared<FixtureSignatureChecking>(FixtureSignatureChecking::signedBy(kTeam)),
                     [](const QString &) { return std::optional<qint64>(); },
                     [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); },
                     std::move(callbacks), localPolicy()});
            };
            services.chooseSaveFile = [this](const SaveFileRequest &request) {
                return std::optional<QString>(folder.filePath(request.proposedName));
            };
            kitsFolder = folder.filePath(QStringLiteral("Kits"));
            QDir().mkpath(kitsFolder);
            services.chooseFolder = [this](const FolderRequest &) { return std::optional<QString>(kitsFolder); };
            // Drives are read through the runner and under the mount root the test sets, when they are
            // made: a copy onto a USB checks the drive with them.
            services.kitOperation =
                [this, cache = services.kitVerifications](const OfflineKit::Context &context,
                                                          const RecoveryKitOperation::Destination &destination) {
                    return PreflightServices::kitOperations(kitRunner, cache, std::make_shared<FixtureVolumeIdentity>(),
                                                            kitMountRoot, clock.reader())(context, destination);
                };
            scriptAppleTools(services, folder);
            services.makeAppleFetch = [fetch = appleFetch](AppleToolProcess::Delivery delivery) {
                return std::make_unique<AppleInstallerFetch>(std::move(delivery), fetch);
            };
        };
    }

    // A Mac whose plan needs OpenCore and offers the package the server sends.
    [[nodiscard]] std::function<void(AppModelServices &)> adjustApp() const
    {
        return [engine = folder.filePath(QStringLiteral("engine"))](AppModelServices &services) {
            auto hardware = std::make_shared<FixtureHardware>();
            hardware->setProfile(macProfile("Patched1,1", "12.7"));
            services.hardware = hardware;
            services.makeEngine = [engine] { return std::make_unique<CompatibilityService>(engine); };
        };
    }

    // Lets Apple's stand-in print its next progress line ("Downloading: 10.00%", then 20 …).
    void appleStep()
    {
        QFile step(folder.filePath(QStringLiteral("apple-steps/") + QString::number(++appleSteps)));
        (void)step.open(QIODevice::WriteOnly);
    }

    static DownloadPolicy localPolicy()
    {
        return {QStringLiteral("http"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")};
    }

    static inline const QByteArray kAssetPath =
        "/dortania/OpenCore-Legacy-Patcher/releases/download/2.0.2/OpenCore-Patcher.pkg";
    static inline const QString kTeam = QStringLiteral("ABCDE12345");

    QTemporaryDir folder;
    // The folder a save into a folder is given.
    QString kitsFolder;
    // What kit jobs read drives with, and where they find their volumes.
    std::shared_ptr<const ToolRunning> kitRunner = std::make_shared<FixtureToolRunner>();
    QString kitMountRoot;
    LocalHttpServer server;
    QByteArray package;
    SteppedClock clock;
    QString appleFetch;
    int appleSteps = 0;

private:
    void writeEngine()
    {
        QFile source(engineFolder("planner") + QStringLiteral("/engine.js"));
        (void)source.open(QIODevice::ReadOnly);
        QString script = QString::fromUtf8(source.readAll());
        script.replace(QStringLiteral("url: \"https://example.org/2.0.2.pkg\", size: 1024,"),
                       QStringLiteral("url: \"%1\", size: %2,").arg(server.url(kAssetPath)).arg(package.size()));
        script.replace(script.indexOf(QStringLiteral("sha256: \"0a1b\"")), 14,
                       QStringLiteral("sha256: \"%1\"").arg(sha256Hex(package)));
        script.replace(script.indexOf(QStringLiteral("allowedHosts: [\"example.org\"]")), 29,
                       QStringLiteral("allowedHosts: [\"127.0.0.1\"]"));
        const QString engine = folder.filePath(QStringLiteral("engine"));
        QDir().mkpath(engine);
        const QByteArray bytes = script.toUtf8();
        QFile out(engine + QStringLiteral("/engine.js"));
        (void)out.open(QIODevice::WriteOnly);
        out.write(bytes);
        QFile manifest(engine + QStringLiteral("/knowledge-manifest.json"));
        (void)manifest.open(QIODevice::WriteOnly);
        manifest.write(QStringLiteral("{\"schemaVersion\": 1, \"knowledgeVersion\": \"fixture-planner\", "
                                      "\"sha256\": \"%1\"}")
                           .arg(sha256Hex(bytes))
                           .toUtf8());
    }

    void writeAppleTools()
    {
        const QString steps = folder.filePath(QStringLiteral("apple-steps"));
        QDir().mkpath(steps);
        // Real sh: each progress line waits for its step file; the download then waits to be stopped.
        appleFetch = writeScript(folder, QStringLiteral("softwareupdate-stepped"),
                                 QStringLiteral("i=1\n"
                                                "while [ $i -le 9 ]; do\n"
                                                "  while [ ! -e '%1/'$i ]; do sleep 0.02; done\n"
                                                "  echo \"Downloading: ${i}0.00%\"\n"
                                                "  i=$((i+1))\n"
                                                "done\n"
                                                "while true; do sleep 1; done\n")
                                     .arg(steps)
                                     .toUtf8());
    }
};

// A job held by the program's executor, run on a thread of its own so the test can look at the
// screens between its steps.
class JobThread final
{
public:
    JobThread(std::function<void()> job, SteppedClock &clock)
        : m_clock(clock)
        , m_thread([this, job = std::move(job)] {
            job();
            m_ended = true;
            m_clock.notify();
        })
    {
    }
    ~JobThread()
    {
        m_clock.release();
        m_thread.join();
    }
    JobThread(const JobThread &) = delete;
    JobThread &operator=(const JobThread &) = delete;

    [[nodiscard]] bool ended() const { return m_ended; }
    // One reading of the clock; false when the job neither asked again nor ended within the wait limit.
    [[nodiscard]] bool step()
    {
        return m_clock.step([this] { return ended(); });
    }

private:
    SteppedClock &m_clock;
    std::atomic<bool> m_ended = false;
    std::thread m_thread;
};

// The program over live work, its main window on screen.
struct LiveProgram
{
    // The drives connected: two plain sticks, or a plain stick listed before a drive whose tools
    // volume takes a kit (disk5).
    enum class Drives { TwoSticks, StickAndToolsVolume };

    // `more` moves the program's services further, after the live work's parts are in place.
    explicit LiveProgram(Drives drives = Drives::TwoSticks, const std::function<void(PreflightServices &)> &more = {})
        : program(
            [adjust = work.adjust(), more](PreflightServices &services) {
                adjust(services);
                if (more)
                    more(services);
            },
            work.adjustApp())
    {
        program.app.delegate.mainWindow()->showWindow();
        window()->resize(1000, 700);
        QApplication::setActiveWindow(window());
        // Two drives, so the USB panel offers a choice.
        if (drives == Drives::TwoSticks)
            program.connectDrives({QStringLiteral("Stick A"), QStringLiteral("Stick B")});
        else
            connectStickAndToolsVolume();
        program.preflight().verifyRecoveryUSB(reviewedPatcherOffer(program.model()));
        program.settle();
    }

    [[nodiscard]] QWidget *window() { return program.app.delegate.mainWindow()->window(); }

    // "Stick A" (disk4, nothing on it) and the drive of a tools volume "TESSARY" (disk5); kit jobs
    // read them through the program's runner.
    void connectStickAndToolsVolume()
    {
        toolsVolume = kittest::ToolsVolume::make(program.files.path(), 8'000'000'000, QStringLiteral("disk5"));
        toolsVolume->diskInfo.insert(QStringLiteral("MediaName"), QStringLiteral("SanDisk Ultra"));
        connectToolsVolume(program, *toolsVolume);
        program.connectDrives({QStringLiteral("Stick A")});
        QVariantMap stick{{QStringLiteral("DeviceIdentifier"), QStringLiteral("disk4")},
                          {QStringLiteral("Content"), QStringLiteral("GUID_partition_scheme")},
                          {QStringLiteral("Partitions"), QVariantList{}}};
        QVariantMap drive = toolsVolume->disk;
        drive.insert(QStringLiteral("Partitions"),
                     QVariantList{QVariantMap{{QStringLiteral("DeviceIdentifier"), QStringLiteral("disk5s1")},
                                              {QStringLiteral("Content"), QStringLiteral("EFI")},
                                              {QStringLiteral("VolumeName"), QStringLiteral("EFI")}},
                                  toolsVolume->partition});
        const QVariantMap listing{
            {QStringLiteral("WholeDisks"), QVariantList{QStringLiteral("disk4"), QStringLiteral("disk5")}},
            {QStringLiteral("AllDisksAndPartitions"), QVariantList{stick, drive}}};
        program.runner->responses.insert(
            FixtureToolRunner::commandKey(QStringLiteral("/usr/sbin/diskutil"),
                                          {QStringLiteral("list"), QStringLiteral("-plist"), QStringLiteral("external"),
                                           QStringLiteral("physical")}),
            CommandResult{0, kittest::plistDocument(listing), QString()});
        work.kitRunner = program.runner;
        work.kitMountRoot = program.mountRoot();
    }

    void show(AppSection section, std::optional<PreparationArea> area = std::nullopt)
    {
        program.model().setSection(section);
        if (area)
            program.model().navigation().setPreparationArea(*area);
        program.settle();
        layOut(*window());
        program.settle();
    }

    template <typename Widget = InteractiveControl> [[nodiscard]] Widget *shown(const QString &name)
    {
        for (Widget *widget : window()->findChildren<Widget *>(name)) {
            if (widget->isVisibleTo(window()))
                return widget;
        }
        return nullptr;
    }

    // Presses a control and lets the program answer, jobs held for the test excepted.
    [[nodiscard]] bool press(const QString &name)
    {
        auto *control = shown(name);
        if (!control || !control->isEnabled())
            return false;
        control->activate();
        ProgramUnderTest::turn();
        return true;
    }

    // Picks the second stick in the USB panel and opens its Technical Details.
    [[nodiscard]] bool pickSecondStick()
    {
        auto *picker = shown<QComboBox>(QStringLiteral("usb-drive-picker"));
        if (!picker || picker->count() < 2)
            return false;
        picker->setCurrentIndex(1);
        emit picker->activated(1);
        program.settle();
        const bool opened = press(QStringLiteral("usb-details-disk5"));
        program.settle();
        return opened;
    }

    // Adds the plan's kit to the drive of the tools volume (disk5) from the USB panel: "Add Recovery
    // Kit…" pressed from the keyboard, then confirmed in the program's sheet; the copy then runs on
    // a thread of its own, a step at a time (kitStep). False when the panel offered no kit or no
    // sheet showed.
    [[nodiscard]] bool copyKitFromThePanel()
    {
        auto *add = shown<InteractiveControl>(QStringLiteral("usb-primary-disk5"));
        if (!add || !add->isEnabled())
            return false;
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Space);
        program.settle();
        RecoveryKitConfirmationSheet *sheet = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<RecoveryKitConfirmationSheet *>(top);
                candidate && candidate->isVisible())
                sheet = candidate;
        }
        auto *confirm = sheet ? sheet->findChild<NativeButton *>(QStringLiteral("kit-confirm-add")) : nullptr;
        if (!confirm || !confirm->isEnabled())
            return false;
        confirm->activate();
        ProgramUnderTest::turn();
        // The sheet closed: its window hands the keyboard back to the main window, as the window
        // manager does.
        QApplication::setActiveWindow(window());
        if (!program.preflight().kitOperation())
            return false;
        // The drive's backup reading first; the copy waits for it.
        program.app.setup.runJobs();
        ProgramUnderTest::turn();
        runKitJob();
        return kitJob != nullptr;
    }

    // The package transfer moves one step; false when no report of it arrived within the wait limit.
    [[nodiscard]] bool downloadStep()
    {
        const qint64 before = program.preflight().download().received;
        work.server.step();
        return ProgramUnderTest::turnUntil([this, before] {
            return program.preflight().download().received > before
                   || program.preflight().download().phase != PatcherDownloader::State::Phase::Downloading;
        });
    }

    // Starts the kit job the last press asked for on a thread of its own.
    void runKitJob()
    {
        HeldExecutor &executor = *program.app.setup.executor;
        ASSERT_GT(executor.pending(), 0U) << "no kit job was started";
        kitJob = std::make_unique<JobThread>(executor.take(executor.pending() - 1), work.clock);
    }

    // The kit job moves until its progress changes; false when it did not within a hundred
    // readings of its clock.
    [[nodiscard]] bool kitStep()
    {
        const std::optional<KitOperation> before = program.preflight().kitOperation();
        for (int reading = 0; reading < 100 && !kitJob->ended(); ++reading) {
            if (!kitJob->step())
                return false;
            ProgramUnderTest::turn();
            if (program.preflight().kitOperation() != before)
                return true;
        }
        return false;
    }

    // Ends the work still running.
    void finish()
    {
        if (program.preflight().isDownloading())
            program.preflight().cancelDownload();
        work.server.release();
        if (kitJob) {
            work.clock.release();
            (void)ProgramUnderTest::turnUntil([this] { return kitJob->ended(); });
        }
        (void)ProgramUnderTest::turnUntil([this] { return !program.preflight().isDownloading(); });
        program.settle();
    }

    LiveWork work;
    ProgramUnderTest program;
    std::unique_ptr<JobThread> kitJob;
    std::optional<kittest::ToolsVolume> toolsVolume;
};

} // namespace corbelan::testing
