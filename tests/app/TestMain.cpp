#include "TestPaths.h"
#include "design/Appearance.h"
#include "design/FixedDesktopAppearance.h"
#include "system/CoreResourceBundle.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Widget tests run offscreen (CTest sets QT_QPA_PLATFORM) and in Qt's test mode, away from the
// user's own settings and data folder.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corbelan"));
    QApplication::setApplicationName(QStringLiteral("TessaryTests"));
    // The test program is not built beside the resource bundle; the build's copy serves.
    corbelan::CoreResourceBundle::setSearchRoots({(TestPaths::binaryDir() + QStringLiteral("/bin"))});
    // The desktop the tests run on must not decide how controls look: no colour scheme, full motion.
    corbelan::Appearance::shared().setDesktop(std::make_unique<corbelan::FixedDesktopAppearance>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
