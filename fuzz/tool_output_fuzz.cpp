/*
 * Feeds the same bytes to the parsers of many tools, in two ways. Parsers that take text get the
 * decoded string directly; scanners that start tools get a runner that answers every command with
 * the raw bytes. The records that come out are put through their JSON form. Clock, volume list and
 * paths are fixed, so that the outcome depends on the input and not on the machine.
 */
#include "RoundTrip.h"

#include "media/AppleFullInstaller.h"
#include "media/InstallerAndPatcherScanner.h"
#include "media/PatcherStatus.h"
#include "process/ToolRunning.h"
#include "system/HardwareScanner.h"
#include "system/MacOSUpdateCheck.h"
#include "system/MacOSUpdateStatus.h"
#include "system/StorageInventoryJson.h"
#include "system/StorageScanner.h"
#include "system/SystemJson.h"
#include "system/TimeMachineScanner.h"

#include <QByteArray>
#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace corbelan;
using namespace corbelan::fuzz;

namespace {

// Every tool answers with the input, successfully: each reader parses the same bytes as its output.
class AnsweringRunner final : public ToolRunning
{
public:
    explicit AnsweringRunner(QByteArray output)
        : m_output(std::move(output))
    {
    }

    // Program, arguments and timeout are ignored. The status is always 0, so scanners take their
    // path for a command that succeeded.
    CommandResult run(const QString &, const QStringList &, double) const override { return {0, m_output, {}}; }

private:
    QByteArray m_output;
};

// A fixed time in place of the real clock, so that an input that fails once can be repeated with
// the same result.
const QDateTime kNow(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

void readTextOutput(const QString &text)
{
    // All seven outputs are the same text, so one input can reach any of the parsers behind them.
    const auto profile = HardwareScanner::parse(text, text, text, text, text, text, text);
    expectRoundTrip(profile, "HardwareProfile", [](const QJsonObject &o) { return hardwareProfileFromJson(o); });
    // Here only the last output is present, which covers a profile built while the other six are
    // missing.
    const auto displaysOnly = HardwareScanner::parse(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                     std::nullopt, std::nullopt, text);
    expectRoundTrip(displaysOnly, "HardwareProfile", [](const QJsonObject &o) { return hardwareProfileFromJson(o); });

    for (const AppleFullInstaller &installer : InstallerAndPatcherScanner::parseFullInstallers(text))
        expectRoundTrip(installer, "AppleFullInstaller",
                        [](const QJsonObject &o) { return appleFullInstallerFromJson(JsonReader(o)); });
    for (const AvailableMacOSUpdate &update : MacOSUpdateCheck::parse(text))
        expectRoundTrip(update, "AvailableMacOSUpdate",
                        [](const QJsonObject &o) { return availableMacOSUpdateFromJson(JsonReader(o)); });
    (void)TimeMachineScanner::parseSnapshotDates(text);
}

void readToolAnswers(const QByteArray &bytes)
{
    // Shared ownership lets the three scanners below use one runner.
    const auto runner = std::make_shared<AnsweringRunner>(bytes);
    // The file reader also answers with the input, from its own copy of the bytes, so the
    // preferences file is not read from the machine.
    const TimeMachineScanner timeMachine(
        runner, [bytes] { return FileReadResult(bytes); }, [] { return kNow; });
    // Read before the storage scan, which takes this status as an argument.
    const TimeMachineStatus status = timeMachine.read();
    expectRoundTrip(status, "TimeMachineStatus", [](const QJsonObject &o) { return timeMachineStatusFromJson(o); });

    // The volume list is present but empty, which is not the same as having no value, and it keeps
    // the machine's own drives out of the result.
    const StorageScanner storage(
        runner, [] { return std::optional<QList<MountedVolume>>(QList<MountedVolume>{}); }, [] { return kNow; });
    expectRoundTrip(storage.read(status), "StorageInventory",
                    [](const QJsonObject &o) { return storageInventoryFromJson(o); });

    // These paths are meant not to exist, so that installed applications do not influence the
    // status.
    const InstallerAndPatcherScanner patcher(runner, QStringLiteral("/nonexistent/Applications"),
                                             QStringLiteral("/nonexistent/record.plist"),
                                             QStringLiteral("/nonexistent/Patcher.app"));
    expectRoundTrip(patcher.patcherStatus(), "PatcherStatus",
                    [](const QJsonObject &o) { return patcherStatusFromJson(JsonReader(o)); });
}

} // namespace

// Output of sysctl, system_profiler, softwareupdate, tmutil, diskutil, pkgutil and nvram.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Decoding replaces invalid UTF-8, which would damage binary data; the tool answers therefore
    // get the bytes as they came.
    readTextOutput(QString::fromUtf8(bytes));
    readToolAnswers(bytes);
    return 0;
}
