/*
 * Tests how one drive is picked from a list of USB reports and how far along it is judged to be.
 * The builders make a full drive and derive poorer ones from it, so a case states just the
 * evidence it changes. Each row passes its drives, route and target to evaluate with a fixed model
 * and patcher version, then compares the drive id and three progress flags as one value. An empty
 * result is expected when no drive may be used or none holds anything that counts.
 */
#include "kit/RecoveryUSBProgress.h"

#include "kit/RecoveryUSBReport.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

const QString kModel = QStringLiteral("MacBookPro11,4");
const QString kPatcher = QStringLiteral("2.0.1");

RecoveryKitFolderReport verifiedKit()
{
    RecoveryKitFolderReport kit;
    kit.state = RecoveryKitState::Verified;
    kit.includesPatcher = true;
    // The same version and model are handed to evaluate, so an unmodified kit fits the plan.
    kit.verifiedPatcherVersion = kPatcher;
    kit.modelId = kModel;
    kit.targetName = QStringLiteral("Sonoma");
    return kit;
}

// A Sonoma installer USB with OpenCore and a verified kit for the model above.
RecoveryUSBReport complete(const char *id)
{
    RecoveryUSBReport drive;
    drive.id = QString::fromLatin1(id);
    drive.name = QStringLiteral("USB");
    drive.gptLayout = USBEvidence::Found;
    drive.efiPartition = USBEvidence::Found;
    drive.openCoreFiles = USBEvidence::Found;
    drive.installerFiles = USBEvidence::Found;
    drive.offlineKit = USBEvidence::Found;
    drive.kitChecksums = USBEvidence::Found;
    drive.installerName = QStringLiteral("Sonoma");
    // The list repeats at kit level what offlineKit and kitChecksums say for the drive. Some cases
    // change one side on its own to show which one the result depends on.
    drive.kits = QList<RecoveryKitFolderReport>{verifiedKit()};
    return drive;
}

// The installer alone: OpenCore missing, no kit.
RecoveryUSBReport installerOnly(const char *id)
{
    RecoveryUSBReport drive = complete(id);
    drive.openCoreFiles = USBEvidence::Missing;
    drive.offlineKit = USBEvidence::Missing;
    drive.kitChecksums = USBEvidence::Missing;
    // The installer name and the EFI evidence stay as in complete, so on the route without
    // OpenCore this drive already earns the installer and files flags.
    drive.kits.reset();
    return drive;
}

// A stick without a partition map that holds only the verified kit.
RecoveryUSBReport kitOnly(const char *id)
{
    RecoveryUSBReport drive = complete(id);
    drive.gptLayout = USBEvidence::Missing;
    drive.efiPartition = USBEvidence::Unknown;
    drive.openCoreFiles = USBEvidence::Unknown;
    drive.installerFiles = USBEvidence::Missing;
    // The kit evidence stays Found, which isolates a kit that counts with no installer beside it:
    // the expected flags are false, true, false.
    drive.installerName.reset();
    return drive;
}

// Takes the drive by value, so the edit touches a private copy. A plain function pointer is enough
// because the lambdas passed here capture nothing; a capturing lambda would not convert.
RecoveryUSBReport changed(RecoveryUSBReport drive, void (*change)(RecoveryUSBReport &))
{
    change(drive);
    return drive;
}

// The flags are positional: installer, kit, files. On the OpenCore route the last one also needs a
// matching kit: a full drive whose kit names another model gives true, false, false. Without
// OpenCore it goes with the installer, so installerOnly gives true, false, true.
RecoveryUSBProgress progress(const char *id, bool installer, bool kit, bool files)
{
    return {QString::fromLatin1(id), installer, kit, files};
}

struct ProgressCase
{
    const char *name;
    QList<RecoveryUSBReport> drives;
    bool needsOpenCore;
    // Empty means no macOS was chosen; an installer whose name is unknown then still counts.
    std::optional<QString> targetName;
    std::optional<RecoveryUSBProgress> expected;
};

class EvaluateTest : public ::testing::TestWithParam<ProgressCase>
{
};

TEST_P(EvaluateTest, ChoosesTheDriveFurthestAlong)
{
    const ProgressCase &c = GetParam();
    EXPECT_EQ(RecoveryUSBProgress::evaluate(c.drives, c.needsOpenCore, c.targetName, kModel, kPatcher), c.expected);
}

// Lower case, while the reports say "Sonoma", so the matches in the table rely on target names
// comparing without case. Model ids compare exactly: MACBOOKPRO11,4 costs the drive its kit flag.
const std::optional<QString> kSonoma = QStringLiteral("sonoma");

