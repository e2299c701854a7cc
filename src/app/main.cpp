#include "foundation/DataFolder.h"
#include "models/Preferences.h"
#include "shell/AppDelegate.h"
#include "shell/CommandLineModes.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <functional>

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

const QString kNotBroughtForward = QStringLiteral("Tessary is already running, but its window didn’t come forward.");
const QString kSwitchToIt = QStringLiteral("Switch to its window.");

// A copy holds the data folder but did not bring its window forward: said plainly, since nothing
// else shows. The box goes by itself once that copy answers after all and its window comes
// forward over it, so it never waits behind that window for an OK nobody sees; where it answers
// that its window did not come forward, the box says so instead.
int sayAlreadyRunning(corbelan::SingleInstance &instance, const QString &text, const QString &next)
{
    std::fprintf(stderr, "%s %s\n", text.toUtf8().constData(), next.toUtf8().constData());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessary"), text, QMessageBox::Ok);
    box.setInformativeText(next);
    bool handedOver = false;
    QObject::connect(&instance, &corbelan::SingleInstance::answeredLate, &box, [&box, &handedOver](bool cameForward) {
        if (!cameForward) {
            std::fprintf(stderr, "Tessary answered after all. %s %s\n", kNotBroughtForward.toUtf8().constData(),
                         kSwitchToIt.toUtf8().constData());
            box.setText(kNotBroughtForward);
            box.setInformativeText(kSwitchToIt);
            return;
        }
        handedOver = true;
        std::fprintf(stderr, "Tessary answered after all; its window came forward.\n");
        box.accept();
    });
    instance.keepAsking();
    box.exec();
    return handedOver ? 0 : 1;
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

    // One copy per data folder: a second one hands over before it opens any store.
    corbelan::SingleInstance instance(corbelan::dataFolder(false),
                                      QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    switch (instance.claim()) {
    case corbelan::SingleInstance::Outcome::HandedOver:
        return 0;
    case corbelan::SingleInstance::Outcome::NotBroughtForward:
        return sayAlreadyRunning(instance, kNotBroughtForward, kSwitchToIt);
    case corbelan::SingleInstance::Outcome::NotAnswering:
        return sayAlreadyRunning(
            instance, QStringLiteral("Tessary is already running but isn’t responding."),
            QStringLiteral(
                "Switch to its window. If it stays unresponsive, force it to quit, then open Tessary again."));
    case corbelan::SingleInstance::Outcome::Unreachable:
        return sayAlreadyRunning(
            instance,
            QStringLiteral("Tessary is already running, but this copy couldn’t reach it to bring its window "
                           "forward."),
            kSwitchToIt);
    case corbelan::SingleInstance::Outcome::Running:
    case corbelan::SingleInstance::Outcome::Unguarded:
        break;
    }

    // Every quit goes through the delegate's quit rules, closing the main window included.
    QApplication::setQuitOnLastWindowClosed(false);

    corbelan::AppDelegate delegate(
        corbelan::Preferences::makeDefault(), [] { return corbelan::AppModelServices::system(); },
        [] { QCoreApplication::quit(); });
    instance.setRaising([&delegate](std::function<void(bool)> answer) { delegate.bringForward(answer); });
    delegate.applicationDidFinishLaunching();
    QApplication::exec();
    return 0;
}
