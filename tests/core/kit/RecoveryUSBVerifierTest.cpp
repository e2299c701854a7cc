/*
 * Checks RecoveryUSBVerifier from a whole scan() down to installer() and openCore(), and the
 * reading of OpenCoreBuildInfo from a configuration file. In most scans a DriveTree plays the
 * mount root and its diskUtility() runner replies from a table that maps argument strings to
 * property lists, so the reported disks and the files on them have to agree. A command without an
 * entry in the table counts as a failed call. Parameterized suites vary one input at a time: the
 * disk list, a drive's identity or an installer's layout. Across them, Missing means that
 * something was looked for and is absent, while Unknown means that it could not be determined.
 */
#include "kit/RecoveryUSBVerifier.h"

#include "CapturedDrives.h"
#include "CaseName.h"
#include "KitIntegrityFixtures.h"
#include "TestPaths.h"
#include "UsbDriveTree.h"
#include "core/TestPrinters.h"
#include "kit/OfflineKitIntegrityVerifier.h"
#include "kit/RecoveryUSBJson.h"
#include "media/PatcherDownloadOffer.h"
#include "process/ProcessToolRunner.h"
#include "system/TimeMachineStatus.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corbelan;
using namespace corbelan::usbtest;

namespace corbelan {
// GoogleTest finds this through the namespace of its argument, so it has to stay in corbelan and
// outside the anonymous namespace. A failed comparison then shows the report as JSON.
inline void PrintTo(const RecoveryUSBReport &report, std::ostream *out)
{
    *out << toCompactJson(toJson(report)).toStdString();
}
} // namespace corbelan

namespace {

// The arguments of the call joined by spaces, the form in which the answer tables are keyed. A
// table without this entry makes the whole scan fail.
const QString kListExternal = QStringLiteral("list -plist external physical");
const QString kKitName = QStringLiteral("Tessary Recovery Kit – MacBookPro11,3 – macOS Sonoma – 2026-12-01");

// An invalid QVariant leaves its key out, while any valid one keeps its type. That lets a test
// store the model as bytes, text or a number and see which of them are accepted.
QByteArray configPlist(const QVariant &model, const QVariant &version)
{
    QVariantMap values;
    if (model.isValid())
        values.insert(QStringLiteral("OCLP-Model"), model);
    if (version.isValid())
        values.insert(QStringLiteral("OCLP-Version"), version);
    return plistOf({{QStringLiteral("NVRAM"),
                     QVariantMap{{QStringLiteral("Add"),
                                  QVariantMap{{QString::fromLatin1(OpenCoreBuildInfo::oclpNVRAMGUID), values}}}}}});
}

// There is no entry for disk9, so its info call fails and the scan test expects it as an
// unidentified drive. The @ROOT@ marks in the captured lists stand for the tree's root.
QHash<QString, QByteArray> standardAnswers()
{
    return {
        {kListExternal, fixture(QStringLiteral("list-external-physical"))},
        {QStringLiteral("info -plist disk4"), fixture(QStringLiteral("info-disk4"))},
        {QStringLiteral("info -plist disk4s2"), fixture(QStringLiteral("info-disk4s2"))},
        {QStringLiteral("list -plist disk5"), fixture(QStringLiteral("list-disk5"))},
        {QStringLiteral("info -plist disk6"), fixture(QStringLiteral("info-disk6"))},
        {QStringLiteral("info -plist disk8"), fixture(QStringLiteral("info-disk8"))},
    };
}

TimeMachineStatus backupTo(const QString &name)
{
    TimeMachineStatus status;
    TimeMachineDestination destination;
    // Only the name is set, so a drive can be matched to this destination by nothing else.
    destination.name = name;
    status.destinations.append(destination);
    return status;
}

class RecoveryUSBScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These folders have to agree with the mount points in the captured disk list, such as
        // @ROOT@/EFI. Renaming one here without the other makes its volume look unmounted.
        tree.file(QStringLiteral("EFI/EFI/BOOT/BOOTx64.efi"), 16);
        tree.file(QStringLiteral("EFI/EFI/OC/OpenCore.efi"), 16);
        // The length of 15 keeps the NUL after the 14 characters of the model, and the version has
        // a blank before it and a newline after it. The scan test expects both values back without
        // them.
        tree.file(QStringLiteral("EFI/EFI/OC/config.plist"), 0,
                  configPlist(QByteArray("MacBookPro11,3\0", 15), QStringLiteral(" 2.1.0\n")));
        tree.installerVolume(QStringLiteral("Install macOS Sonoma"), QStringLiteral("Sonoma"));
        kittest::makeKitFolder(tree.root + QStringLiteral("/Tessary Tools/") + kKitName, 2048);
        tree.folder(QStringLiteral("Backup Disk"));
    }

    [[nodiscard]] RecoveryUSBScan scan(const QHash<QString, QByteArray> &answers,
                                       const std::optional<TimeMachineStatus> &timeMachine = std::nullopt) const
    {
        // Kits are verified for real here, against the files that makeKitFolder() wrote, so a
        // Verified state means the checksums were computed and matched.
        const auto verifyKit = [](const QString &folder) -> std::optional<OfflineKitIntegrity> {
            return OfflineKitIntegrityVerifier::verify(folder);
        };
        // The second argument of scan() is the offer. Leaving it out means a patcher package can
        // be found but its integrity stays Unknown.
        return RecoveryUSBVerifier(tree.diskUtility(answers), tree.root, {}, {}, {}, {}, verifyKit)
            .scan(timeMachine, std::nullopt);
    }

    DriveTree tree;
};

