/*
 * Fills the table of services with functions that work on the real computer. The functions capture
 * shared pointers by value, so the runner and the signature checker live as long as any copy of
 * the services. The runner must not be null, because it is dereferenced when a disk or package is
 * checked.
 */
#include "InstallerUSBServices.h"

#include "media/InstallerUSBPlanner.h"
#include "media/PackageVerifier.h"
#include "media/PatcherDownloadRegistry.h"
#include "media/PkgutilSignatureChecker.h"
#include "platform/CodeSignatureChecking.h"
#include "process/ToolRunning.h"

#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace corbelan {

InstallerUSBServices InstallerUSBServices::system(std::shared_ptr<const ToolRunning> runner,
                                                  std::shared_ptr<const CodeSignatureChecking> signatures,
                                                  bool development)
{
    InstallerUSBServices services;
    services.runs = UnavailableInstallerUSBRunning::forThisSystem(runner);
    services.identify = [runner](const AppleInstallerUSBCommand::Choice &choice) {
        return InstallerUSBPlanner::identify(choice, *runner);
    };
    services.lacksPartitionMap = [runner](const QString &diskID) {
        return InstallerUSBPlanner::lacksPartitionMap(diskID, *runner);
    };
    services.packageVerifies = [runner](const PatcherDownloadRecord &record, const PatcherDownloadOffer &offer) {
        const PkgutilSignatureChecker checker(*runner);
        return PackageVerifier::verify(record.path, offer, checker, QDateTime::currentDateTimeUtc()).isVerified();
    };
    services.trustedInstaller = [signatures](const QString &path) {
        // Without a signature checker every installer counts as untrusted.
        return signatures && AppleInstallerUSBCommand::appleSignatureValid(path, *signatures);
    };
    // The registry's file is settled once, here, while the registry object is built anew for each
    // lookup.
    services.savedDownload =
        [file = PatcherDownloadRegistry::defaultFile(development)](const PatcherDownloadOffer &offer) {
            return PatcherDownloadRegistry(file).existing(offer);
        };
    services.copyText = [](const QString &text) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        // Clearing first keeps an earlier copy of the same text from passing the read-back when
        // setText() has no effect.
        clipboard->clear();
        clipboard->setText(text);
        return clipboard->text() == text;
    };
    services.openTerminal = [] {
        const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
        return !terminal.isEmpty() && QProcess::startDetached(terminal, {});
    };
    // Copies of the services share this one clock, so their elapsed times count from the same
    // start.
    const auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    services.elapsed = [clock] { return std::chrono::milliseconds(clock->elapsed()); };
    services.turnEventLoop = [](std::chrono::milliseconds slice) {
        QEventLoop loop;
        // The timer is set before exec(), which blocks until quit(). Other events are delivered
        // meanwhile, so slots can run before this returns.
        QTimer::singleShot(slice, &loop, &QEventLoop::quit);
        loop.exec();
    };
    return services;
}

} // namespace corbelan
