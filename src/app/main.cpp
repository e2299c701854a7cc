#include "models/Preferences.h"
#include "shell/AppDelegate.h"
#include "shell/CommandLineModes.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

// The command-line checks run before any application object with a display exists.
int runCommandLineMode(corbelan::CommandLineModes::Mode mode, int argc, char *argv[])
{
    using corbelan::CommandLineModes::Mode;
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corbelan"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
    return mode == Mode::ReleaseSelfTest ? corbelan::CommandLineModes::runReleaseSelfTest()
                                         : corbelan::CommandLineModes::runRuntimeCheck();
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const auto mode = corbelan::CommandLineModes::modeFor(arguments);
    if (mode != corbelan::CommandLineModes::Mode::Application)
        return runCommandLineMode(mode, argc, argv);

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
