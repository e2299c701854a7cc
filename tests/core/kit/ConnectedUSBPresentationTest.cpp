/*
 * Checks which title and detail ConnectedUSBPresentation::make gives for a connected disk, an
 * optional scan report and a flag saying whether OpenCore is needed. Two builders return a disk
 * and a report that agree with each other; each table row changes copies of them, and the one
 * parameterised test compares the result with the row's two texts. The early rows mostly break the
 * agreement and expect the neutral "not checked" pair. The later ones keep it and vary what the
 * scan found.
 */
#include "kit/ConnectedUSBPresentation.h"

#include "kit/RecoveryUSBReport.h"
#include "system/StorageInventory.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// Both builders use this one value, so the disk and the report agree until a row changes one side.
const USBObservationIdentity kIdentity{QStringLiteral("IOService:/AppleACPIPlatformExpert/XHC1@14/USB3.0 Hub"),
                                       {QStringLiteral("disk4s1"), QStringLiteral("disk4s2")}};

// Returned by value, so a row can alter its disk without affecting the next row. Id, name, size
// and identity must stay equal to those in reportOfTheDisk(), or the rows that expect an installer
// title would fall back to "not checked".
ExternalDisk connectedDisk()
{
    ExternalDisk disk;
    disk.id = QStringLiteral("disk4");
    disk.name = QStringLiteral("SanDisk Ultra");
    disk.sizeBytes = 32'017'047'552;
    disk.observationIdentity = kIdentity;
    return disk;
}

// A scan of that very disk that found a Sonoma installer and OpenCore files.
RecoveryUSBReport reportOfTheDisk()
{
    RecoveryUSBReport report;
    report.id = QStringLiteral("disk4");
    report.name = QStringLiteral("SanDisk Ultra");
    report.sizeBytes = 32'017'047'552;
    report.observationIdentity = kIdentity;
    // No row changes the layout or EFI evidence; the rows on scan results vary only the installer
    // files, the OpenCore files and the installer name.
    report.gptLayout = USBEvidence::Found;
    report.efiPartition = USBEvidence::Found;
    report.installerFiles = USBEvidence::Found;
    report.openCoreFiles = USBEvidence::Found;
    report.installerName = QStringLiteral("Sonoma");
    return report;
}

// One row: how to change the matching pair, and the texts then expected. The changes are plain
// function pointers, so the lambdas in the table cannot capture anything.
struct DriveCase
{
    const char *name;
    void (*changeDisk)(ExternalDisk &);
    // Takes the optional itself rather than the report, so that a row can remove the report
    // altogether, as "no_report" does.
    void (*changeReport)(std::optional<RecoveryUSBReport> &);
    bool needsOpenCore;
    // UTF-16 literals, because the texts contain the non-ASCII "·"; the test converts them with
    // QString::fromUtf16.
    const char16_t *title;
    const char16_t *detail;
};

class ConnectedDriveTest : public ::testing::TestWithParam<DriveCase>
{
};

TEST_P(ConnectedDriveTest, TrustsOnlyAReportOfThisVeryDrive)
{
    const DriveCase &c = GetParam();
    ExternalDisk disk = connectedDisk();
    std::optional<RecoveryUSBReport> report = reportOfTheDisk();
    c.changeDisk(disk);
    c.changeReport(report);
    // Title and detail are compared together as one value, so a right title with a wrong detail
    // still fails.
    const ConnectedUSBPresentation expected{QString::fromUtf16(c.title), QString::fromUtf16(c.detail)};
    EXPECT_EQ(ConnectedUSBPresentation::make(disk, report, c.needsOpenCore), expected);
}

// Stand for "leave this side alone". The test calls both pointers unconditionally, so a row cannot
// pass null instead.
void sameDisk(ExternalDisk &) {}
void sameReport(std::optional<RecoveryUSBReport> &) {}

// The pair expected whenever the report is absent, does not match the disk or carries a protected
// reason. Nothing from the scan, not even the installer's name, may show in it.
const char16_t *const kNotChecked = u"External drive · installer not checked";
const char16_t *const kCheckUSB = u"Check USB to inspect its files.";

