/*
 * Checks the verdict RecoveryMediaAdvisor::advise gives for a scanned installer USB: a status, a
 * headline and a detail text. A parameterised test starts from a report that lacks nothing, lets
 * the table row spoil or blank part of it, and compares the whole guidance with the row's expected
 * values. Because the starting drive is complete, a row's result can be put down to what that row
 * changed or to the two inputs it picks, the OpenCore need and the target. The rows share no
 * state, since the report is built afresh for each run.
 */
#include "kit/RecoveryMediaAdvisor.h"

#include "kit/RecoveryUSBReport.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// Serves both as the installer name on the complete drive and as the target passed to advise, so
// the two agree until a row changes the drive's side.
const QString kTarget = QStringLiteral("Sonoma");
const QString kModel = QStringLiteral("MacBookPro11,4");
const QString kPatcher = QStringLiteral("2.0.1");

// An installer USB with everything an unsupported install needs for the target above.
RecoveryUSBReport completeDrive()
{
    RecoveryUSBReport drive;
    drive.id = QStringLiteral("disk4");
    drive.name = QStringLiteral("Install macOS Sonoma");
    drive.sizeBytes = 32'000'000'000;
    drive.gptLayout = USBEvidence::Found;
    drive.efiPartition = USBEvidence::Found;
    drive.openCoreFiles = USBEvidence::Found;
    drive.installerFiles = USBEvidence::Found;
    drive.offlineKit = USBEvidence::Found;
    drive.kitChecksums = USBEvidence::Found;
    drive.installerName = kTarget;
    RecoveryKitFolderReport kit;
    kit.state = RecoveryKitState::Verified;
    kit.includesPatcher = true;
    kit.verifiedPatcherVersion = kPatcher;
    kit.modelId = kModel;
    // Differs from kTarget in case, yet the "complete" row still expects RecoveryFilesFound, so
    // the kit's target is expected to match without regard to case. The kit's modelId is held to a
    // stricter rule: "macbookpro11,4" in place of "MacBookPro11,4" must lead to NeedsRecoveryKit.
    kit.targetName = QStringLiteral("sonoma");
    // The list must keep at least one kit, because some rows edit (*d.kits)[0] without checking
    // that the list is set or filled. The row kit_list_absent resets the optional instead, which
    // is a different state from an empty list.
    drive.kits = QList<RecoveryKitFolderReport>{kit};
    return drive;
}

// One table row: how to alter the complete drive, which inputs to pass, and the guidance that must
// come back. The name also labels the generated test through CaseName, so it has to be unique
// within the table.
struct AdviseCase
{
    const char *name;
    // A plain function pointer, so a row's lambda can't capture anything. It must not be null,
    // because the test calls it unconditionally; the "complete" row passes an empty lambda to
    // change nothing.
    void (*change)(RecoveryUSBReport &);
    bool needsOpenCore;
    // False passes no target at all. The installer's name is then not judged: "Ventura" and an
    // unset name both still give InstallerFilesFound.
    bool withTarget;
    RecoveryMediaStatus status;
    // UTF-16 literals carry typographic characters such as ’ and · unchanged into
    // QString::fromUtf16, and being plain pointers they can be shared between rows.
    const char16_t *headline;
    const char16_t *detail;
};

class AdviseTest : public ::testing::TestWithParam<AdviseCase>
{
};

// Builds the drive first and applies the row's change second, so the change works on filled
// fields. Model and patcher version stay fixed in the call, which means a kit mismatch can come
// only from the drive's side.
TEST_P(AdviseTest, FirstMatchingRowDecides)
{
    const AdviseCase &c = GetParam();
    RecoveryUSBReport drive = completeDrive();
    c.change(drive);
    const std::optional<QString> target = c.withTarget ? std::optional(kTarget) : std::nullopt;
    const RecoveryMediaGuidance expected{c.status, QString::fromUtf16(c.headline), QString::fromUtf16(c.detail)};
    // Compares status, headline and detail in one go, so a reworded text fails the row even when
    // the status is still right.
    EXPECT_EQ(RecoveryMediaAdvisor::advise(drive, c.needsOpenCore, target, kModel, kPatcher), expected);
}

