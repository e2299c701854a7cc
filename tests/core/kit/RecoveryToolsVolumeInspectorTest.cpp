/*
 * Exercises the checks that decide whether a mounted Tools volume may receive a recovery kit. A
 * table test builds a usable volume in a temporary directory, applies one case's change to its
 * files, disk data or Time Machine status, and expects the refusal of the first check that fails.
 * Separate tests cover the free-space limit, its agreement with the figure shown for a copy, and a
 * run with the real process runner where diskutil doesn't exist. The change has to be made before
 * the inspector is built and run.
 */
#include "kit/RecoveryToolsVolumeInspector.h"

#include "CaseName.h"
#include "KitFixtures.h"
#include "ToolsVolumeFixtures.h"
#include "process/ProcessToolRunner.h"
#include "system/TimeMachineStatus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace corbelan {

// Lets GoogleTest print a readable kind and text when a comparison fails. It is found by
// argument-dependent lookup, so it must sit in the namespace of RecoveryToolsEligibility; inside
// the unnamed namespace below it would not be picked up.
inline void PrintTo(const RecoveryToolsEligibility &eligibility, std::ostream *out)
{
    *out << static_cast<int>(eligibility.kind) << " \"" << eligibility.text.toStdString() << "\"";
}

namespace {

using kittest::ToolsVolume;
using Eligibility = RecoveryToolsEligibility;

// The refusals are lettered, and a case's name starts with the letter of the refusal it expects.
// Cases that must pass expect kReady instead.
const Eligibility kA = Eligibility::unavailable(QStringLiteral("Choose an existing mounted Tessary Tools volume."));
const Eligibility kB =
    Eligibility::unavailable(QStringLiteral("This Tools volume is no longer mounted where expected."));
// Kept apart from kB: this one is for a mount folder that is gone, kB for a path where something
// still exists but is not the volume itself, such as a symbolic link.
const Eligibility kI = Eligibility::unavailable(QStringLiteral(
    "The USB was disconnected: its Tools volume is no longer mounted. Connect it and check the USB again."));
const Eligibility kC =
    Eligibility::unavailable(QStringLiteral("This may be a Time Machine drive. Keep it reserved for backups."));
const Eligibility kD =
    Eligibility::unavailable(QStringLiteral("The drive or its partition layout changed. Check the USB again."));
const Eligibility kE =
    Eligibility::unavailable(QStringLiteral("Make the macOS installer USB first, then add the recovery kit."));
const Eligibility kF =
    Eligibility::unavailable(QStringLiteral("Choose a normal Tessary Tools volume, not an EFI or system volume."));
const Eligibility kG =
    Eligibility::unavailable(QStringLiteral("External physical drive identity couldn't be confirmed."));
const Eligibility kH = Eligibility::unavailable(
    QStringLiteral("This USB volume is missing, read-only or no longer matches your selection."));
const Eligibility kReady = Eligibility::ready();

// Everything a case may change before the inspection.
struct Scene
{
    ToolsVolume &volume;
    // Starts empty, and the unchanged case must still be ready, so leaving it empty does not mean
    // a disk without partitions. A case fills it to replace what the disk is said to hold.
    QVariantList &partitions;
    // A reference to the optional itself, so a case can add destinations or reset it to stand for
    // a status that couldn't be had.
    std::optional<TimeMachineStatus> &timeMachine;
};

// One named change and the eligibility it must lead to.
struct InspectionCase
{
    const char *name;
    // May be empty, which means the volume is inspected just as the fixture made it.
    std::function<void(Scene &)> change;
    Eligibility expected;
};

class ToolsVolumeInspectionTest : public ::testing::TestWithParam<InspectionCase>
{
protected:
    // GoogleTest creates a new fixture object for each case, so cases get their own directory and
    // can't see each other's files. QTemporaryDir deletes it when the fixture is destroyed.
    QTemporaryDir m_root;
};

// Compares kind and text through the expected eligibility, so a case fails when a different check
// answers first, even if the volume is refused either way.
TEST_P(ToolsVolumeInspectionTest, GivesTheFirstFailingCheck)
{
    ToolsVolume volume = ToolsVolume::make(m_root.path());
    QVariantList partitions;
    std::optional<TimeMachineStatus> timeMachine = TimeMachineStatus{};
    // Holds references to the three locals above, which is how a change made through the scene
    // reaches the inspection below.
    Scene scene{volume, partitions, timeMachine};
    // Calling an empty std::function would throw std::bad_function_call, so the check is what
    // allows nullptr in the table.
    if (GetParam().change)
        GetParam().change(scene);
    // The inspector is made here, after the change, so that it is built from the altered disk data
    // and partition list.
    EXPECT_EQ(volume.inspector(partitions).inspect(volume.selection, timeMachine), GetParam().expected);
}

// Turns the Tools volume into a macOS installer volume. Without boot.efi the installer counts as
// unfinished and kE is expected; with it the volume is ready. The Info.plist needs to exist but
// can be nearly empty, as the bootable case passes with "<plist/>" alone.
void makeInstaller(ToolsVolume &volume, bool bootable)
{
    // Done first because the paths below are built from selection.mountPath, so the files go
    // wherever the rename leaves the selection.
    volume.rename(QStringLiteral("Install macOS Sonoma"));
    volume.partition.insert(QStringLiteral("Content"), QStringLiteral("Apple_HFS"));
    // An app without its Info.plist is passed over; the next one decides.
    QDir().mkpath(volume.selection.mountPath + QStringLiteral("/Install macOS Draft.app/Contents"));
    kittest::writeBytes(volume.selection.mountPath + QStringLiteral("/Install macOS Sonoma.app/Contents/Info.plist"),
                        "<plist/>");
    if (bootable)
        kittest::writeBytes(volume.selection.mountPath + QStringLiteral("/System/Library/CoreServices/boot.efi"), "b");
}

// Either value may be left unset, which lets a case show that a name or a mount point is enough by
// itself to recognise a backup drive.
TimeMachineDestination destination(std::optional<QString> name, std::optional<QString> mountPoint)
{
    TimeMachineDestination entry;
    entry.name = std::move(name);
    entry.mountPoint = std::move(mountPoint);
    return entry;
}

// Several cases fix how strictly input is read. The mount path is compared as written, so a
// trailing slash or a "/../TESSARY" detour is refused although it leads to the same folder.
// Internal must be a real boolean: the text "No" is refused with kG rather than taken as false.
// Writable works the other way round, since only an explicit false refuses and a missing key
// passes.
INSTANTIATE_TEST_SUITE_P(
    Checks, ToolsVolumeInspectionTest,
    ::testing::Values(
        InspectionCase{"ready_exfat_tools_volume", nullptr, kReady},
        InspectionCase{"A_disk_identifier", [](Scene &s) { s.volume.selection.diskID = QStringLiteral("disk4s2"); },
                       kA},
        InspectionCase{"A_other_label", [](Scene &s) { s.volume.rename(QStringLiteral("Photos")); }, kA},
        InspectionCase{"A_trailing_slash", [](Scene &s) { s.volume.selection.mountPath += QLatin1Char('/'); }, kA},
        InspectionCase{"A_dot_dot", [](Scene &s) { s.volume.selection.mountPath += QStringLiteral("/../TESSARY"); },
                       kA},
        InspectionCase{"A_not_directly_under_root",
                       [](Scene &s) { s.volume.selection.mountPath += QStringLiteral("/TESSARY"); }, kA},
        InspectionCase{"A_the_root_itself",
                       [](Scene &s) { s.volume.selection.mountPath = s.volume.mountRoot + QLatin1Char('/'); }, kA},
        InspectionCase{"B_mount_path_is_a_link",
                       [](Scene &s) {
                           // The link differs from its target only in case, so the temporary
                           // directory must be on a case-sensitive file system. The relative
                           // target "TESSARY" is resolved from the link's own folder, which is the
                           // mount root.
                           const QString link = s.volume.mountRoot + QStringLiteral("/Tessary");
                           // A failed ASSERT returns from this lambda only; the test body then
                           // carries on with the selection still unchanged.
                           ASSERT_EQ(::symlink("TESSARY", QFile::encodeName(link).constData()), 0);
                           s.volume.selection.mountPath = link;
                           // Keeps the label in step with the last part of the path. If they
                           // disagreed, the selection could be refused with kA before the link is
                           // looked at.
                           s.volume.selection.volumeName = QStringLiteral("Tessary");
                       },
                       kB},
        InspectionCase{"I_drive_pulled", [](Scene &s) { QDir(s.volume.selection.mountPath).removeRecursively(); }, kI},
        InspectionCase{"C_time_machine_name",
                       [](Scene &s) {
                           // The mount point is deliberately another one, so the name alone has to
                           // cause the refusal.
                           s.timeMachine->destinations
                               << destination(QStringLiteral("TESSARY"), QStringLiteral("/Volumes/Elsewhere"));
                       },
                       kC},
        InspectionCase{
            "C_time_machine_mount_point",
            [](Scene &s) { s.timeMachine->destinations << destination(std::nullopt, s.volume.selection.mountPath); },
            kC},
        InspectionCase{"C_backup_folder_without_status",
                       [](Scene &s) {
                           // With no status to consult, the backup folder on the volume is the
                           // remaining sign of a Time Machine drive and must be enough to refuse
                           // it.
                           s.timeMachine.reset();
                           QDir().mkpath(s.volume.selection.mountPath + QStringLiteral("/Backups.backupdb"));
                       },
                       kC},
        InspectionCase{
            "D_mbr_disk",
            [](Scene &s) { s.volume.disk.insert(QStringLiteral("Content"), QStringLiteral("FDisk_partition_scheme")); },
            kD},
        InspectionCase{"D_not_an_external_whole_disk",
                       [](Scene &s) { s.volume.list.insert(QStringLiteral("WholeDisks"), QVariantList{}); }, kD},
        InspectionCase{
            "D_partition_of_another_disk",
            [](Scene &s) { s.volume.partition.insert(QStringLiteral("DeviceIdentifier"), QStringLiteral("disk5s2")); },
            kD},
        InspectionCase{"D_volume_not_on_disk",
                       [](Scene &s) {
                           // A filled list whose single entry has another name: the selected
                           // volume can't be found on the disk, so the layout counts as changed.
                           s.partitions = {QVariantMap{{QStringLiteral("VolumeName"), QStringLiteral("x")}}};
                       },
                       kD},
        InspectionCase{"later_partition_with_the_name_is_found",
                       [](Scene &s) {
                           // A changed copy of the real partition, placed ahead of it. Taking the
                           // first entry instead of searching by name would pick disk9s9, which
                           // belongs to another disk.
                           QVariantMap first = s.volume.partition;
                           first.insert(QStringLiteral("VolumeName"), QStringLiteral("OTHER"));
                           first.insert(QStringLiteral("DeviceIdentifier"), QStringLiteral("disk9s9"));
                           s.partitions = {first, s.volume.partition};
                       },
                       kReady},
        InspectionCase{"F_tools_label_on_efi",
                       [](Scene &s) { s.volume.partition.insert(QStringLiteral("Content"), QStringLiteral("EFI")); },
                       kF},
        InspectionCase{
            "ready_tools_label_on_hfs",
            [](Scene &s) { s.volume.partition.insert(QStringLiteral("Content"), QStringLiteral("Apple_HFS")); },
            kReady},
        InspectionCase{"E_installer_not_bootable", [](Scene &s) { makeInstaller(s.volume, false); }, kE},
        InspectionCase{"ready_finished_installer", [](Scene &s) { makeInstaller(s.volume, true); }, kReady},
        InspectionCase{"E_installer_on_exfat",
                       [](Scene &s) {
                           // Must run before the Content change below, because makeInstaller sets
                           // Content to Apple_HFS and would overwrite it. A bootable installer is
                           // then refused purely for its partition type, although that same type
                           // is fine for a Tools volume.
                           makeInstaller(s.volume, true);
                           s.volume.partition.insert(QStringLiteral("Content"), QStringLiteral("Microsoft Basic Data"));
                       },
                       kE},
        InspectionCase{"G_size_missing_total_size_present",
                       [](Scene &s) {
                           // TotalSize must not stand in for Size: a disk without Size stays
                           // unconfirmed.
                           s.volume.diskInfo.remove(QStringLiteral("Size"));
                           s.volume.diskInfo.insert(QStringLiteral("TotalSize"), qint64(31'000'000'000));
                       },
                       kG},
        InspectionCase{"G_internal", [](Scene &s) { s.volume.diskInfo.insert(QStringLiteral("Internal"), true); }, kG},
        InspectionCase{"G_internal_as_text",
                       [](Scene &s) { s.volume.diskInfo.insert(QStringLiteral("Internal"), QStringLiteral("No")); },
                       kG},
        InspectionCase{
            "G_virtual",
            [](Scene &s) { s.volume.diskInfo.insert(QStringLiteral("VirtualOrPhysical"), QStringLiteral("Virtual")); },
            kG},
        InspectionCase{"H_not_writable",
                       [](Scene &s) { s.volume.volumeInfo.insert(QStringLiteral("Writable"), false); }, kH},
        InspectionCase{"ready_without_writable_key",
                       [](Scene &s) { s.volume.volumeInfo.remove(QStringLiteral("Writable")); }, kReady},
        InspectionCase{"H_read_only",
                       [](Scene &s) { s.volume.volumeInfo.insert(QStringLiteral("ReadOnlyVolume"), true); }, kH},
        InspectionCase{
            "H_other_parent",
            [](Scene &s) { s.volume.volumeInfo.insert(QStringLiteral("ParentWholeDisk"), QStringLiteral("disk5")); },
            kH}),
    CaseName());

// The limit is exclusive: 1'000'000'000 free bytes are refused and 1'000'000'001 are accepted. The
// first message can therefore say that 1 GB is needed and 1 GB is available.
TEST(ToolsVolumeSpaceTest, NeedsMoreThanOneGigabyte)
{
    QTemporaryDir root;
    ToolsVolume volume = ToolsVolume::make(root.path(), 1'000'000'000);
    EXPECT_EQ(volume.inspector().inspect(volume.selection, std::nullopt),
              Eligibility::lowSpace(QStringLiteral("Tessary needs at least 1 GB free on “TESSARY” for the recovery "
                                                   "kit; 1 GB is available.")));
    volume.selection.availableBytes = 1'000'000'001;
    EXPECT_EQ(volume.inspector().inspect(volume.selection, std::nullopt), Eligibility::ready());
    // An unknown amount is treated as too little, with its own wording, rather than let through.
    volume.selection.availableBytes.reset();
    const Eligibility unknown = volume.inspector().inspect(volume.selection, std::nullopt);
    EXPECT_EQ(unknown,
              Eligibility::lowSpace(QStringLiteral("Tessary needs at least 1 GB free on “TESSARY” for the "
                                                   "recovery kit, and the free space couldn’t be confirmed.")));
    // A refusal gives its text as the reason, while a ready result has no reason at all, not an
    // empty one.
    EXPECT_EQ(unknown.reason(), unknown.text);
    EXPECT_EQ(Eligibility::ready().reason(), std::nullopt);
}

// The one figure a copy's confirmation shows is the edge of what the copy accepts: for a small kit
// the inspection's floor, for a kit larger than that floor its own need.
TEST(ToolsVolumeSpaceTest, TheCopysFigureIsWhereTheRefusalEnds)
{
    QTemporaryDir root;
    ToolsVolume volume = ToolsVolume::make(root.path(), 0);
    // Well under the floor, so the figure comes from the floor and not the kit. Given the limit
    // tested above, that makes it 1'000'000'001: one byte less is 1'000'000'000 and refused, the
    // figure itself is ready.
    const qint64 smallKit = 536'934'912;
    const qint64 figure = RecoveryToolsVolumeInspector::copyRequiredFreeBytes(smallKit);
    volume.selection.availableBytes = figure - 1;
    EXPECT_EQ(volume.inspector().inspect(volume.selection, std::nullopt).kind, Eligibility::Kind::LowSpace);
    volume.selection.availableBytes = figure;
    EXPECT_EQ(volume.inspector().inspect(volume.selection, std::nullopt), Eligibility::ready());
    // Above the floor the kit's own size is returned unchanged, with nothing added.
    EXPECT_EQ(RecoveryToolsVolumeInspector::copyRequiredFreeBytes(3'000'000'000), 3'000'000'000);
}

// Uses the real process runner instead of the fixture's inspector. The volume itself is in order,
// so the label, mount and backup checks pass and the inspection gets as far as asking diskutil. A
// tool that can't be run must end in the layout refusal, not in ready.
TEST(ToolsVolumeSpaceTest, OnThisSystemDiskutilIsMissingSoTheLayoutCheckRefuses)
{
    // Where diskutil does exist, it would report on the machine's real disks and the outcome would
    // depend on them, so the test is skipped.
    if (QFile::exists(RecoveryToolsVolumeInspector::kDiskutil))
        GTEST_SKIP() << "diskutil exists here";
    QTemporaryDir root;
    const ToolsVolume volume = ToolsVolume::make(root.path());
    const RecoveryToolsVolumeInspector inspector(std::make_shared<ProcessToolRunner>(), volume.mountRoot);
    EXPECT_EQ(inspector.inspect(volume.selection, std::nullopt), kD);
}

} // namespace
} // namespace corbelan