TEST_F(RecoveryUSBScanTest, ReportsEachWholeDiskInListOrder)
{
    const RecoveryUSBScan result = scan(standardAnswers(), backupTo(QStringLiteral("Backup Disk")));
    ASSERT_EQ(result.limitation, std::nullopt);
    ASSERT_EQ(result.drives.size(), 4); // the slice and the six-digit identifier are skipped

    RecoveryUSBReport guid;
    guid.id = QStringLiteral("disk4");
    guid.name = QStringLiteral("SanDisk Ultra");
    guid.sizeBytes = 32'017'047'552;
    guid.connection = QStringLiteral("USB");
    guid.gptLayout = USBEvidence::Found;
    guid.partitionMap = USBEvidence::Found;
    guid.efiPartition = USBEvidence::Found;
    guid.openCoreFiles = USBEvidence::Found;
    guid.installerFiles = USBEvidence::Found;
    guid.installerName = QStringLiteral("Sonoma");
    // Has three states: true when mounted under the root, false when the partition exists but is
    // not mounted there, and no value when the drive has no EFI partition, as on the backup drive
    // below.
    guid.efiMounted = true;
    guid.observationIdentity = USBObservationIdentity{QStringLiteral("IODeviceTree:/PCI0@0/XHC1@14"),
                                                      {QStringLiteral("6C1E3F0A-7B2D-4E8F-9A10-2B3C4D5E6F70"),
                                                       QStringLiteral("8B0F6A3C-2D47-4E19-A1B5-3C9E7F2D4A10"),
                                                       QStringLiteral("D3A1C0E2-5B1F-4C55-9E0A-6F2B7C8D9E01")}};
    // The trimmed values, without the NUL and the white space that SetUp() put around them.
    guid.openCoreBuild = OpenCoreBuildInfo{QStringLiteral("MacBookPro11,3"), QStringLiteral("2.1.0")};
    // The verified kit on its APFS tools volume carries the patcher package and the app.
    guid.offlineKit = USBEvidence::Found;
    guid.kitChecksums = USBEvidence::Found;
    guid.patcherPackage = USBEvidence::Found;
    guid.patcherIntegrity = USBEvidence::Unknown; // no offer to verify it against
    guid.tessaryApp = USBEvidence::Found;
    RecoveryKitFolderReport kit =
        RecoveryKitFolderReport::make(kKitName, tree.root + QStringLiteral("/Tessary Tools/") + kKitName,
                                      RecoveryKitState::Verified, true, true, true, {}, 4);
    guid.kits = QList<RecoveryKitFolderReport>{kit};
    const RecoveryUSBReport &first = result.drives.at(0);
    // The first drive is compared as a whole, so a field that the scan starts to fill in must also
    // be set in guid above. The other drives are checked field by field.
    EXPECT_EQ(first, guid);

    const RecoveryUSBReport &fdisk = result.drives.at(1);
    EXPECT_EQ(fdisk.name, QStringLiteral("Card Reader"));
    EXPECT_EQ(fdisk.sizeBytes, 15'931'539'456);
    EXPECT_EQ(fdisk.protectedReason, QStringLiteral("Drive identity not verified · do not modify"));
    // Missing here beside a Found partition map means that the drive is partitioned, but not with
    // a GUID map.
    EXPECT_EQ(fdisk.gptLayout, USBEvidence::Missing);
    EXPECT_EQ(fdisk.partitionMap, USBEvidence::Found);
    EXPECT_EQ(fdisk.efiPartition, USBEvidence::Found);
    EXPECT_EQ(fdisk.efiMounted, false); // mounted outside the mount root, and never mounted by the scan
    // The partition exists but cannot be looked into, so nothing can be said about its files.
    EXPECT_EQ(fdisk.openCoreFiles, USBEvidence::Unknown);
    EXPECT_EQ(fdisk.openCoreBuild, std::nullopt);
    // Its installer volume's mount point climbs out of the root with "..".
    EXPECT_EQ(fdisk.installerFiles, USBEvidence::Unknown);

    const RecoveryUSBReport &backup = result.drives.at(2);
    EXPECT_EQ(backup.name, QString());
    EXPECT_EQ(backup.protectedReason, QStringLiteral("Time Machine destination · protect this disk"));
    EXPECT_EQ(backup.gptLayout, USBEvidence::Found);
    EXPECT_EQ(backup.efiPartition, USBEvidence::Missing);
    EXPECT_EQ(backup.efiMounted, std::nullopt);
    // The layout is known and has no EFI partition, so there is no place for the files and Missing
    // is certain. On disk9 the layout itself is Unknown, and so are the files.
    EXPECT_EQ(backup.openCoreFiles, USBEvidence::Missing);
    EXPECT_EQ(backup.installerFiles, USBEvidence::Missing);

    const RecoveryUSBReport &unlisted = result.drives.at(3);
    EXPECT_EQ(unlisted.id, QStringLiteral("disk9"));
    // A placeholder name for a drive without an info answer. The drive is still reported, with a
    // protection reason, rather than dropped from the list.
    EXPECT_EQ(unlisted.name, QStringLiteral("Unidentified drive"));
    EXPECT_EQ(unlisted.sizeBytes, std::nullopt);
    EXPECT_EQ(unlisted.connection, std::nullopt);
    EXPECT_EQ(unlisted.protectedReason, QStringLiteral("Drive identity not verified · do not modify"));
    EXPECT_EQ(unlisted.gptLayout, USBEvidence::Unknown);
    EXPECT_EQ(unlisted.partitionMap, USBEvidence::Unknown);
    EXPECT_EQ(unlisted.efiPartition, USBEvidence::Unknown);
    EXPECT_EQ(unlisted.openCoreFiles, USBEvidence::Unknown);
    // Missing rather than Unknown, the same answer that installer() gives for an empty list of
    // volumes in the no_volumes case below.
    EXPECT_EQ(unlisted.installerFiles, USBEvidence::Missing);
    EXPECT_EQ(unlisted.observationIdentity, std::nullopt);
}

TEST(RecoveryUSBScanOnThisSystemTest, WithoutTheDiskUtilityNothingIsInspected)
{
    // Where the tool exists the real runner would inspect the drives attached to the machine, so
    // the test only makes sense on systems without it.
    if (QFileInfo::exists(QString::fromLatin1(RecoveryUSBVerifier::kDiskUtility)))
        GTEST_SKIP() << "this system has the disk utility";
    const RecoveryUSBScan result =
        RecoveryUSBVerifier(std::make_shared<ProcessToolRunner>()).scan(std::nullopt, std::nullopt);
    EXPECT_EQ(result, (RecoveryUSBScan{{}, QStringLiteral("External drives couldn’t be inspected.")}));
}

TEST_F(RecoveryUSBScanTest, AnUnmountedEfiIsNotLookedInto)
{
    QHash<QString, QByteArray> answers = standardAnswers();
    QByteArray list = answers.value(kListExternal);
    // The replacement does nothing if the text is not found, so it relies on the exact wording of
    // the captured list. The OpenCore files still lie in the tree's EFI folder; finding them would
    // mean that the scan ignored the reported mount point.
    list.replace("<string>@ROOT@/EFI</string>", "<string>/Volumes-other/EFI</string>");
    answers.insert(kListExternal, list);
    const RecoveryUSBReport first = scan(answers).drives.at(0);
    EXPECT_EQ(first.efiPartition, USBEvidence::Found);
    EXPECT_EQ(first.efiMounted, false);
    EXPECT_EQ(first.openCoreFiles, USBEvidence::Unknown);
    EXPECT_EQ(first.openCoreBuild, std::nullopt);
}

TEST_F(RecoveryUSBScanTest, AnInstallerAppLinkedOffTheDriveDoesNotCount)
{
    DriveTree other;
    other.installerVolume(QStringLiteral("Install macOS Tahoe"), QStringLiteral("Tahoe"));
    // The boot files make the volume bootable, so a Missing result can come only from the app that
    // leads into the other tree.
    tree.folder(QStringLiteral("Linked/.IABootFiles"));
    tree.link(QStringLiteral("Linked/Install macOS Tahoe.app"),
              other.root + QStringLiteral("/Install macOS Tahoe/Install macOS Tahoe.app"));
    QHash<QString, QByteArray> answers = standardAnswers();
    QByteArray list = answers.value(kListExternal);
    // Changes the mount point and leaves the volume's name in the list as it was.
    list.replace("@ROOT@/Install macOS Sonoma", "@ROOT@/Linked");
    answers.insert(kListExternal, list);
    EXPECT_EQ(scan(answers).drives.at(0).installerFiles, USBEvidence::Missing);

    // A link that stays on the drive is followed.
    tree.installerApp(QStringLiteral("Linked/Store"), QStringLiteral("Tahoe"), 1'000'000'000);
    // Removes the link itself and not the app it points to; the new link needs the same path. Its
    // target is relative and resolves from the Linked folder.
    QFile::remove(tree.root + QStringLiteral("/Linked/Install macOS Tahoe.app"));
    tree.link(QStringLiteral("Linked/Install macOS Tahoe.app"), QStringLiteral("Store/Install macOS Tahoe.app"));
    const RecoveryUSBReport first = scan(answers).drives.at(0);
    EXPECT_EQ(first.installerFiles, USBEvidence::Found);
    EXPECT_EQ(first.installerName, QStringLiteral("Tahoe"));
}

// A kit folder on the one volume of each captured drive is found and checked, whether the file
// system sits in a partition or straight on the whole disk; only the partition map differs.
class RecoveryUSBCapturedDriveTest : public ::testing::TestWithParam<CapturedDrive>
{
};

TEST_P(RecoveryUSBCapturedDriveTest, LooksIntoItsMountedVolume)
{
    const CapturedDrive drive = GetParam();
    DriveTree tree;
    // The captured answers are made for this tree's root, so their mount point has to be the
    // TESSARY folder created here.
    kittest::makeKitFolder(tree.root + QStringLiteral("/TESSARY/") + kKitName, 2048);
    const auto verifyKit = [](const QString &folder) -> std::optional<OfflineKitIntegrity> {
        return OfflineKitIntegrityVerifier::verify(folder);
    };
    const RecoveryUSBScan result =
        RecoveryUSBVerifier(tree.diskUtility(capturedAnswers(drive, tree.root)), tree.root, {}, {}, {}, {}, verifyKit)
            .scan(std::nullopt, std::nullopt);
    ASSERT_EQ(result.drives.size(), 1);
    const RecoveryUSBReport &report = result.drives.front();
    EXPECT_EQ(report.id, drive.diskID);
    // Each captured drive has to pass the identity check that the identity cases below take apart.
    EXPECT_EQ(report.protectedReason, std::nullopt);
    EXPECT_EQ(report.gptLayout, drive.guid ? USBEvidence::Found : USBEvidence::Missing);
    // Only the stick's file system sits straight on the whole disk, without a partition map.
    EXPECT_EQ(report.partitionMap, drive.diskID == drive.volumeID ? USBEvidence::Missing : USBEvidence::Found);
    EXPECT_EQ(report.offlineKit, USBEvidence::Found);
    EXPECT_EQ(report.kitChecksums, USBEvidence::Found);
    EXPECT_EQ(report.patcherPackage, USBEvidence::Found);
    EXPECT_EQ(report.installerFiles, USBEvidence::Missing);
    ASSERT_TRUE(report.kits);
    ASSERT_EQ(report.kits->size(), 1);
    EXPECT_EQ(report.kits->front().state, RecoveryKitState::Verified);
    EXPECT_EQ(report.kits->front().path, tree.root + QStringLiteral("/TESSARY/") + kKitName);
}

INSTANTIATE_TEST_SUITE_P(Drives, RecoveryUSBCapturedDriveTest, ::testing::ValuesIn(capturedDrives()), CaseName());

// Numbering starts at 10, so one disk gives disk10, the identifier that the identity test answers
// for, and 33 disks give disk10 to disk42. The entries carry nothing but the identifier. A count
// of 0 leaves both lists present but empty, which is a valid answer and not a failure.
QByteArray wholeDiskList(int count)
{
    QVariantList disks;
    QVariantList entries;
    for (int index = 0; index < count; ++index) {
        const QString identifier = QStringLiteral("disk%1").arg(index + 10);
        disks.append(identifier);
        entries.append(QVariantMap{{QStringLiteral("DeviceIdentifier"), identifier}});
    }
    return plistOf({{QStringLiteral("WholeDisks"), disks}, {QStringLiteral("AllDisksAndPartitions"), entries}});
}

// One answer to the external disk list. Either the scan fails as a whole with its limitation text,
// or it reports exactly the given number of drives.
struct ListCase
{
    const char *name;
    std::optional<QByteArray> list; // absent: the disk utility fails
    std::optional<int> drives;      // absent: the scan fails as a whole
};

class RecoveryUSBListTest : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(RecoveryUSBListTest, FailsWholeOrReportsEveryDisk)
{
    DriveTree tree;
    QHash<QString, QByteArray> answers;
    // Without an entry the call itself fails, which is how the tool_failed case is produced.
    if (GetParam().list)
        answers.insert(kListExternal, *GetParam().list);
    const RecoveryUSBScan result =
        RecoveryUSBVerifier(tree.diskUtility(answers), tree.root).scan(std::nullopt, std::nullopt);
    // A failed scan must not hand out a partial list. Returning here also keeps the absent drive
    // count from being dereferenced below.
    if (!GetParam().drives) {
        EXPECT_EQ(result.limitation, QStringLiteral("External drives couldn’t be inspected."));
        EXPECT_TRUE(result.drives.isEmpty());
        return;
    }
    EXPECT_EQ(result.limitation, std::nullopt);
    EXPECT_EQ(result.drives.size(), *GetParam().drives);
}

// 32 disks are the most that are accepted; with 33 the scan fails instead of reporting the first
// 32. An identifier that is not text, or a missing AllDisksAndPartitions key, also rejects the
// whole list, while two empty lists simply mean no drives.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryUSBListTest,
    ::testing::Values(ListCase{"tool_failed", std::nullopt, std::nullopt},
                      ListCase{"not_a_property_list", QByteArray("diskutil: not found"), std::nullopt},
                      ListCase{"thirty_three_disks", wholeDiskList(33), std::nullopt},
                      ListCase{"thirty_two_disks", wholeDiskList(32), 32}, ListCase{"no_disks", wholeDiskList(0), 0},
                      ListCase{"whole_disks_not_text",
                               plistOf({{QStringLiteral("WholeDisks"), QVariantList{4}},
                                        {QStringLiteral("AllDisksAndPartitions"), QVariantList{}}}),
                               std::nullopt},
                      ListCase{"entries_missing", plistOf({{QStringLiteral("WholeDisks"), QVariantList{}}}),
                               std::nullopt}),
    CaseName());

// One info answer for the single disk and the protection reason it should lead to; no reason means
// that the identity was confirmed.
struct IdentityCase
{
    const char *name;
    std::optional<QVariantMap> info; // absent: `diskutil info` fails
    std::optional<QString> protectedReason;
};

class RecoveryUSBIdentityTest : public ::testing::TestWithParam<IdentityCase>
{
};

TEST_P(RecoveryUSBIdentityTest, ProtectsADriveWhoseIdentityIsNotConfirmed)
{
    DriveTree tree;
    QHash<QString, QByteArray> answers{{kListExternal, wholeDiskList(1)}};
    if (GetParam().info)
        answers.insert(QStringLiteral("info -plist disk10"), plistOf(*GetParam().info));
    const RecoveryUSBScan result =
        RecoveryUSBVerifier(tree.diskUtility(answers), tree.root).scan(std::nullopt, std::nullopt);
    ASSERT_EQ(result.drives.size(), 1);
    EXPECT_EQ(result.drives.first().protectedReason, GetParam().protectedReason);
}

// Starts from an answer that passes the check and lets the caller alter it, so a case differs from
// the confirmed one in the property it is named after.
QVariantMap physicalInfo(const std::function<void(QVariantMap &)> &change = {})
{
    QVariantMap info{{QStringLiteral("VirtualOrPhysical"), QStringLiteral("Physical")},
                     {QStringLiteral("Internal"), false},
                     {QStringLiteral("Size"), qint64(64'000'000'000)}};
    // The default argument is an empty function, and calling that would throw
    // std::bad_function_call.
    if (change)
        change(info);
    return info;
}

const std::optional<QString> kNotVerified = QStringLiteral("Drive identity not verified · do not modify");

// A drive is left unprotected only if it is reported as physical, Internal is a real boolean false
// and its size is above zero. Whatever is absent or of another type counts against it, so a failed
// or incomplete answer leads to protection.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryUSBIdentityTest,
    ::testing::Values(
        IdentityCase{"confirmed", physicalInfo(), std::nullopt},
        IdentityCase{"total_size_only", physicalInfo([](QVariantMap &i) {
                         // Without Size the scan falls back to TotalSize. The size_missing case
                         // below has neither and is protected.
                         i.remove(QStringLiteral("Size"));
                         i.insert(QStringLiteral("TotalSize"), qint64(8'000'000'000));
                     }),
                     std::nullopt},
        IdentityCase{"internal_missing", physicalInfo([](QVariantMap &i) { i.remove(QStringLiteral("Internal")); }),
                     kNotVerified},
        IdentityCase{"internal_as_text", physicalInfo([](QVariantMap &i) {
                         // Converting this text with QVariant would also give false, so the case
                         // passes only if the type of the value is checked.
                         i.insert(QStringLiteral("Internal"), QStringLiteral("false"));
                     }),
                     kNotVerified},
        IdentityCase{"internal", physicalInfo([](QVariantMap &i) { i.insert(QStringLiteral("Internal"), true); }),
                     kNotVerified},
        IdentityCase{"virtual", physicalInfo([](QVariantMap &i) {
                         i.insert(QStringLiteral("VirtualOrPhysical"), QStringLiteral("Virtual"));
                     }),
                     kNotVerified},
        IdentityCase{"size_zero", physicalInfo([](QVariantMap &i) { i.insert(QStringLiteral("Size"), 0); }),
                     kNotVerified},
        IdentityCase{"size_missing", physicalInfo([](QVariantMap &i) { i.remove(QStringLiteral("Size")); }),
                     kNotVerified},
        IdentityCase{"info_failed", std::nullopt, kNotVerified}),
    CaseName());

// One volume dictionary of the disk utility.
QVariantMap volume(const QString &name, const std::optional<QString> &mountPoint)
{
    QVariantMap dictionary{{QStringLiteral("VolumeName"), name}};
    // Leaves the key out for a volume that is not mounted.
    if (mountPoint)
        dictionary.insert(QStringLiteral("MountPoint"), *mountPoint);
    return dictionary;
}

// A folder layout, the volumes to search in order, and the installer evidence expected from them.
struct InstallerCase
{
    const char *name;
    std::function<void(const DriveTree &)> build;
    // Volume names; those that `build` created are mounted, the others not.
    QStringList volumes;
    InstallerEvidence expected;
};

class RecoveryUSBInstallerTest : public ::testing::TestWithParam<InstallerCase>
{
};

TEST_P(RecoveryUSBInstallerTest, FindsOneCompleteBootableInstaller)
{
    DriveTree tree;
    GetParam().build(tree);
    QList<QVariantMap> volumes;
    // Every dictionary gets a mount point, including those of volumes that count as unmounted.
    // What makes these unmounted is that build created no folder at that path.
    for (const QString &name : GetParam().volumes)
        volumes.append(volume(name, tree.root + QLatin1Char('/') + name));
    // The runner has no answers, which is enough because installer() works from the dictionaries
    // it is given and from the files in the tree.
    const RecoveryUSBVerifier verifier(std::make_shared<FixtureToolRunner>(), tree.root);
    EXPECT_EQ(verifier.installer(volumes), GetParam().expected);
}

const QString kSonoma = QStringLiteral("Install macOS Sonoma");

// A volume counts if it has boot files and an installer app whose image has at least 1,000,000,000
// bytes. A mounted volume is searched whatever its name, as "Second" shows. The name matters for
// an unmounted one: "Install macOS Sonoma" may hide an installer and gives Unknown, while "Data"
// gives Missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryUSBInstallerTest,
    ::testing::Values(
        InstallerCase{"no_volumes", [](const DriveTree &) {}, {}, {USBEvidence::Missing, std::nullopt}},
        InstallerCase{"complete",
                      [](const DriveTree &drive) { drive.installerVolume(kSonoma, "Sonoma"); },
                      {kSonoma},
                      {USBEvidence::Found, QStringLiteral("Sonoma")}},
        InstallerCase{"image_one_byte_short",
                      [](const DriveTree &drive) {
                          // Creating a file inside brings .IABootFiles into being, so the volume
                          // is bootable and only the image of 999,999,999 bytes, one below the
                          // limit, can make it fail.
                          drive.file(kSonoma + "/.IABootFiles/x");
                          drive.installerApp(kSonoma, "Sonoma", 999'999'999);
                      },
                      {kSonoma},
                      {USBEvidence::Missing, std::nullopt}},
        InstallerCase{"install_esd_image",
                      [](const DriveTree &drive) {
                          // The other accepted layout: boot.efi in place of .IABootFiles, and
                          // InstallESD.dmg as the image.
                          drive.file(kSonoma + "/System/Library/CoreServices/boot.efi");
                          drive.file(kSonoma + "/Install macOS Sonoma.app/Contents/Info.plist");
                          drive.file(kSonoma + "/Install macOS Sonoma.app/Contents/SharedSupport/InstallESD.dmg",
                                     1'000'000'000);
                      },
                      {kSonoma},
                      {USBEvidence::Found, QStringLiteral("Sonoma")}},
        InstallerCase{"two_complete_apps",
                      [](const DriveTree &drive) {
                          drive.installerVolume(kSonoma, "Sonoma");
                          // With two complete apps there is still an installer, but no single name
                          // for it, so the name stays empty instead of being picked from one of
                          // them.
                          drive.installerApp(kSonoma, "Ventura", 2'000'000'000);
                      },
                      {kSonoma},
                      {USBEvidence::Found, std::nullopt}},
        InstallerCase{"not_bootable_then_next_volume",
                      [](const DriveTree &drive) {
                          // A complete app without boot files. The search must not stop at this
                          // volume but go on to the next one.
                          drive.installerApp(kSonoma, "Sonoma", 1'000'000'000);
                          drive.installerVolume("Second", "Sequoia");
                      },
                      {kSonoma, "Second"},
                      {USBEvidence::Found, QStringLiteral("Sequoia")}},
        InstallerCase{
            "unmounted_installer_volume", [](const DriveTree &) {}, {kSonoma}, {USBEvidence::Unknown, std::nullopt}},
        InstallerCase{
            "unmounted_other_volume", [](const DriveTree &) {}, {"Data"}, {USBEvidence::Missing, std::nullopt}}),
    CaseName());

TEST(OpenCoreBuildInfoTest, ReadsTheTwoPatcherValues)
{
    // Sends both values through a property list, so parse() sees them as it would in a file.
    const auto parse = [](const QVariant &model, const QVariant &version) {
        return OpenCoreBuildInfo::parse(configPlist(model, version));
    };
    EXPECT_EQ(parse(QByteArray("iMac14,2"), QStringLiteral("2.0.2")),
              (OpenCoreBuildInfo{QStringLiteral("iMac14,2"), QStringLiteral("2.0.2")}));
    // 64 characters are the longest value accepted. With 65 the version is dropped, and as there
    // is no model either, no build info is left to return.
    EXPECT_EQ(parse(QVariant(), QString(64, QLatin1Char('v'))),
              (OpenCoreBuildInfo{std::nullopt, QString(64, QLatin1Char('v'))}));
    EXPECT_EQ(parse(QVariant(), QString(65, QLatin1Char('v'))), std::nullopt);
    // These bytes are not valid UTF-8 and the version is blank once trimmed, so neither value
    // remains.
    EXPECT_EQ(parse(QByteArray("\xff\xfe"), QStringLiteral(" \n")), std::nullopt);
    // A number is not taken as a model, but that does not spoil the version beside it.
    EXPECT_EQ(parse(4, QStringLiteral("2.0")), (OpenCoreBuildInfo{std::nullopt, QStringLiteral("2.0")}));
    // An NVRAM entry that is text instead of a dictionary ends the lookup without a result.
    EXPECT_EQ(OpenCoreBuildInfo::parse(plistOf({{QStringLiteral("NVRAM"), QStringLiteral("x")}})), std::nullopt);
    EXPECT_EQ(OpenCoreBuildInfo::parse("not a plist"), std::nullopt);
}

TEST(OpenCoreBuildInfoTest, ReadsOnlyAConfigurationOfBoundedSize)
{
    DriveTree tree;
    const QByteArray config = configPlist(QStringLiteral("iMac14,2"), QVariant());
    tree.file(QStringLiteral("EFI/EFI/OC/config.plist"), 0, config);
    // Here the model is stored as text rather than bytes and is read just the same. One value is
    // enough for a result.
    EXPECT_EQ(OpenCoreBuildInfo::read(tree.root + QStringLiteral("/EFI")),
              (OpenCoreBuildInfo{QStringLiteral("iMac14,2"), std::nullopt}));
    QByteArray padded = config;
    // Blanks after the end of the property list leave its content valid, so only the size decides.
    // The file is first one byte over the limit and rejected; after chop(1) it is exactly at the
    // limit and read.
    padded.append(QByteArray(OpenCoreBuildInfo::kMaximumConfigurationBytes + 1 - config.size(), ' '));
    tree.file(QStringLiteral("EFI/EFI/OC/config.plist"), 0, padded);
    EXPECT_EQ(OpenCoreBuildInfo::read(tree.root + QStringLiteral("/EFI")), std::nullopt);
    padded.chop(1);
    tree.file(QStringLiteral("EFI/EFI/OC/config.plist"), 0, padded);
    EXPECT_NE(OpenCoreBuildInfo::read(tree.root + QStringLiteral("/EFI")), std::nullopt);
    EXPECT_EQ(OpenCoreBuildInfo::read(tree.root + QStringLiteral("/Missing")), std::nullopt);
}

// A configuration edited by hand on another system: a blank line before the declaration and
// carriage returns ending every line, as libplist read it.
TEST(OpenCoreBuildInfoTest, ReadsAConfigurationEditedByHand)
{
    QFile fixture(TestPaths::fixturesDir() + QStringLiteral("/plist/opencore-config-hand-edited.plist"));
    // Stops here if the file cannot be opened; otherwise an empty configuration would be written
    // and the failure would point at the parser.
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    DriveTree tree;
    // Copied to the place where read() looks, since it takes the volume's folder and not the path
    // of the file.
    tree.file(QStringLiteral("EFI/EFI/OC/config.plist"), 0, fixture.readAll());
    EXPECT_EQ(OpenCoreBuildInfo::read(tree.root + QStringLiteral("/EFI")),
              (OpenCoreBuildInfo{QStringLiteral("MacBookPro11,4"), QStringLiteral("2.4.1")}));
}

TEST(RecoveryUSBOpenCoreTest, NeedsAMountedReadableEfiWithAllThreeFiles)
{
    DriveTree tree;
    // Made before any file exists. The same verifier is asked again after each addition, so
    // openCore() has to look at the tree afresh on every call.
    const RecoveryUSBVerifier verifier(std::make_shared<FixtureToolRunner>(), tree.root);
    const QVariantMap efi = volume(QStringLiteral("EFI"), tree.root + QStringLiteral("/EFI"));
    const QString folder = tree.root + QStringLiteral("/EFI");
    // Without an EFI partition the third argument decides: Found makes the absence certain, so the
    // files are Missing, while Missing leaves the answer Unknown.
    EXPECT_EQ(verifier.openCore(std::nullopt, std::nullopt, USBEvidence::Found), USBEvidence::Missing);
    EXPECT_EQ(verifier.openCore(std::nullopt, std::nullopt, USBEvidence::Missing), USBEvidence::Unknown);
    // The partition is there but has no mounted folder to look into.
    EXPECT_EQ(verifier.openCore(efi, std::nullopt, USBEvidence::Found), USBEvidence::Unknown);
    EXPECT_EQ(verifier.openCore(efi, folder, USBEvidence::Found), USBEvidence::Unknown); // cannot be listed
    tree.file(QStringLiteral("EFI/EFI/OC/OpenCore.efi"));
    tree.file(QStringLiteral("EFI/EFI/OC/config.plist"));
    // The folder can now be listed and holds two of the three files. An incomplete set is Missing,
    // and adding BOOTx64.efi turns it into Found.
    EXPECT_EQ(verifier.openCore(efi, folder, USBEvidence::Found), USBEvidence::Missing);
    tree.file(QStringLiteral("EFI/EFI/BOOT/BOOTx64.efi"));
    EXPECT_EQ(verifier.openCore(efi, folder, USBEvidence::Found), USBEvidence::Found);
}

} // namespace
