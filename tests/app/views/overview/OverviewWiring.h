#pragma once

#include "TestPaths.h"
#include "app/LayoutChecks.h"
#include "app/views/ProgramTesting.h"
#include "app/views/usb/UsbTesting.h"
#include "design/NativeButton.h"
#include "design/StatusChip.h"
#include "kit/RecoveryUSBVerifier.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/overview/OverviewPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace corbelan::testing {

// A file of tests/fixtures.
inline QByteArray fixture(const char *name)
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/")) + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

inline QByteArray plist(const QString &root)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">") + root
            + QStringLiteral("</plist>"))
        .toUtf8();
}

// The answer `tool` gives to `arguments` from now on.
inline void answer(ProgramUnderTest &program, const QString &tool, const QStringList &arguments,
                   const QByteArray &output, int status = 0)
{
    program.runner->responses.insert(FixtureToolRunner::commandKey(tool, arguments),
                                     CommandResult{status, output, QString()});
}

// The program with the overview on screen. Drives are looked for under the program's mount root,
// where a test can put what a mounted USB volume holds.
struct WiredOverview
{
    // `answers` adds canned tool answers before the program starts, so its first readings of this
    // Mac already see them.
    // With `reading`, this Mac reads as it says and is assessed by the test engine that offers a
    // patcher package to "Patched1,1" (the shipped knowledge package offers none yet).
    explicit WiredOverview(const std::function<void(ProgramUnderTest &)> &answers = {},
                           std::optional<HardwareProfile> reading = std::nullopt)
        : program(
            [this, answers](PreflightServices &) {
                if (answers)
                    answers(program);
            },
            [reading](AppModelServices &services) {
                if (!reading)
                    return;
                auto hardware = std::make_shared<FixtureHardware>();
                hardware->setProfile(*reading);
                services.hardware = hardware;
                services.makeEngine = [] { return std::make_unique<CompatibilityService>(engineFolder("planner")); };
            })
    {
    }

    [[nodiscard]] QString mountRoot() const { return program.mountRoot(); }

    // Shows the main window on the overview with `target` chosen, and lets the work its
    // appearance asks for finish.
    OverviewPage &show(double target)
    {
        program.model().setTarget(target);
        program.settle();
        MainWindowController &controller = *program.app.delegate.mainWindow();
        controller.window()->resize(1100, 1400);
        controller.showWindow();
        program.model().setSection(AppSection::Overview);
        layOut(*controller.window());
        program.settle();
        page = controller.window()->findChild<OverviewPage *>();
        EXPECT_NE(page, nullptr) << "the overview section shows no overview";
        return *page;
    }

    // `diskutil` lists one external GUID drive, disk4, with an EFI partition and a mounted volume
    // that holds a complete installer of macOS `release` (its image a sparse file of the size
    // a complete one has at least).
    void connectInstallerDrive(const QString &release)
    {
        const QString volume = mountRoot() + QStringLiteral("/Install macOS ") + release;
        const QString app = volume + QStringLiteral("/Install macOS ") + release + QStringLiteral(".app");
        ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/Contents/SharedSupport")));
        ASSERT_TRUE(QDir().mkpath(volume + QStringLiteral("/.IABootFiles")));
        QFile info(app + QStringLiteral("/Contents/Info.plist"));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write(plist(QStringLiteral("<dict/>")));
        info.close();
        QFile image(app + QStringLiteral("/Contents/SharedSupport/SharedSupport.dmg"));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.resize(RecoveryUSBVerifier::kMinimumInstallerImageBytes));
        image.close();

        const QString diskutil = QStringLiteral("/usr/sbin/diskutil");
        answer(program, diskutil, {QStringLiteral("info"), QStringLiteral("-plist"), QStringLiteral("disk4")},
               plist(QStringLiteral("<dict><key>MediaName</key><string>SanDisk Ultra</string>"
                                    "<key>Size</key><integer>32000000000</integer>"
                                    "<key>BusProtocol</key><string>USB</string>"
                                    "<key>VirtualOrPhysical</key><string>Physical</string>"
                                    "<key>Internal</key><false/></dict>")));
        answer(
            program, diskutil,
            {QStringLiteral("list"), QStringLiteral("-plist"), QStringLiteral("external"), QStringLiteral("physical")},
            plist(QStringLiteral("<dict><key>WholeDisks</key><array><string>disk4</string></array>"
                                 "<key>AllDisksAndPartitions</key><array><dict>"
                                 "<key>Content</key><string>GUID_partition_scheme</string>"
                                 "<key>DeviceIdentifier</key><string>disk4</string>"
                                 "<key>Partitions</key><array>"
                                 "<dict><key>Content</key><string>EFI</string>"
                                 "<key>DeviceIdentifier</key><string>disk4s1</string>"
                                 "<key>VolumeName</key><string>EFI</string></dict>"
                                 "<dict><key>Content</key><string>Apple_HFS</string>"
                                 "<key>DeviceIdentifier</key><string>disk4s2</string>"
                                 "<key>VolumeName</key><string>%1</string>"
                                 "<key>MountPoint</key><string>%2</string></dict>"
                                 "</array></dict></array></dict>")
                      .arg(QFileInfo(volume).fileName().toHtmlEscaped(), volume.toHtmlEscaped())));
    }

    // The chip that says what the compact card found on disk4; empty without one.
    [[nodiscard]] QString installerChip() const
    {
        const auto *chip = shown<StatusChip>(*page, QStringLiteral("connected-usb-installer-disk4"));
        return chip ? chip->title() : QString();
    }

    // The patcher's package receipt, as pkgutil gives it.
    static void patcherInstalled(ProgramUnderTest &program)
    {
        answer(program, QStringLiteral("/usr/sbin/pkgutil"),
               {QStringLiteral("--pkg-info-plist"), QStringLiteral("com.dortania.opencore-legacy-patcher")},
               fixture("pkgutil/pkg-info-plist-patcher.plist"));
    }

    [[nodiscard]] QString nextAction() const
    {
        const auto *button = shown<NativeButton>(*page, QStringLiteral("overview-plan"));
        return button ? button->title() : QStringLiteral("<no next action>");
    }

    ProgramUnderTest program;
    OverviewPage *page = nullptr;
};

} // namespace corbelan::testing
