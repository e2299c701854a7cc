#pragma once

#include "foundation/EnumTable.h"
#include "platform/OperatingSystemVersion.h"
#include "system/HardwareProfile.h"
#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class CompatibilityService;
class HardwareScanning;
class InstallerAndPatcherScanner;
class StorageScanner;
class TimeMachineReading;

// The runtime check: the core's real readers run once on this computer, each reading graded
// pass, limited or failed. Only a missing identity, a broken engine, an unreadable startup-volume
// capacity or a wrong SHA-256 fail it. Synchronous; writes no file.
namespace RuntimeCheck {

enum class Result { Pass, Limited, Failed };

// "pass", "limited", "failed".
[[nodiscard]] const EnumTable<Result> &resultTable();

struct Item
{
    QString name;
    Result result = Result::Pass;
    QString detail;

    bool operator==(const Item &) const = default;
};

struct Report
{
    // "major.minor.patch" of the running system.
    QString macOS;
    std::optional<QString> build;
    std::optional<QString> architecture;
    QList<Item> items;

    // No item failed; limited items pass.
    [[nodiscard]] bool passed() const;

    bool operator==(const Report &) const = default;
};

// What the read-only USB inspection found, as far as the report needs it.
struct USBScanSummary
{
    qsizetype drivesInspected = 0;
    // Why the scan could not run or was incomplete.
    std::optional<QString> limitation;

    bool operator==(const USBScanSummary &) const = default;
};

// Builds the compatibility service, or throws its error.
using EngineFactory = std::function<std::unique_ptr<CompatibilityService>()>;
// Inspects the external USB drives read-only, given the Time Machine reading; never throws.
using USBScan = std::function<USBScanSummary(const std::optional<TimeMachineStatus> &timeMachine)>;

// The SHA-256 of the UTF-8 bytes of "Tessary", stored rather than computed.
inline constexpr const char *kExpectedNameDigest = "43f5a40cfd62499ef87ce24f83aaf97d0ba2199731af37c47cad2f8f6fd51ef7";

// Reads each source once, in order, and grades it: always eight items. Never throws.
[[nodiscard]] Report run(const EngineFactory &engine, const HardwareScanning &hardware,
                         const TimeMachineReading &timeMachine, const StorageScanner &storage,
                         const InstallerAndPatcherScanner &installers, const USBScan &usb,
                         const OperatingSystemVersion &operatingSystem);

[[nodiscard]] Item classifyHardware(const HardwareProfile &profile);
[[nodiscard]] Item classifyTimeMachine(const TimeMachineStatus &status);
[[nodiscard]] Item classifyStorage(const StorageInventory &inventory);
[[nodiscard]] Item classifyUSB(const USBScanSummary &scan);
// The digest item for a computed digest of the name.
[[nodiscard]] Item classifyDigest(const QString &digest);

} // namespace RuntimeCheck
} // namespace corbelan
