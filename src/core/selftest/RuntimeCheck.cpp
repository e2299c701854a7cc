/*
 * Takes one reading from each source it is given and turns it into an item with a grade and a
 * one-line detail. run() sets the order: the hardware profile feeds the compatibility engine, and
 * the Time Machine reading feeds the storage and USB readings, so those two sources are read
 * before the ones that depend on them. The classify functions only map a reading to an item and
 * touch no hardware themselves. A failed grade on a single item is enough to fail the report.
 */
#include "RuntimeCheck.h"

#include "compat/advice/VerdictPresentation.h"
#include "compat/engine/CompatibilityService.h"
#include "foundation/IsoDate.h"
#include "foundation/Sha256.h"
#include "media/InstallerAndPatcherScanner.h"
#include "system/HardwareScanner.h"
#include "system/StorageScanner.h"
#include "system/TimeMachineScanner.h"

#include <QStringList>

#include <algorithm>
#include <exception>

namespace corbelan::RuntimeCheck {
namespace {

const QString kHardwareName = QStringLiteral("Hardware and macOS identity");
const QString kEngineName = QStringLiteral("Compatibility engine (JavaScriptCore)");
const QString kTimeMachineName = QStringLiteral("Time Machine status");
const QString kStorageName = QStringLiteral("Storage and external disks");
const QString kInstallersName = QStringLiteral("macOS installers in Applications");
const QString kPatcherName = QStringLiteral("OpenCore Legacy Patcher status");
const QString kUSBName = QStringLiteral("Read-only USB inspection (diskutil)");
const QString kDigestName = QStringLiteral("SHA-256 verification (CryptoKit)");

// Adds "s" for every count except 1, so 0 gives "0 drives" and 1 gives "1 drive". It suits only
// nouns with a regular plural.
QString counted(qsizetype count, const QString &noun)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(noun, count == 1 ? QString() : QStringLiteral("s"));
}

// Takes the real profile through assessment, plan and phone page with empty progress. A standard
// exception on the way, from the factory too, becomes a failed item carrying the error's text, so
// the checks after it still run.
Item engineItem(const EngineFactory &engine, const HardwareProfile &profile)
{
    try {
        const std::unique_ptr<CompatibilityService> service = engine();
        const CompatibilityAssessment assessment = service->assess(profile, std::nullopt);
        const UpgradePlan plan =
            service->plan(assessment, PlannerProgress{},
                          PlannerEnvironment(QString::fromLatin1(PlannerEnvironment::kDetectedMode), profile.osVersion,
                                             std::nullopt, {}));
        const QString html = service->phoneHTML(
            assessment, PlannerProgress{},
            PlannerEnvironment(QString::fromLatin1(PlannerEnvironment::kDetectedMode), std::nullopt, std::nullopt, {}));
        // Both outputs must hold: the page needs its notice and the plan at least one checklist
        // entry. Rewording that notice in the phone page makes this item fail.
        const bool works = html.contains(QLatin1String("not installation approval")) && !plan.checklist.isEmpty();
        // The label goes in last, so a percent sign in it can't be taken for a place marker.
        const QString detail =
            QStringLiteral("%1 models; this Mac: %2").arg(service->models().size()).arg(presentation(assessment).label);
        return {kEngineName, works ? Result::Pass : Result::Failed, detail};
    } catch (const std::exception &error) {
        return {kEngineName, Result::Failed, QString::fromUtf8(error.what())};
    }
}

// Having no installer is a normal state, so an empty list passes with "None found".
Item installersItem(const InstallerAndPatcherScanner &installers)
{
    QStringList entries;
    for (const LocalInstaller &installer : installers.localInstallers())
        entries.append(installer.name + u' ' + installer.version.value_or(QString()));
    return {kInstallersName, Result::Pass,
            entries.isEmpty() ? QStringLiteral("None found") : entries.join(QStringLiteral(", "))};
}

Item patcherItem(const InstallerAndPatcherScanner &installers)
{
    const PatcherStatus status = installers.patcherStatus();
    // The installed version wins over the app's version, which is used only when the first is
    // absent. With neither, the item still passes, as "Not installed".
    const std::optional<QString> version = status.installedVersion ? status.installedVersion : status.appVersion;
    return {kPatcherName, Result::Pass,
            version ? QStringLiteral("Installed (%1)").arg(*version) : QStringLiteral("Not installed")};
}

} // namespace

const EnumTable<Result> &resultTable()
{
    // Built once on first use and kept until the program ends, so callers may hold the reference.
    // The JSON form of an item uses these texts, so changing one changes the stored format.
    static const EnumTable<Result> table{
        {Result::Pass, "pass"}, {Result::Limited, "limited"}, {Result::Failed, "failed"}};
    return table;
}

