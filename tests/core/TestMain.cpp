#include "TestPaths.h"
#include "system/CoreResourceBundle.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Qt's test mode keeps every test away from the user's own settings and data folder. The test
// program is not built beside the resource bundle, so it is pointed at the build's copy.
int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corbelan"));
    QCoreApplication::setApplicationName(QStringLiteral("TessaryTests"));
    corbelan::CoreResourceBundle::setSearchRoots({(TestPaths::binaryDir() + QStringLiteral("/bin"))});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
