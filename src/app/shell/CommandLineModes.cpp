/*
 * Chooses between the windowed application and two command-line checks, and carries those checks
 * out. modeFor() reads the argument list, and the two run functions build scanners over the real
 * machine and pass them to the diagnostics. The print functions take plain devices, so the rules
 * for output and exit status do not depend on the process's own streams. Data flows one way:
 * scanners fill a report, the report becomes JSON, and the JSON is written in one call whose
 * result feeds the exit status.
 */
#include "CommandLineModes.h"

#include "compat/engine/CompatibilityService.h"
#include "kit/KitAppSource.h"
#include "kit/KitScanDefaults.h"
#include "kit/RecoveryUSBVerifier.h"
#include "media/InstallerAndPatcherScanner.h"
#include "platform/OperatingSystemVersion.h"
#include "platform/PlatformServices.h"
#include "process/LocalCommandRunner.h"
#include "process/ProcessToolRunner.h"
#include "selftest/ReleaseDiagnostics.h"
#include "selftest/RuntimeCheck.h"
#include "selftest/SelfTestJson.h"
#include "system/HardwareScanner.h"
#include "system/PreparationScanner.h"
#include "system/StorageScanner.h"
#include "system/TimeMachineScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QJsonDocument>

#include <cstdio>
#include <exception>

namespace corbelan::CommandLineModes {
namespace {

// QIODevice::write() returns the number of bytes accepted, or -1 on an error, so a short write and
// a failed one both compare unequal here.
bool writeWhole(QIODevice &device, const QByteArray &bytes)
{
    return device.write(bytes) == bytes.size();
}

// The process's standard stream, unbuffered so that a failed write shows at once.
struct StandardStream
{
    explicit StandardStream(FILE *stream)
    {
        // Text already held in the C stream's buffer has to go out first, or it would appear after
        // what QFile writes directly. QFile does not close a FILE it was handed by default, so the
        // stream outlives this object.
        std::fflush(stream);
        file.open(stream, QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    QFile file;
};

// The program's own installed copy, when it runs from one; a build run from anywhere else passes
// none, so the kit then carries no copy of the program.
std::optional<QString> releasedCopy()
{
    // The folder above the executable's own is what gets identified: for an executable in
    // "/X/Contents/MacOS" that is "/X/Contents", because absolutePath() resolves the "..".
    const auto source =
        KitAppSource::identify(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath());
    if (!source)
        return std::nullopt;
    return source->folder;
}

} // namespace

Mode modeFor(const QStringList &arguments)
{
    if (arguments.contains(QLatin1String(kReleaseSelfTestFlag)))
        return Mode::ReleaseSelfTest;
    if (arguments.contains(QLatin1String(kRuntimeCheckFlag)))
        return Mode::RuntimeCheck;
    return Mode::Application;
}

QByteArray printed(const QJsonObject &object)
{
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // Trailing newlines are stripped before one is added, so the count is one however many
    // toJson() ends with.
    while (text.endsWith('\n'))
        text.chop(1);
    return text + '\n';
}

int printReleaseSelfTest(const std::function<QJsonObject()> &selfTest, QIODevice &output, QIODevice &error)
{
    QString failure;
    try {
        // The self-test finishes before the first byte is written, so a throw leaves the output
        // empty and only the failure line appears. A short write takes the same path to status 1
        // through `failure`.
        if (writeWhole(output, printed(selfTest())))
            return 0;
        failure = QStringLiteral("The report couldn’t be written to standard output.");
    } catch (const std::exception &thrown) {
        failure = QString::fromUtf8(thrown.what());
    }
    (void)writeWhole(error, QByteArray(kSelfTestFailurePrefix) + failure.toUtf8() + '\n');
    return 1;
}

int printRuntimeCheck(const RuntimeCheck::Report &report, QIODevice &output)
{
    const bool passed = report.passed();
    QJsonObject object = toJson(report);
    object.insert(QStringLiteral("passed"), passed);
    // The report is written whether or not it passed, so a failing run still shows its details. A
    // passed report with a short write gives true && false, hence status 1.
    const bool written = writeWhole(output, printed(object));
    return passed && written ? 0 : 1;
}

int runReleaseSelfTest()
{
    StandardStream output(stdout);
    StandardStream error(stderr);
    return printReleaseSelfTest(
        [] {
            // The scanners are built inside the callback so that a std::exception from their
            // construction also becomes the failure line.
            const HardwareScanner hardware(std::make_shared<LocalCommandRunner>(LocalCommandRunner::kDefaultTimeout));
            const PreparationScanner preparation(PlatformServices::system());
            return toJson(ReleaseDiagnostics::run(hardware, preparation, releasedCopy()));
        },
        output.file, error.file);
}

int runRuntimeCheck()
{
    const auto tools = std::make_shared<ProcessToolRunner>();
    const HardwareScanner hardware(std::make_shared<LocalCommandRunner>(LocalCommandRunner::kDefaultTimeout));
    const TimeMachineScanner timeMachine(tools);
    const StorageScanner storage(tools, PlatformServices::system().mountedVolumes);
    const InstallerAndPatcherScanner installers(tools, InstallerAndPatcherScanner::kApplicationsFolder,
                                                InstallerAndPatcherScanner::kRootPatchRecord,
                                                InstallerAndPatcherScanner::kPatcherApp);
    const RecoveryUSBVerifier verifier(tools, QStringLiteral("/Volumes"), {}, {}, {}, {}, &KitScanDefaults::verifyKit);
    // The verifier is captured by reference and must outlive the run below. The scan is cut down
    // to its drive count and limitation.
    const RuntimeCheck::USBScan usb = [&verifier](const std::optional<TimeMachineStatus> &backups) {
        const RecoveryUSBScan scan = verifier.scan(backups, std::nullopt);
        return RuntimeCheck::USBScanSummary{scan.drives.size(), scan.limitation};
    };
    const RuntimeCheck::Report report =
        RuntimeCheck::run([] { return std::make_unique<CompatibilityService>(); }, hardware, timeMachine, storage,
                          installers, usb, OperatingSystemVersion::current());
    // Opened after the checks, so its flush also covers C stream text buffered while they ran.
    StandardStream output(stdout);
    return printRuntimeCheck(report, output.file);
}

} // namespace corbelan::CommandLineModes
