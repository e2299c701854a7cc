#pragma once

#include "app/views/ProgramTesting.h"
#include "models/AppSection.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/usb/InstallerUSBScreen.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace corbelan::testing {

// The Installer USB section as the program shows it in its main window, with the work its
// appearance asks for (a preparation reading, Apple's list, a USB check) finished.
struct ShownInstallerUSB
{
    explicit ShownInstallerUSB(ProgramUnderTest &program)
    {
        QWidget *window = program.app.delegate.mainWindow()->window();
        window->resize(1000, 900);
        program.app.delegate.mainWindow()->showWindow();
        QApplication::setActiveWindow(window);
        program.model().setSection(AppSection::InstallerUSB);
        ProgramUnderTest::turn();
        screen = window->findChild<InstallerUSBScreen *>();
        EXPECT_NE(screen, nullptr) << "the Installer USB section shows no screen";
        program.settle();
        EXPECT_TRUE(ProgramUnderTest::turnUntil([&] { return !program.preflight().checkingAppleInstallers(); }))
            << "Apple's list neither loaded nor failed";
        program.settle();
    }

    QPointer<InstallerUSBScreen> screen;
};

} // namespace corbelan::testing