using S = RecoveryMediaStatus;

// Expected when the kit evidence is absent or its checksums could not be judged. Checksums that
// were judged and failed give KitCorrupted with a text of its own.
const char16_t *const kAddKit = u"The installer and OpenCore files are visible. Add and verify an offline recovery kit "
                                u"in case Wi-Fi is unavailable later.";
// Expected when the drive-level kit evidence is all Found but no listed kit fits: the list is
// unset, the model id differs, or the patcher isn't included. The status is the same
// NeedsRecoveryKit as for kAddKit, so the wording is what tells the two apart.
const char16_t *const kAddPackage = u"File checksums alone do not make a complete unsupported offline kit. Download "
                                    u"the reviewed package and add a fresh kit without rebuilding this installer.";
const char16_t *const kAppleFound = u"This looks like an Apple installer volume. A successful startup and install "
                                    u"still need to be tested.";
const char16_t *const kRecoveryFound = u"OpenCore and kit file structures look present. Booting this Mac and offline "
                                       u"post-install patching haven't been tested.";

// Rows run roughly from the earliest check to the last. For example, layout_missing passes no
// OpenCore need and no target, yet still expects InspectAgain, so the layout is judged before the
// plain Apple route can succeed. Missing and Unknown are kept apart where the advice differs: a
// missing installer gives NeedsInstaller, an unknown one InspectInstaller. For the partition
// layout both lead to the same guidance. The protected row shows that the reason stored in the
// report comes back word for word as the detail.
INSTANTIATE_TEST_SUITE_P(
    Rows, AdviseTest,
    ::testing::Values(
        AdviseCase{"protected", [](RecoveryUSBReport &d) { d.protectedReason = QStringLiteral("It holds backups."); },
                   true, true, S::ProtectedDrive, u"Keep this drive unchanged", u"It holds backups."},
        AdviseCase{"layout_unknown", [](RecoveryUSBReport &d) { d.gptLayout = USBEvidence::Unknown; }, true, true,
                   S::InspectAgain, u"Check this USB’s layout",
                   u"A GUID partition layout wasn't confirmed. Don't change this drive until you've identified it."},
        AdviseCase{"layout_missing", [](RecoveryUSBReport &d) { d.gptLayout = USBEvidence::Missing; }, false, false,
                   S::InspectAgain, u"Check this USB’s layout",
                   u"A GUID partition layout wasn't confirmed. Don't change this drive until you've identified it."},
        AdviseCase{"installer_missing", [](RecoveryUSBReport &d) { d.installerFiles = USBEvidence::Missing; }, true,
                   true, S::NeedsInstaller, u"Add the macOS installer",
                   u"Tessary couldn't find a complete-looking macOS installer on this drive."},
        AdviseCase{"installer_unknown", [](RecoveryUSBReport &d) { d.installerFiles = USBEvidence::Unknown; }, true,
                   true, S::InspectInstaller, u"Check the macOS installer",
                   u"The installer files weren't accessible to this scan. Connect or mount the installer volume and "
                   u"scan again."},
        AdviseCase{"installer_name_absent", [](RecoveryUSBReport &d) { d.installerName.reset(); }, true, true,
                   S::InspectInstaller, u"Installer found · version unknown",
                   u"The installer structure is visible, but its macOS version couldn't be established. Confirm it "
                   u"matches macOS Sonoma before using this drive."},
        AdviseCase{"installer_of_another_version",
                   [](RecoveryUSBReport &d) { d.installerName = QStringLiteral("Ventura"); }, true, true,
                   S::InspectInstaller, u"Installer found · wrong macOS version",
                   u"This USB contains a macOS Ventura installer, but you're preparing for macOS Sonoma. Keep the "
                   u"drive unchanged and choose matching media."},
        AdviseCase{"installer_name_in_other_case",
                   [](RecoveryUSBReport &d) { d.installerName = QStringLiteral("SONOMA"); }, true, true,
                   S::RecoveryFilesFound, u"Installer and recovery files found", kRecoveryFound},
        AdviseCase{"without_target_any_installer_name",
                   [](RecoveryUSBReport &d) { d.installerName = QStringLiteral("Ventura"); }, false, false,
                   S::InstallerFilesFound, u"Apple installer files found", kAppleFound},
        AdviseCase{"without_target_no_installer_name", [](RecoveryUSBReport &d) { d.installerName.reset(); }, false,
                   false, S::InstallerFilesFound, u"Apple installer files found", kAppleFound},
        AdviseCase{"apple_route_ignores_efi_and_kits",
                   [](RecoveryUSBReport &d) {
                       // Either change would alter the verdict if OpenCore were needed. With
                       // needsOpenCore false the row still expects InstallerFilesFound, so these
                       // two fields must not be consulted on that route.
                       d.efiPartition = USBEvidence::Missing;
                       d.kitChecksums = USBEvidence::Missing;
                   },
                   false, true, S::InstallerFilesFound, u"Apple installer files found", kAppleFound},
        AdviseCase{"efi_unknown", [](RecoveryUSBReport &d) { d.efiPartition = USBEvidence::Unknown; }, true, true,
                   S::InspectOpenCore, u"Installer found · EFI layout needs review",
                   u"An EFI partition wasn't confirmed. The installer is present, but we can't assume this USB can "
                   u"accept OpenCore without reviewing its layout. Don't reformat until you've checked it."},
        AdviseCase{"opencore_unknown", [](RecoveryUSBReport &d) { d.openCoreFiles = USBEvidence::Unknown; }, true, true,
                   S::InspectOpenCore, u"Installer found · OpenCore not verified",
                   u"An EFI partition exists, but wasn't mounted for this read-only check. OpenCore may already be "
                   u"there. Don't erase or recreate the installer just because its EFI couldn't be inspected."},
        AdviseCase{"opencore_missing", [](RecoveryUSBReport &d) { d.openCoreFiles = USBEvidence::Missing; }, true, true,
                   S::NeedsOpenCore, u"Installer found · OpenCore needs attention",
                   u"The installer is here, but OpenCore files weren't found on an accessible EFI. OCLP can build "
                   u"OpenCore for the selected Mac without recreating this installer."},
        AdviseCase{"kit_checksums_fail", [](RecoveryUSBReport &d) { d.kitChecksums = USBEvidence::Missing; }, true,
                   true, S::KitCorrupted, u"Replace the recovery kit",
                   u"Some offline recovery files no longer match their checksums. Save a fresh kit after the "
                   u"installer is created."},
        AdviseCase{"kit_checksums_unknown", [](RecoveryUSBReport &d) { d.kitChecksums = USBEvidence::Unknown; }, true,
                   true, S::NeedsRecoveryKit, u"Add a recovery kit to this USB", kAddKit},
        AdviseCase{"no_kit", [](RecoveryUSBReport &d) { d.offlineKit = USBEvidence::Missing; }, true, true,
                   S::NeedsRecoveryKit, u"Add a recovery kit to this USB", kAddKit},
        AdviseCase{"complete", [](RecoveryUSBReport &) {}, true, true, S::RecoveryFilesFound,
                   u"Installer and recovery files found", kRecoveryFound},
        AdviseCase{"kit_list_absent", [](RecoveryUSBReport &d) { d.kits.reset(); }, true, true, S::NeedsRecoveryKit,
                   u"Add the required OCLP installer package", kAddPackage},
        AdviseCase{"kit_for_model_in_other_case",
                   [](RecoveryUSBReport &d) { (*d.kits)[0].modelId = QStringLiteral("macbookpro11,4"); }, true, true,
                   S::NeedsRecoveryKit, u"Add the required OCLP installer package", kAddPackage},
        AdviseCase{"kit_without_patcher", [](RecoveryUSBReport &d) { (*d.kits)[0].includesPatcher = false; }, true,
                   true, S::NeedsRecoveryKit, u"Add the required OCLP installer package", kAddPackage}),
    CaseName());

} // namespace
