#include "MainWindow.h"
#include "models/AppModel.h"
#include "models/Preferences.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corbelan"));
    QApplication::setApplicationName(QStringLiteral("Tessary"));

    const std::unique_ptr<corbelan::Preferences> preferences = corbelan::Preferences::makeDefault();
    preferences->apply();
    // The one app model of the process; it starts reading this Mac at once.
    corbelan::AppModel model(*preferences, corbelan::AppModelServices::system());

    corbelan::MainWindow window;
    window.show();
    return QApplication::exec();
}