// A report counts only if id, name, size and identity all agree. Size must also be known: two
// absent optionals compare equal, yet "neither_has_a_size" still expects "not checked". An
// identity absent on one side is a mismatch, while one absent on both sides is accepted as long as
// the sizes are known and equal.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConnectedDriveTest,
    ::testing::Values(
        DriveCase{"no_report", sameDisk, [](std::optional<RecoveryUSBReport> &r) { r.reset(); }, true, kNotChecked,
                  kCheckUSB},
        DriveCase{"other_id", sameDisk, [](std::optional<RecoveryUSBReport> &r) { r->id = QStringLiteral("disk5"); },
                  true, kNotChecked, kCheckUSB},
        DriveCase{"other_name", sameDisk,
                  [](std::optional<RecoveryUSBReport> &r) { r->name = QStringLiteral("Untitled"); }, true, kNotChecked,
                  kCheckUSB},
        DriveCase{"other_size", sameDisk, [](std::optional<RecoveryUSBReport> &r) { r->sizeBytes = 64; }, true,
                  kNotChecked, kCheckUSB},
        DriveCase{"neither_has_a_size", [](ExternalDisk &d) { d.sizeBytes.reset(); },
                  [](std::optional<RecoveryUSBReport> &r) { r->sizeBytes.reset(); }, true, kNotChecked, kCheckUSB},
        DriveCase{"other_identity", sameDisk,
                  [](std::optional<RecoveryUSBReport> &r) {
                      // Only the partition list shrinks, from two entries to one, and the first
                      // stays the same. The comparison therefore has to cover the whole list, not
                      // just the device path or the first partition.
                      r->observationIdentity->partitions = {QStringLiteral("disk4s1")};
                  },
                  true, kNotChecked, kCheckUSB},
        DriveCase{"disk_identity_unread", [](ExternalDisk &d) { d.observationIdentity.reset(); }, sameReport, true,
                  kNotChecked, kCheckUSB},
        DriveCase{"report_identity_unread", sameDisk,
                  [](std::optional<RecoveryUSBReport> &r) { r->observationIdentity.reset(); }, true, kNotChecked,
                  kCheckUSB},
        // A file system on the whole disk: no partition to identify it by, in either reading.
        DriveCase{"neither_has_an_identity", [](ExternalDisk &d) { d.observationIdentity.reset(); },
                  [](std::optional<RecoveryUSBReport> &r) { r->observationIdentity.reset(); }, true,
                  u"macOS Sonoma installer USB",
                  u"OpenCore files found · configuration not verified · boot not tested"},
        DriveCase{"neither_has_an_identity_nor_a_size",
                  [](ExternalDisk &d) {
                      // Differs from the row above only in the size: there 32,017,047,552 bytes on
                      // both sides was enough to accept the report, here nothing but id and name
                      // is left, and that is not enough.
                      d.observationIdentity.reset();
                      d.sizeBytes.reset();
                  },
                  [](std::optional<RecoveryUSBReport> &r) {
                      // Cleared on this side too, so that the row tests two agreeing but empty
                      // readings and not a mismatch.
                      r->observationIdentity.reset();
                      r->sizeBytes.reset();
                  },
                  true, kNotChecked, kCheckUSB},
        DriveCase{"protected", sameDisk,
                  [](std::optional<RecoveryUSBReport>
                         &r) { r->protectedReason = QStringLiteral("This is a Time Machine disk."); },
                  false, kNotChecked, kCheckUSB},
        DriveCase{"installer_missing", sameDisk,
                  [](std::optional<RecoveryUSBReport> &r) { r->installerFiles = USBEvidence::Missing; }, true,
                  u"External drive · installer unverified", u"No readable macOS installer confirmed."},
        DriveCase{"installer_unknown", sameDisk,
                  [](std::optional<RecoveryUSBReport> &r) { r->installerFiles = USBEvidence::Unknown; }, false,
                  u"External drive · installer unverified", u"No readable macOS installer confirmed."},
        DriveCase{"apple_route_ignores_opencore", sameDisk,
                  [](std::optional<RecoveryUSBReport> &r) { r->openCoreFiles = USBEvidence::Missing; }, false,
                  u"macOS Sonoma installer USB", u"Installer files found · boot not tested"},
        DriveCase{"opencore_found", sameDisk, sameReport, true, u"macOS Sonoma installer USB",
                  u"OpenCore files found · configuration not verified · boot not tested"},
        DriveCase{"opencore_missing", sameDisk,
                  [](std::optional<RecoveryUSBReport> &r) { r->openCoreFiles = USBEvidence::Missing; }, true,
                  u"macOS Sonoma installer USB", u"OpenCore files not found · boot not tested"},
        DriveCase{"opencore_unknown", sameDisk,
                  [](std::optional<RecoveryUSBReport> &r) { r->openCoreFiles = USBEvidence::Unknown; }, true,
                  u"macOS Sonoma installer USB", u"OpenCore not checked · EFI unavailable · boot not tested"},
        DriveCase{"installer_name_absent", sameDisk,
                  [](std::optional<RecoveryUSBReport> &r) { r->installerName.reset(); }, true,
                  u"macOS installer USB · version not checked",
                  u"OpenCore files found · configuration not verified · boot not tested"}),
    CaseName());

} // namespace
