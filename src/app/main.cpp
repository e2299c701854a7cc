#include "models/Preferences.h"
#include "shell/AppDelegate.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corbelan"));
    QApplication::setApplicationName(QStringLiteral("Tessary"));
    // Every quit goes through the delegate's quit rules, closing the main window included.
    QApplication::setQuitOnLastWindowClosed(false);

    corbelan::AppDelegate delegate(
        corbelan::Preferences::makeDefault(), [] { return corbelan::AppModelServices::system(); },
        [] { QCoreApplication::quit(); });
    delegate.applicationDidFinishLaunching();
    QApplication::exec();
    return 0;
}
