/*
 * Runs StorageScanner against canned disk utility output and a made-up list of mounted volumes,
 * and compares the inventory it returns. The scanner lists the external disks, asks for each
 * disk's information, follows APFS partitions to their container's volumes, and joins the mount
 * points found there with the mounted list; shares come from that list alone. RecordingRunner
 * supplies the answers and keeps the commands, so tests can also check what was run. Later tests
 * build their own property lists to probe size limits, wrong value types and odd identifiers, and
 * the last ones cover how the mounted list itself is built.
 */
#include "system/StorageScanner.h"

#include "TestPaths.h"
#include "platform/PlatformServices.h"
#include "process/ProcessToolRunner.h"
#include "testing/FixtureMountedVolumes.h"
#include "testing/FixtureToolRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

const QString kDiskUtility = QStringLiteral("/usr/sbin/diskutil");

// Answers from canned results and remembers each command and its time limit.
class RecordingRunner final : public ToolRunning
{
public:
    CommandResult run(const QString &executable, const QStringList &arguments, double timeout) const override
    {
        // Held across the whole call, so that entry n of commands and entry n of timeouts belong
        // to the same run, and the canned lookup isn't entered twice at once.
        const QMutexLocker lock(&m_mutex);
        commands.append(FixtureToolRunner::commandKey(executable, arguments));
        timeouts.append(timeout);
        return fixtures.run(executable, arguments, timeout);
    }

    // Output is stored under the key made from the disk utility's path and these arguments, the
    // same key that run() records. Answering the same arguments again replaces the earlier result,
    // which tests use to spoil one command of an otherwise working set. A nonzero status makes the
    // command count as failed even if its output is readable.
    void answer(const QStringList &arguments, const QByteArray &output, qint32 status = 0)
    {
        fixtures.responses.insert(FixtureToolRunner::commandKey(kDiskUtility, arguments),
                                  CommandResult{status, output, {}});
    }

    FixtureToolRunner fixtures;
    // Mutable, like the time limits and the mutex, because run() is const in the interface and
    // still has to record.
    mutable QStringList commands;
    mutable QList<double> timeouts;

private:
    mutable QMutex m_mutex;
};

// A name may climb out of the diskutil folder, as "../plist/nul-in-key" does. A file that can't be
// opened is reported with ADD_FAILURE, since FAIL can't be used in a function that returns a
// value; the test then goes on with empty bytes.
QByteArray fixture(const QString &name)
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/diskutil/")) + name + QStringLiteral(".plist"));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return file.readAll();
}

// These must be exactly the arguments the scanner passes, in the same order, or the canned answer
// isn't found and the listing counts as unreadable.
const QStringList kListExternal{QStringLiteral("list"), QStringLiteral("-plist"), QStringLiteral("external"),
                                QStringLiteral("physical")};

QStringList infoOf(const QString &identifier)
{
    return {QStringLiteral("info"), QStringLiteral("-plist"), identifier};
}

QStringList listOf(const QString &identifier)
{
    return {QStringLiteral("list"), QStringLiteral("-plist"), identifier};
}

// The connected drives of the canned listing: a USB installer stick, a USB disk whose APFS
// container spans two partitions, a disk image, a card whose information call fails and an SD
// card formatted without a partition map.
std::shared_ptr<RecordingRunner> connectedDrives()
{
    auto runner = std::make_shared<RecordingRunner>();
    runner->answer(kListExternal, fixture(QStringLiteral("list-external-physical")));
    // disk9 is left out on purpose: its information call then has no answer, which is the failing
    // card. disk6s2 and disk6s3 are the two APFS partitions of disk6.
    for (const char *disk : {"disk4", "disk6", "disk6s2", "disk6s3", "disk8", "disk10"})
        runner->answer(infoOf(QString::fromLatin1(disk)), fixture(QStringLiteral("info-") + QString::fromLatin1(disk)));
    // Both partitions of disk6 lead to container disk7, so this one answer serves two calls in a
    // full reading.
    runner->answer(listOf(QStringLiteral("disk7")), fixture(QStringLiteral("list-disk7")));
    return runner;
}

// The total is derived as twice the available bytes, or is absent along with them. The startup
// entry with 85,000,000,000 available therefore has a total of 170,000,000,000, the figure the
// full reading expects.
MountedVolume mounted(const QString &path, const QString &name, std::optional<qint64> available,
                      std::optional<QString> fileSystem)
{
    MountedVolume volume;
    volume.url = QUrl::fromLocalFile(path);
    volume.name = name;
    volume.available = available;
    volume.total = available ? std::optional<qint64>(*available * 2) : std::nullopt;
    volume.fileSystem = std::move(fileSystem);
    return volume;
}

