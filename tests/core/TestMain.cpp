#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Qt's test mode keeps every test away from the user's own settings and data folder.
int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corbelan"));
    QCoreApplication::setApplicationName(QStringLiteral("TessaryTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
