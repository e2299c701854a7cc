#include "MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corbelan"));
    QApplication::setApplicationName(QStringLiteral("Tessary"));

    corbelan::MainWindow window;
    window.show();
    return QApplication::exec();
}