bool Report::passed() const
{
    // An empty item list also passes, because there is no failed item in it.
    return std::none_of(items.cbegin(), items.cend(), [](const Item &item) { return item.result == Result::Failed; });
}

Item classifyHardware(const HardwareProfile &profile)
{
    // Either value missing fails the item, even when the other was read. Missing graphics names
    // only add a note to a passing detail.
    if (!profile.modelIdentifier || !profile.osVersion)
        return {kHardwareName, Result::Failed, QStringLiteral("The model or macOS version couldn’t be read")};
    QString detail = *profile.modelIdentifier + QStringLiteral(", macOS ") + *profile.osVersion;
    if (profile.graphics.isEmpty())
        detail += QStringLiteral(" (graphics names unavailable)");
    return {kHardwareName, Result::Pass, detail};
}

Item classifyTimeMachine(const TimeMachineStatus &status)
{
    using State = TimeMachineStatus::State;
    // There is no default case, so a compiler that warns about unhandled enumerators will point
    // here when State gains one.
    switch (status.state) {
    case State::NotConfigured:
        return {kTimeMachineName, Result::Pass, QStringLiteral("Not set up")};
    case State::Unavailable:
        return {kTimeMachineName, Result::Limited,
                status.limitation.value_or(QStringLiteral("Not readable on this Mac"))};
    case State::Configured:
    case State::Running:
        break;
    }
    // A known date is shown even when there is a limitation. The limitation then lowers the grade,
    // but its text is not part of the detail.
    if (status.lastBackup) {
        return {kTimeMachineName, status.limitation ? Result::Limited : Result::Pass,
                QStringLiteral("Last backup ") + formatIsoDate(*status.lastBackup)};
    }
    if (status.limitation)
        return {kTimeMachineName, Result::Limited, *status.limitation};
    return {kTimeMachineName, Result::Pass, QStringLiteral("Set up; last backup date unavailable")};
}

Item classifyStorage(const StorageInventory &inventory)
{
    // Capacity is tested first because its absence fails the item even if the disk list was read.
    // A missing list only limits the item, while a list that is present but empty passes as "0
    // external disks".
    if (!inventory.startupAvailableBytes) {
        return {kStorageName, Result::Failed,
                inventory.limitation.value_or(QStringLiteral("Startup volume capacity unavailable"))};
    }
    if (inventory.externalDisks)
        return {kStorageName, Result::Pass, counted(inventory.externalDisks->size(), QStringLiteral("external disk"))};
    return {kStorageName, Result::Limited,
            inventory.limitation.value_or(QStringLiteral("External disk list unavailable"))};
}

Item classifyUSB(const USBScanSummary &scan)
{
    // A limitation outranks the count: with two drives inspected and a limitation set, the item is
    // limited and the detail leaves the drives out.
    if (scan.limitation)
        return {kUSBName, Result::Limited, *scan.limitation};
    if (scan.drivesInspected > 0)
        return {kUSBName, Result::Pass,
                counted(scan.drivesInspected, QStringLiteral("drive")) + QStringLiteral(" inspected")};
    return {kUSBName, Result::Pass, QStringLiteral("Ran; no external USB drive attached")};
}

Item classifyDigest(const QString &digest)
{
    // The comparison is exact and case-sensitive. The stored digest is in lower case, so the same
    // digest in upper-case hex would fail.
    return {kDigestName, digest == QLatin1String(kExpectedNameDigest) ? Result::Pass : Result::Failed,
            QStringLiteral("Used to verify OCLP downloads and recovery kits")};
}

Report run(const EngineFactory &engine, const HardwareScanning &hardware, const TimeMachineReading &timeMachine,
           const StorageScanner &storage, const InstallerAndPatcherScanner &installers, const USBScan &usb,
           const OperatingSystemVersion &operatingSystem)
{
    Report report;
    const HardwareProfile profile = hardware.scan();
    report.items.append(classifyHardware(profile));
    report.items.append(engineItem(engine, profile));
    // This single reading serves three items, so the Time Machine, storage and USB results are
    // based on the same state.
    const TimeMachineStatus backups = timeMachine.read();
    report.items.append(classifyTimeMachine(backups));
    report.items.append(classifyStorage(storage.read(std::optional<TimeMachineStatus>(backups))));
    report.items.append(installersItem(installers));
    report.items.append(patcherItem(installers));
    report.items.append(classifyUSB(usb(backups)));
    // The view covers the seven letters without the closing null byte, which would change the
    // digest. This literal and the stored digest have to change together.
    report.items.append(classifyDigest(sha256Hex(QByteArrayView("Tessary"))));
    report.macOS = operatingSystem.text();
    report.build = profile.osBuild;
    report.architecture = profile.architecture;
    return report;
}

} // namespace corbelan::RuntimeCheck