// An installer alone outranks a kit alone, equal drives keep the earlier one, and protected drives
// are skipped. On the OpenCore route the installer counts only with a confirmed EFI partition:
// with efiPartition Unknown the full drive drops to false, true, false. Losing the installer flag
// does not cost the kit flag, but the kit itself has to fit the target and model and have its
// checksums confirmed.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateTest,
    ::testing::Values(
        ProgressCase{"no_drives", {}, true, kSonoma, std::nullopt},
        ProgressCase{"protected_only",
                     {changed(complete("a"), [](RecoveryUSBReport &d) { d.protectedReason = QStringLiteral("TM"); })},
                     true,
                     kSonoma,
                     std::nullopt},
        ProgressCase{"efi_unknown_keeps_its_kit",
                     {changed(complete("a"), [](RecoveryUSBReport &d) { d.efiPartition = USBEvidence::Unknown; })},
                     true,
                     kSonoma,
                     progress("a", false, true, false)},
        ProgressCase{
            "complete_with_target_in_other_case", {complete("a")}, true, kSonoma, progress("a", true, true, true)},
        ProgressCase{
            "tie_keeps_the_first", {complete("a"), complete("b")}, true, kSonoma, progress("a", true, true, true)},
        ProgressCase{"later_higher_score_wins",
                     {installerOnly("a"), complete("b")},
                     true,
                     kSonoma,
                     progress("b", true, true, true)},
        ProgressCase{"earlier_higher_score_stays",
                     {complete("a"), installerOnly("b")},
                     true,
                     kSonoma,
                     progress("a", true, true, true)},
        ProgressCase{"protected_drive_skipped",
                     {changed(complete("a"), [](RecoveryUSBReport &d) { d.protectedReason = QStringLiteral("TM"); }),
                      installerOnly("b")},
                     true,
                     kSonoma,
                     progress("b", true, false, false)},
        ProgressCase{
            "other_installer_version_keeps_its_kit",
            {changed(complete("a"), [](RecoveryUSBReport &d) { d.installerName = QStringLiteral("Ventura"); })},
            true,
            kSonoma,
            progress("a", false, true, false)},
        ProgressCase{
            "kit_without_installer_or_partition_map", {kitOnly("a")}, true, kSonoma, progress("a", false, true, false)},
        ProgressCase{"installer_outranks_an_earlier_kit",
                     {kitOnly("a"), installerOnly("b")},
                     true,
                     kSonoma,
                     progress("b", true, false, false)},
        ProgressCase{
            "kit_for_another_target",
            {changed(kitOnly("a"), [](RecoveryUSBReport &d) { (*d.kits)[0].targetName = QStringLiteral("Ventura"); })},
            true,
            kSonoma,
            std::nullopt},
        ProgressCase{"without_target_any_installer",
                     {changed(installerOnly("a"), [](RecoveryUSBReport &d) { d.installerName.reset(); })},
                     true,
                     std::nullopt,
                     progress("a", true, false, false)},
        ProgressCase{"kit_for_model_in_other_case",
                     {changed(complete("a"),
                              [](RecoveryUSBReport &d) { (*d.kits)[0].modelId = QStringLiteral("MACBOOKPRO11,4"); })},
                     true,
                     kSonoma,
                     progress("a", true, false, false)},
        ProgressCase{"kit_checksums_unknown",
                     {changed(complete("a"), [](RecoveryUSBReport &d) { d.kitChecksums = USBEvidence::Unknown; })},
                     true,
                     kSonoma,
                     progress("a", true, false, false)},
        ProgressCase{
            "apple_route_installer_and_files", {installerOnly("a")}, false, kSonoma, progress("a", true, false, true)},
        ProgressCase{"apple_route_kit_needs_no_kit_list",
                     {changed(complete("a"), [](RecoveryUSBReport &d) { d.kits.reset(); })},
                     false,
                     kSonoma,
                     progress("a", true, true, true)},
        ProgressCase{"apple_route_kit_without_installer",
                     {changed(kitOnly("a"), [](RecoveryUSBReport &d) { (*d.kits)[0].includesPatcher = false; })},
                     false,
                     kSonoma,
                     progress("a", false, true, false)},
        ProgressCase{
            "apple_route_kit_for_another_mac",
            {changed(kitOnly("a"), [](RecoveryUSBReport &d) { (*d.kits)[0].modelId = QStringLiteral("iMac20,2"); })},
            false,
            kSonoma,
            std::nullopt},
        ProgressCase{"apple_route_kit_failed_its_checksums",
                     {changed(kitOnly("a"),
                              [](RecoveryUSBReport &d) {
                                  (*d.kits)[0].state = RecoveryKitState::FailedVerification;
                                  // Kit state and drive evidence change together, as a failed kit
                                  // goes with Missing checksum evidence. The kit flag is lost, and
                                  // with no installer either there is no progress to return.
                                  d.kitChecksums = USBEvidence::Missing;
                              })},
                     false,
                     kSonoma,
                     std::nullopt},
        ProgressCase{"apple_route_beats_earlier_partial",
                     {changed(complete("a"), [](RecoveryUSBReport &d) { d.efiPartition = USBEvidence::Missing; }),
                      installerOnly("b")},
                     false,
                     kSonoma,
                     progress("b", true, false, true)}),
    CaseName());

} // namespace