// Sets no capacity and no file system. It counts as not local unless told otherwise, and a missing
// remount address stands for a share whose server isn't known.
MountedVolume share(const QString &path, const QString &name, std::optional<QUrl> remount, bool local = false)
{
    MountedVolume volume;
    volume.url = QUrl::fromLocalFile(path);
    volume.name = name;
    volume.local = local;
    volume.remount = std::move(remount);
    return volume;
}

// Only three of the seven shares belong in the inventory: backups, Media and TMShare, whose
// addresses use smb, SMB in capitals, and afp. The other four each miss one condition: an ftp
// address, no address at all, a mount point outside /Volumes, and a volume that is local. The
// startup volume is first, and one test relies on that to remove it.
QList<MountedVolume> mountedList()
{
    return {
        mounted(QStringLiteral("/"), QStringLiteral("Macintosh HD"), 85'000'000'000, QStringLiteral("APFS")),
        mounted(QStringLiteral("/Volumes/Install macOS Sonoma"), QStringLiteral("Install macOS Sonoma"), 1'000'000,
                QStringLiteral("Mac OS Extended (Journaled)")),
        mounted(QStringLiteral("/Volumes/Backups of Studio"), QStringLiteral("Backups of Studio"), 700'000'000'000,
                QStringLiteral("APFS")),
        mounted(QStringLiteral("/Volumes/Archive"), QStringLiteral("Archive"), 650'000'000'000, QStringLiteral("APFS")),
        mounted(QStringLiteral("/Volumes/CAMERA"), QStringLiteral("EOS_DIGITAL"), 8'000'000'000,
                QStringLiteral("MS-DOS (FAT32)")),
        mounted(QStringLiteral("/Volumes/SDXC"), QStringLiteral("SDXC"), 60'000'000'000, QStringLiteral("ExFAT")),
        share(QStringLiteral("/Volumes/backups"), QStringLiteral("backups"),
              QUrl(QStringLiteral("smb://nas.local/backups"))),
        share(QStringLiteral("/Volumes/Media"), QStringLiteral("Media"),
              QUrl(QStringLiteral("SMB://server2.local/media"))),
        share(QStringLiteral("/Volumes/TMShare"), QStringLiteral("TMShare"),
              QUrl(QStringLiteral("afp://tc.local/TMShare"))),
        share(QStringLiteral("/Volumes/Files"), QStringLiteral("Files"),
              QUrl(QStringLiteral("ftp://ftp.example.org/pub"))),
        share(QStringLiteral("/Volumes/Unaddressed"), QStringLiteral("Unaddressed"), std::nullopt),
        share(QStringLiteral("/mnt/outside"), QStringLiteral("outside"), QUrl(QStringLiteral("smb://nas.local/other"))),
        share(QStringLiteral("/Volumes/LocalCopy"), QStringLiteral("LocalCopy"),
              QUrl(QStringLiteral("smb://nas.local/copy")), true),
    };
}

// A fixed time handed to the scanner as its clock, so that whole inventories can be compared for
// equality.
const QDateTime kNow(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);

// The list is captured by value, so the scanner sees the volumes as they were when it was made.
// Passing nullopt stands for a failed reading of the mounted volumes, which differs from an empty
// list.
StorageScanner scannerWith(std::shared_ptr<RecordingRunner> runner, std::optional<QList<MountedVolume>> volumes)
{
    return StorageScanner(
        std::move(runner), [volumes] { return volumes; }, [] { return kNow; });
}

ExternalDisk::Volume volume(const QString &name, const QString &mountPoint, std::optional<qint64> available,
                            std::optional<QString> fileSystem)
{
    return ExternalDisk::Volume{name, mountPoint, available, std::move(fileSystem)};
}

// What a full reading of connectedDrives() with mountedList() and backupMarks() must give, in the
// order of the listing. disk8, the disk image, is asked about but has no entry here.
QList<ExternalDisk> expectedDisks()
{
    ExternalDisk stick;
    stick.id = QStringLiteral("disk4");
    stick.name = QStringLiteral("SanDisk Ultra");
    stick.sizeBytes = 30'752'000'000;
    stick.connection = QStringLiteral("USB");
    stick.volumes = {volume(QStringLiteral("Install macOS Sonoma"), QStringLiteral("/Volumes/Install macOS Sonoma"),
                            1'000'000, QStringLiteral("Mac OS Extended (Journaled)"))};
    stick.observationIdentity = USBObservationIdentity{QStringLiteral("IODeviceTree:/PCI0@0/XHC1@14"),
                                                       {QStringLiteral("8B0F6A3C-2D47-4E19-A1B5-3C9E7F2D4A10"),
                                                        QStringLiteral("D3A1C0E2-5B1F-4C55-9E0A-6F2B7C8D9E01")}};

    ExternalDisk backup;
    backup.id = QStringLiteral("disk6");
    backup.name = QStringLiteral("WD My Passport 25E2");
    backup.sizeBytes = 2'000'398'934'016;
    backup.connection = QStringLiteral("USB");
    // The container spans two partitions; its volumes are listed once.
    backup.volumes = {
        volume(QStringLiteral("Backups of Studio"), QStringLiteral("/Volumes/Backups of Studio"), 700'000'000'000,
               QStringLiteral("APFS")),
        volume(QStringLiteral("Archive"), QStringLiteral("/Volumes/Archive"), 650'000'000'000, QStringLiteral("APFS"))};
    // Marked because the mount point of its first volume is among the marks; one matching volume
    // is enough for the whole disk.
    backup.isTimeMachineDestination = true;
    backup.observationIdentity = USBObservationIdentity{
        QStringLiteral("IODeviceTree:/arm-io@10F00000/usb-drd1@2280000"),
        {QStringLiteral("1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D"), QStringLiteral("9F8E7D6C-5B4A-4938-8271-605F4E3D2C1B"),
         QStringLiteral("F1E2D3C4-B5A6-4978-8A9B-0C1D2E3F4A5B")}};

    // With no information for disk9, the name falls back to "External disk" and the size,
    // connection and identity stay absent, yet the disk and its volumes are kept.
    ExternalDisk camera;
    camera.id = QStringLiteral("disk9");
    camera.name = QStringLiteral("External disk");
    // Volumes are matched to the mounted list by mount point. /Volumes/CAMERA has no name from the
    // disk utility and takes the mounted name EOS_DIGITAL; /Volumes/Unlisted isn't mounted in the
    // list, so its mount point serves as its name and the other fields stay absent.
    camera.volumes = {
        volume(QStringLiteral("EOS_DIGITAL"), QStringLiteral("/Volumes/CAMERA"), 8'000'000'000,
               QStringLiteral("MS-DOS (FAT32)")),
        volume(QStringLiteral("/Volumes/Unlisted"), QStringLiteral("/Volumes/Unlisted"), std::nullopt, std::nullopt)};

    ExternalDisk card;
    card.id = QStringLiteral("disk10");
    card.name = QStringLiteral("External disk");
    card.sizeBytes = 64'000'000'000;
    card.connection = QStringLiteral("Secure Digital");
    // The disk utility's own name wins over the mounted one: the list calls /Volumes/SDXC "SDXC",
    // but the volume stays "TM Spare". Its free space and file system still come from the mounted
    // list.
    card.volumes = {
        volume(QStringLiteral("TM Spare"), QStringLiteral("/Volumes/SDXC"), 60'000'000'000, QStringLiteral("ExFAT"))};
    // Marked by volume name, since /Volumes/SDXC isn't among the marked mount points.
    card.isTimeMachineDestination = true;

    return {stick, backup, camera, card};
}

// Mount points come first, names second. Each set marks one disk and one share: by mount point
// disk6 and backups, by name disk10 and TMShare. That exercises both ways of matching for both
// kinds of storage.
TimeMachineMarks backupMarks()
{
    return TimeMachineMarks{{QStringLiteral("/Volumes/Backups of Studio"), QStringLiteral("/Volumes/backups")},
                            {QStringLiteral("TM Spare"), QStringLiteral("TMShare")}};
}

TEST(StorageScannerTest, ReadsTheConnectedDrivesAndShares)
{
    const auto runner = connectedDrives();
    // Starts at -1 so that a clock that was never called can't be mistaken for one called before
    // the first command.
    int commandsBeforeClock = -1;
    const StorageScanner scanner(
        runner, [] { return std::optional<QList<MountedVolume>>(mountedList()); },
        [&] {
            commandsBeforeClock = int(runner->commands.size());
            return kNow;
        });

    const StorageInventory inventory = scanner.read(backupMarks());

    StorageInventory expected;
    expected.checkedAt = kNow;
    expected.startupAvailableBytes = 85'000'000'000;
    expected.startupTotalBytes = 170'000'000'000;
    expected.externalDisks = expectedDisks();
    expected.networkVolumes = QList<NetworkVolume>{
        {QStringLiteral("backups"), QStringLiteral("nas.local"), true},
        {QStringLiteral("Media"), QStringLiteral("server2.local"), false},
        {QStringLiteral("TMShare"), QStringLiteral("tc.local"), true},
    };
    EXPECT_EQ(inventory, expected);
    // The list, five disks' information, and for each APFS partition its information and its
    // container's list.
    EXPECT_EQ(runner->commands.size(), 10);
    EXPECT_EQ(commandsBeforeClock, 10) << "the time is taken after the reading";
    for (const double timeout : runner->timeouts)
        EXPECT_EQ(timeout, 20);
}

// A destination contributes whichever of mount point and name it has, and one with neither adds no
// mark. No reading at all gives empty marks. Passing the status straight to read() must mark the
// same two disks, disk6 by its mount point and disk10 by its volume name.
TEST(StorageScannerTest, ATimeMachineReadingMarksByMountPointAndName)
{
    TimeMachineStatus status;
    TimeMachineDestination byMountPoint;
    byMountPoint.id = QStringLiteral("A");
    byMountPoint.mountPoint = QStringLiteral("/Volumes/Backups of Studio");
    TimeMachineDestination byName;
    byName.id = QStringLiteral("B");
    byName.name = QStringLiteral("TM Spare");
    TimeMachineDestination neither;
    neither.id = QStringLiteral("C");
    status.destinations = {byMountPoint, byName, neither};

    EXPECT_EQ(TimeMachineMarks::from(status),
              (TimeMachineMarks{{QStringLiteral("/Volumes/Backups of Studio")}, {QStringLiteral("TM Spare")}}));
    EXPECT_EQ(TimeMachineMarks::from(std::nullopt), TimeMachineMarks{});

    const StorageInventory inventory = scannerWith(connectedDrives(), mountedList()).read(std::optional(status));
    ASSERT_TRUE(inventory.externalDisks);
    QStringList marked;
    for (const ExternalDisk &disk : *inventory.externalDisks) {
        if (disk.isTimeMachineDestination)
            marked << disk.name;
    }
    EXPECT_EQ(marked.size(), 2) << marked.join(QStringLiteral(", ")).toStdString();
}

// The canned drives and shares include ones that the other tests mark, so a flag set here could
// only come from the scanner itself.
TEST(StorageScannerTest, WithoutATimeMachineReadingNothingIsMarked)
{
    const StorageInventory inventory = scannerWith(connectedDrives(), mountedList()).read();
    ASSERT_TRUE(inventory.externalDisks && inventory.networkVolumes);
    for (const ExternalDisk &disk : *inventory.externalDisks)
        EXPECT_FALSE(disk.isTimeMachineDestination) << disk.id.toStdString();
    for (const NetworkVolume &share : *inventory.networkVolumes)
        EXPECT_FALSE(share.isTimeMachineDestination) << share.name.toStdString();
}

// An absent disk list, unlike an empty one, tells that the reading failed, and it comes with a
// limitation text. The startup figures and the three shares must survive, since they come from the
// mounted list and not from the disk utility.
TEST(StorageScannerTest, AnUnreadableDriveListLeavesTheDisksOut)
{
    // Well-formed, but its root is an array where the scanner needs a dictionary.
    const QByteArray topLevelArray = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
                                     "<string>disk4</string></array></plist>\n";
    // A string or key holding NUL once aborted the whole process inside libplist.
    for (const QByteArray &output :
         {QByteArray("not a property list"), topLevelArray, fixture(QStringLiteral("../plist/nul-in-string")),
          fixture(QStringLiteral("../plist/nul-in-key"))}) {
        auto runner = connectedDrives();
        runner->answer(kListExternal, output);
        const StorageInventory inventory = scannerWith(runner, mountedList()).read();
        EXPECT_FALSE(inventory.externalDisks.has_value());
        EXPECT_EQ(inventory.limitation, QStringLiteral("The list of connected drives couldn’t be read."));
        EXPECT_EQ(inventory.startupAvailableBytes, 85'000'000'000);
        ASSERT_TRUE(inventory.networkVolumes.has_value());
        EXPECT_EQ(inventory.networkVolumes->size(), 3);
    }
    auto failing = connectedDrives();
    // The output here is the good listing; the exit status of 1 alone must be enough to reject it.
    failing->answer(kListExternal, fixture(QStringLiteral("list-external-physical")), 1);
    EXPECT_FALSE(scannerWith(failing, mountedList()).read().externalDisks.has_value());
}

// In the first reading both sources fail, because a runner without answers can't list the drives
// either. There is room for one limitation text only, and the one about mounted volumes takes
// precedence.
TEST(StorageScannerTest, UnreadableMountedVolumesWinTheLimitation)
{
    auto runner = std::make_shared<RecordingRunner>();
    const StorageInventory nothing = scannerWith(runner, std::nullopt).read();
    EXPECT_EQ(nothing.limitation, QStringLiteral("Mounted volumes couldn’t be read."));
    EXPECT_FALSE(nothing.externalDisks.has_value());
    EXPECT_FALSE(nothing.networkVolumes.has_value());
    EXPECT_FALSE(nothing.startupAvailableBytes.has_value());
    EXPECT_FALSE(nothing.startupTotalBytes.has_value());

    // The disks are still read; their volumes are named from the disk utility or the mount point.
    const StorageInventory disksOnly = scannerWith(connectedDrives(), std::nullopt).read();
    EXPECT_EQ(disksOnly.limitation, QStringLiteral("Mounted volumes couldn’t be read."));
    ASSERT_TRUE(disksOnly.externalDisks.has_value());
    ASSERT_EQ(disksOnly.externalDisks->size(), 4);
    EXPECT_EQ(disksOnly.externalDisks->at(0).volumes,
              QList<ExternalDisk::Volume>{volume(QStringLiteral("Install macOS Sonoma"),
                                                 QStringLiteral("/Volumes/Install macOS Sonoma"), std::nullopt,
                                                 std::nullopt)});
    EXPECT_EQ(disksOnly.externalDisks->at(2).volumes.at(0).name, QStringLiteral("/Volumes/CAMERA"));
}

// Takes away the entry for "/", which is the first in mountedList(). A list that was read but has
// no startup volume isn't a failure, so the two figures are absent without a limitation.
TEST(StorageScannerTest, WithoutAStartupEntryTheStartupFiguresAreAbsent)
{
    QList<MountedVolume> volumes = mountedList();
    volumes.removeFirst();
    const StorageInventory inventory = scannerWith(connectedDrives(), volumes).read();
    EXPECT_FALSE(inventory.startupAvailableBytes.has_value());
    EXPECT_FALSE(inventory.startupTotalBytes.has_value());
    EXPECT_FALSE(inventory.limitation.has_value());
}

// ---- Property lists built for the limits ---------------------------------------------------

void appendXml(QByteArray &xml, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        xml += "<dict>";
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            xml += "<key>" + it.key().toHtmlEscaped().toUtf8() + "</key>";
            appendXml(xml, it.value());
        }
        xml += "</dict>";
        break;
    }
    case QMetaType::QVariantList:
        xml += "<array>";
        for (const QVariant &element : value.toList())
            appendXml(xml, element);
        xml += "</array>";
        break;
    case QMetaType::Bool:
        xml += value.toBool() ? "<true/>" : "<false/>";
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        xml += "<integer>" + QByteArray::number(value.toLongLong()) + "</integer>";
        break;
    // Any other type is written as a string, including a QStringList, which would not become an
    // array. Lists therefore have to be passed as QVariantList.
    default:
        xml += "<string>" + value.toString().toHtmlEscaped().toUtf8() + "</string>";
    }
}

QByteArray plistOf(const QVariantMap &root)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    appendXml(xml, root);
    return xml + "</plist>\n";
}

// Gives a partition both a mount point and a name, so it yields a volume without a further
// command. It has no Content entry and so isn't followed as an APFS partition.
QVariantMap mountedPartition(const QString &identifier, const QString &name)
{
    return {{QStringLiteral("DeviceIdentifier"), identifier},
            {QStringLiteral("MountPoint"), QStringLiteral("/Volumes/") + name},
            {QStringLiteral("VolumeName"), name}};
}

// The two keys play different parts: WholeDisks decides which disks are looked at, and
// AllDisksAndPartitions holds their partitions or volumes, found by identifier.
QVariantMap listing(const QVariantList &wholeDisks, const QVariantList &entries)
{
    return {{QStringLiteral("AllDisksAndPartitions"), entries}, {QStringLiteral("WholeDisks"), wholeDisks}};
}

QStringList mountPointsOf(const ExternalDisk &disk)
{
    QStringList result;
    for (const ExternalDisk::Volume &item : disk.volumes)
        result.append(item.mountPoint);
    return result;
}

// Forty disks are listed, disk20 to disk59, and the first 32 end at disk51. None has an
// information answer or a partition entry, so the commands are one listing plus one failed
// information call for each disk looked at. Without the cap there would be 41.
TEST(StorageScannerLimitTest, LooksAtTheFirst32WholeDisks)
{
    QVariantList wholeDisks;
    for (int number = 20; number < 60; ++number)
        wholeDisks.append(QStringLiteral("disk%1").arg(number));
    auto runner = std::make_shared<RecordingRunner>();
    runner->answer(kListExternal, plistOf(listing(wholeDisks, {})));

    const StorageInventory inventory = scannerWith(runner, mountedList()).read();

    ASSERT_TRUE(inventory.externalDisks.has_value());
    ASSERT_EQ(inventory.externalDisks->size(), 32);
    EXPECT_EQ(inventory.externalDisks->first().id, QStringLiteral("disk20"));
    EXPECT_EQ(inventory.externalDisks->last().id, QStringLiteral("disk51"));
    EXPECT_EQ(runner->commands.size(), 1 + 32);
}

// Of the partitions disk4s1 to disk4s40, each with its own mount point, only P1 to P32 may turn up
// as volumes.
TEST(StorageScannerLimitTest, LooksAtTheFirst32PartitionsOfADisk)
{
    QVariantList partitions;
    for (int index = 1; index <= 40; ++index)
        partitions.append(mountedPartition(QStringLiteral("disk4s%1").arg(index), QStringLiteral("P%1").arg(index)));
    const QVariantMap entry{{QStringLiteral("DeviceIdentifier"), QStringLiteral("disk4")},
                            {QStringLiteral("Partitions"), partitions}};
    auto runner = std::make_shared<RecordingRunner>();
    runner->answer(kListExternal, plistOf(listing({QStringLiteral("disk4")}, {entry})));

    const StorageInventory inventory = scannerWith(runner, mountedList()).read();

    ASSERT_TRUE(inventory.externalDisks && inventory.externalDisks->size() == 1);
    const QStringList mountPoints = mountPointsOf(inventory.externalDisks->first());
    ASSERT_EQ(mountPoints.size(), 32);
    EXPECT_EQ(mountPoints.first(), QStringLiteral("/Volumes/P1"));
    EXPECT_EQ(mountPoints.last(), QStringLiteral("/Volumes/P32"));
}

// Follows the whole APFS path: the listing shows disk4s2 as Apple_APFS, its information names
// container disk5, and the listing of disk5 holds the volumes. The limit counts within that
// container, so V32 is the last of forty.
TEST(StorageScannerLimitTest, LooksAtTheFirst32VolumesOfAContainer)
{
    const QVariantMap store{{QStringLiteral("Content"), QStringLiteral("Apple_APFS")},
                            {QStringLiteral("DeviceIdentifier"), QStringLiteral("disk4s2")}};
    const QVariantMap entry{{QStringLiteral("DeviceIdentifier"), QStringLiteral("disk4")},
                            {QStringLiteral("Partitions"), QVariantList{store}}};
    QVariantList apfsVolumes;
    for (int index = 1; index <= 40; ++index)
        apfsVolumes.append(mountedPartition(QStringLiteral("disk5s%1").arg(index), QStringLiteral("V%1").arg(index)));
    const QVariantMap container{{QStringLiteral("DeviceIdentifier"), QStringLiteral("disk5")},
                                {QStringLiteral("APFSVolumes"), apfsVolumes}};
    auto runner = std::make_shared<RecordingRunner>();
    runner->answer(kListExternal, plistOf(listing({QStringLiteral("disk4")}, {entry})));
    runner->answer(infoOf(QStringLiteral("disk4s2")),
                   plistOf({{QStringLiteral("APFSContainerReference"), QStringLiteral("disk5")}}));
    runner->answer(listOf(QStringLiteral("disk5")), plistOf(listing({QStringLiteral("disk5")}, {container})));

    const StorageInventory inventory = scannerWith(runner, mountedList()).read();

    ASSERT_TRUE(inventory.externalDisks && inventory.externalDisks->size() == 1);
    const QStringList mountPoints = mountPointsOf(inventory.externalDisks->first());
    ASSERT_EQ(mountPoints.size(), 32);
    EXPECT_EQ(mountPoints.last(), QStringLiteral("/Volumes/V32"));
}

// A value of an unexpected type must be treated like a missing key, not converted. The numeric
// MediaName gives the default name, the text in Size makes the scanner turn to TotalSize, and the
// boolean BusProtocol leaves the connection absent.
TEST(StorageScannerTest, ValuesOfTheWrongKindCountAsMissing)
{
    const QVariantMap entry{
        {QStringLiteral("DeviceIdentifier"), QStringLiteral("disk4")},
        {QStringLiteral("Partitions"), QVariantList{mountedPartition(QStringLiteral("disk4s1"), QStringLiteral("Good")),
                                                    QStringLiteral("not a dictionary")}}};
    auto runner = std::make_shared<RecordingRunner>();
    runner->answer(kListExternal, plistOf(listing({QStringLiteral("disk4")}, {entry})));
    runner->answer(infoOf(QStringLiteral("disk4")), plistOf({{QStringLiteral("MediaName"), qint64(7)},
                                                             {QStringLiteral("Size"), QStringLiteral("32 GB")},
                                                             {QStringLiteral("TotalSize"), qint64(32'000'000'000)},
                                                             {QStringLiteral("BusProtocol"), true}}));

    const StorageInventory inventory = scannerWith(runner, mountedList()).read();

    ASSERT_TRUE(inventory.externalDisks && inventory.externalDisks->size() == 1);
    const ExternalDisk &disk = inventory.externalDisks->first();
    EXPECT_EQ(disk.name, QStringLiteral("External disk"));
    EXPECT_EQ(disk.sizeBytes, 32'000'000'000);
    EXPECT_EQ(disk.connection, std::nullopt);
    // A partition list holding something else than dictionaries is no list.
    EXPECT_TRUE(disk.volumes.isEmpty());

    // One number among the whole disks voids that list too, disk4 included. The listing itself was
    // readable, so the result is an empty list of disks and not an absent one.
    runner->answer(kListExternal, plistOf(listing({QStringLiteral("disk4"), qint64(5)}, {entry})));
    const StorageInventory noDisks = scannerWith(runner, mountedList()).read();
    ASSERT_TRUE(noDisks.externalDisks.has_value());
    EXPECT_TRUE(noDisks.externalDisks->isEmpty());
}

// Identifiers read from the output become arguments of the next command, so only a plain form such
// as "disk4" may pass. "-all" and "-force" would be taken as options, while "disk4 disk5" and
// "/dev/disk3" aren't bare identifiers. The exact command list proves the rejected ones were never
// run: one listing and the information of disk4.
TEST(StorageScannerTest, PassesOnlyDiskIdentifiersToTheDiskUtility)
{
    const QVariantMap store{{QStringLiteral("Content"), QStringLiteral("Apple_APFS")},
                            {QStringLiteral("DeviceIdentifier"), QStringLiteral("-force")}};
    const QVariantMap entry{{QStringLiteral("DeviceIdentifier"), QStringLiteral("disk4")},
                            {QStringLiteral("Partitions"), QVariantList{store}}};
    auto runner = std::make_shared<RecordingRunner>();
    runner->answer(kListExternal, plistOf(listing({QStringLiteral("-all"), QStringLiteral("disk4 disk5"),
                                                   QStringLiteral("/dev/disk3"), QStringLiteral("disk4")},
                                                  {entry})));

    const StorageInventory inventory = scannerWith(runner, mountedList()).read();

    ASSERT_TRUE(inventory.externalDisks.has_value());
    ASSERT_EQ(inventory.externalDisks->size(), 1);
    EXPECT_EQ(inventory.externalDisks->first().id, QStringLiteral("disk4"));
    EXPECT_EQ(runner->commands,
              (QStringList{FixtureToolRunner::commandKey(kDiskUtility, kListExternal),
                           FixtureToolRunner::commandKey(kDiskUtility, infoOf(QStringLiteral("disk4")))}));
}

// ---- The mounted-volume list ---------------------------------------------------------------

VolumeMount mountOf(const QString &path, std::optional<QString> name, std::optional<bool> local,
                    std::optional<QUrl> remount = std::nullopt)
{
    return VolumeMount{path, std::move(name), local, std::move(remount), QStringLiteral("ext4"), QStringLiteral("8:1")};
}

// A volume without a name takes the last part of its path, and "/" stays "/" because it has no
// such part. A volume without a capacity entry, like KINGSTON, is kept with both figures absent.
TEST(StorageScannerMountedVolumesTest, BuildsEntriesFromTheSystemsVolumes)
{
    FixtureMountedVolumes source;
    const QUrl nas(QStringLiteral("smb://nas.local/backups"));
    source.mountList = QList<VolumeMount>{
        mountOf(QStringLiteral("/"), std::nullopt, true),
        mountOf(QStringLiteral("/media/ana/KINGSTON"), std::nullopt, true),
        mountOf(QStringLiteral("/srv/data"), QStringLiteral("Data"), std::nullopt),
        mountOf(QStringLiteral("/Volumes/backups"), std::nullopt, false, nas),
    };
    source.capacities.insert(QStringLiteral("/"), VolumeCapacity{100, 200, std::nullopt});
    // The total is missing here, and the 9 in the third place must not be used instead: the
    // expected entry has 5 available and no total.
    source.capacities.insert(QStringLiteral("/srv/data"), VolumeCapacity{5, std::nullopt, 9});
    // Present only to be ignored: if the scanner did ask, 1 and 2 would show up in the share's
    // entry and the comparison would fail.
    source.capacities.insert(QStringLiteral("/Volumes/backups"), VolumeCapacity{1, 2, 3});

    const auto entries = StorageScanner::mountedVolumes(source);

    const auto entry = [](const QString &path, const QString &name, bool local, std::optional<QUrl> remount,
                          std::optional<qint64> available, std::optional<qint64> total) {
        return MountedVolume{QUrl::fromLocalFile(path), name, local, std::move(remount), available, total,
                             QStringLiteral("ext4")};
    };
    const QList<MountedVolume> expected{
        entry(QStringLiteral("/"), QStringLiteral("/"), true, std::nullopt, 100, 200),
        entry(QStringLiteral("/media/ana/KINGSTON"), QStringLiteral("KINGSTON"), true, std::nullopt, std::nullopt,
              std::nullopt),
        // Unknown locality counts as local.
        entry(QStringLiteral("/srv/data"), QStringLiteral("Data"), true, std::nullopt, 5, std::nullopt),
        // A share's capacity is not asked for.
        entry(QStringLiteral("/Volumes/backups"), QStringLiteral("backups"), false, nas, std::nullopt, std::nullopt),
    };
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, expected);
}

// A source without a mount list gives nullopt, so a failed reading stays distinct from an empty
// one. Of 300 mounts numbered from v0, the first 256 end at v255.
TEST(StorageScannerMountedVolumesTest, LooksAtTheFirst256Volumes)
{
    FixtureMountedVolumes source;
    EXPECT_FALSE(StorageScanner::mountedVolumes(source).has_value());
    source.mountList = QList<VolumeMount>();
    for (int index = 0; index < 300; ++index)
        source.mountList->append(mountOf(QStringLiteral("/srv/v%1").arg(index), std::nullopt, true));
    const auto entries = StorageScanner::mountedVolumes(source);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 256);
    EXPECT_EQ(entries->last().name, QStringLiteral("v255"));
}

// Uses the real tool runner and the system's own volumes, so it asserts only what holds wherever
// the disk utility is missing: no disk list, its limitation text, and startup figures that are
// present. It is skipped where the utility exists, because the result would then depend on the
// drives attached.
TEST(StorageScannerOnThisMachineTest, ReadsTheStartupVolumeAndSaysWhatIsMissing)
{
    if (QFileInfo::exists(kDiskUtility))
        GTEST_SKIP() << "this machine has a disk utility";
    const StorageInventory inventory =
        StorageScanner(std::make_shared<ProcessToolRunner>(), PlatformServices::system().mountedVolumes).read();
    EXPECT_FALSE(inventory.externalDisks.has_value());
    EXPECT_EQ(inventory.limitation, QStringLiteral("The list of connected drives couldn’t be read."));
    EXPECT_TRUE(inventory.startupAvailableBytes.has_value());
    EXPECT_TRUE(inventory.startupTotalBytes.has_value());
    // Present even on a machine without shares, since the mounted list itself could be read.
    EXPECT_TRUE(inventory.networkVolumes.has_value());
}

} // namespace
} // namespace corbelan
