/*
 * Checks the two sources LinuxMountedVolumes reads: a mount table for the list of volumes, and a
 * sysfs tree for how a volume's device is attached. The table tests use a fixture or write a
 * temporary file, and point the other path at a place they do not need. The device tests share one
 * fake tree, built once for the suite, and look up a device number through its dev/block links.
 * Throughout, nullopt means that there is no answer, which differs from an empty list or an empty
 * description.
 */
#include "platform/LinuxMountedVolumes.h"

#include "TestPaths.h"
#include "core/platform/FakeSysTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::FakeSysTree;

QString fixture(const QString &name)
{
    return (TestPaths::fixturesDir() + QStringLiteral("/mountinfo/")) + name;
}

// Builds an expected row. The second member stays nullopt, as mounts() is expected to leave it
// unset for the volumes compared here.
VolumeMount mountOf(QString mountPoint, std::optional<bool> local, std::optional<QUrl> remount, QString fileSystem,
                    QString device)
{
    return VolumeMount{std::move(mountPoint), std::nullopt,          local,
                       std::move(remount),    std::move(fileSystem), std::move(device)};
}

TEST(LinuxMountedVolumesTest, ListsTheVolumesOfAMountTableWithoutPseudoFileSystems)
{
    // The sysfs root does not exist, so the whole list has to come from the table.
    const LinuxMountedVolumes volumes(fixture(QStringLiteral("workstation.txt")), QStringLiteral("/nonexistent"));
    const std::optional<QList<VolumeMount>> mounts = volumes.mounts();
    ASSERT_TRUE(mounts.has_value());
    // The comparison includes the order of the rows. Only the network shares are marked as not
    // local, and they alone carry a URL for mounting again; the IPv6 server keeps its brackets in
    // that URL. The squashfs image on a loop device counts as a local volume.
    const QList<VolumeMount> expected{
        mountOf(QStringLiteral("/"), true, std::nullopt, QStringLiteral("ext4"), QStringLiteral("259:2")),
        mountOf(QStringLiteral("/boot/efi"), true, std::nullopt, QStringLiteral("vfat"), QStringLiteral("259:1")),
        mountOf(QStringLiteral("/media/ana/KINGSTON"), true, std::nullopt, QStringLiteral("vfat"),
                QStringLiteral("8:17")),
        mountOf(QStringLiteral("/media/ana/Photo Archive"), true, std::nullopt, QStringLiteral("exfat"),
                QStringLiteral("8:18")),
        mountOf(QStringLiteral("/media/ana/SDCARD"), true, std::nullopt, QStringLiteral("vfat"),
                QStringLiteral("179:1")),
        mountOf(QStringLiteral("/mnt/nas"), false, QUrl(QStringLiteral("smb://nas.local/backups")),
                QStringLiteral("cifs"), QStringLiteral("0:60")),
        mountOf(QStringLiteral("/mnt/exports"), false, QUrl(QStringLiteral("nfs://fileserver/srv/exports")),
                QStringLiteral("nfs4"), QStringLiteral("0:61")),
        mountOf(QStringLiteral("/mnt/v6"), false, QUrl(QStringLiteral("nfs://[fe80::1]/data")), QStringLiteral("nfs"),
                QStringLiteral("0:62")),
        mountOf(QStringLiteral("/snap/core22/1380"), true, std::nullopt, QStringLiteral("squashfs"),
                QStringLiteral("7:3")),
    };
    EXPECT_EQ(*mounts, expected);
}

TEST(LinuxMountedVolumesTest, AnUnreadableMountTableGivesNoList)
{
    const LinuxMountedVolumes volumes(QStringLiteral("/nonexistent/mountinfo"), QStringLiteral("/sys"));
    EXPECT_FALSE(volumes.mounts().has_value());
}

TEST(LinuxMountedVolumesTest, AnEmptyMountTableGivesAnEmptyList)
{
    QTemporaryDir folder;
    QFile table(folder.filePath(QStringLiteral("mountinfo")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.close();
    const LinuxMountedVolumes volumes(table.fileName(), QStringLiteral("/sys"));
    ASSERT_TRUE(volumes.mounts().has_value());
    EXPECT_TRUE(volumes.mounts()->isEmpty());
}

// A table past the size limit is read in chunks up to the limit; a line the limit cuts is left
// out whole, and every line before it is kept.
TEST(LinuxMountedVolumesTest, ATableBeyondTheLimitKeepsTheWholeLinesWithinIt)
{
    // Gives one well-formed mountinfo line; line(1, "first") is "1 1 8:1 / /mnt/first rw,relatime
    // shared:1 - ext4 /dev/sda1 rw" and a newline. The number also forms the device number, which
    // ties a line to the row that volume() expects for it.
    const auto line = [](int number, const char *name) {
        return QByteArray::number(number) + " 1 8:" + QByteArray::number(number) + " / /mnt/" + name
               + " rw,relatime shared:1 - ext4 /dev/sda" + QByteArray::number(number) + " rw\n";
    };
    const QByteArray first = line(1, "first");
    const QByteArray last = line(2, "last-within");
    const QByteArray cut = line(3, "cut");
    const QByteArray after = line(4, "after");
    const auto device = [](int number) { return QStringLiteral("8:%1").arg(number); };
    const auto volume = [&](const char *name, int number) {
        return mountOf(QStringLiteral("/mnt/") + QLatin1String(name), true, std::nullopt, QStringLiteral("ext4"),
                       device(number));
    };
    const struct
    {
        const char *shape;
        // Where the last whole line ends, counted back from the limit.
        qint64 endBeforeLimit;
        // Written after the last whole line and not counted in endBeforeLimit, so it is what
        // carries a table past the limit.
        QByteArray rest;
        QList<VolumeMount> expected;
    } cases[] = {
        {"a line cut by the limit", 10, cut + after, {volume("first", 1), volume("last-within", 2)}},
        {"a line ending at the limit, more after it", 0, after, {volume("first", 1), volume("last-within", 2)}},
        {"a table just below the limit", 1, {}, {volume("first", 1), volume("last-within", 2)}},
    };
    constexpr qint64 kLimit = LinuxMountedVolumes::kMaximumTableBytes;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.shape);
        QTemporaryDir folder;
        QFile table(folder.filePath(QStringLiteral("mountinfo")));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        // One long malformed line fills the space between the two volumes.
        const qint64 filler = kLimit - row.endBeforeLimit - first.size() - last.size();
        // The filler makes the last whole line end exactly endBeforeLimit bytes before the limit.
        // With 10, the first 10 bytes of the cut line still lie within the limit and the rest
        // beyond it; with 0, the limit falls right after a newline; with 1 and no rest, the table
        // is one byte shorter than the limit.
        table.write(first);
        // The newline is one of the filler's bytes, hence the minus one. Without it the following
        // volume would be joined to the malformed line and lost.
        table.write(QByteArray(qsizetype(filler - 1), 'x') + '\n');
        table.write(last);
        table.write(row.rest);
        table.close();
        // Confirms that everything was written and the sizes add up, since a line ending elsewhere
        // would no longer test the limit.
        ASSERT_EQ(table.size(), kLimit - row.endBeforeLimit + row.rest.size());

        const LinuxMountedVolumes volumes(table.fileName(), QStringLiteral("/nonexistent"));
        EXPECT_EQ(volumes.mounts(), row.expected);
    }
}

TEST(LinuxMountedVolumesTest, NoCapacityForAPathThatDoesNotExist)
{
    const LinuxMountedVolumes volumes;
    EXPECT_FALSE(volumes.capacity(QStringLiteral("/nonexistent/volume")).has_value());
}

// One device lookup. The label becomes part of the test's name, so it must be unique and made of
// characters that GoogleTest accepts there. An expected nullopt means the device is not found,
// while an empty VolumeDeviceDescription means it is found but nothing can be told about its
// attachment.
struct DeviceCase
{
    const char *label;
    const char *device;
    std::optional<VolumeDeviceDescription> expected;
};

// GoogleTest makes a new fixture object for each case, so the tree is held in a static member; the
// cases only read it.
class LinuxMountedVolumesDeviceTest : public ::testing::TestWithParam<DeviceCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_tree = new FakeSysTree;
        FakeSysTree &tree = *s_tree;
        // A USB stick on a removable port and a card reader on a port the firmware marks fixed.
        tree.usbDisk(QStringLiteral("sdb"), QStringLiteral("2-1"), QStringLiteral("removable"));
        // usbDisk() makes the folders but no device number, so this link is what lets 8:17 be
        // found. Both helpers must spell the same path, or the link would lead to a folder without
        // the USB devices above it.
        tree.block(QStringLiteral("8:17"), FakeSysTree::usbPartition(QStringLiteral("sdb"), QStringLiteral("2-1")));
        tree.usbDisk(QStringLiteral("sdc"), QStringLiteral("2-4"), QStringLiteral("fixed"));
        tree.block(QStringLiteral("8:33"), FakeSysTree::usbPartition(QStringLiteral("sdc"), QStringLiteral("2-4")));
        // An SD card and soldered eMMC storage.
        const QString sdHost = QStringLiteral("platform/sdhci.0/mmc_host/mmc0");
        // The two card hosts have the same layout and differ in the type attribute: SD is expected
        // as "Secure Digital", MMC as a built-in device with no name.
        tree.device(sdHost + QStringLiteral("/mmc0:aaaa"), QStringLiteral("mmc"),
                    {{QStringLiteral("type"), QStringLiteral("SD")}});
        tree.block(QStringLiteral("179:1"), sdHost + QStringLiteral("/mmc0:aaaa/block/mmcblk0/mmcblk0p1"));
        const QString emmcHost = QStringLiteral("platform/sdhci.1/mmc_host/mmc1");
        tree.device(emmcHost + QStringLiteral("/mmc1:0001"), QStringLiteral("mmc"),
                    {{QStringLiteral("type"), QStringLiteral("MMC")}});
        tree.block(QStringLiteral("179:8"), emmcHost + QStringLiteral("/mmc1:0001/block/mmcblk1/mmcblk1p1"));
        // An internal NVMe drive and one in an enclosure behind an external-facing PCIe port.
        tree.device(QStringLiteral("pci0000:00/0000:00:1d.0"), QStringLiteral("pci"),
                    {{QStringLiteral("removable"), QStringLiteral("fixed")}});
        // The drive has no removable attribute of its own; the "fixed" one is on the port above
        // it.
        tree.device(QStringLiteral("pci0000:00/0000:00:1d.0/0000:3b:00.0"), QStringLiteral("pci"));
        tree.block(QStringLiteral("259:1"),
                   QStringLiteral("pci0000:00/0000:00:1d.0/0000:3b:00.0/nvme/nvme0/nvme0n1/nvme0n1p1"));
        tree.device(QStringLiteral("pci0000:00/0000:00:07.0"), QStringLiteral("pci"));
        // Here the attribute is on the device below the port, and "removable" is expected to give
        // "Thunderbolt".
        tree.device(QStringLiteral("pci0000:00/0000:00:07.0/0000:05:00.0"), QStringLiteral("pci"),
                    {{QStringLiteral("removable"), QStringLiteral("removable")}});
        tree.block(QStringLiteral("259:5"),
                   QStringLiteral("pci0000:00/0000:00:07.0/0000:05:00.0/nvme/nvme1/nvme1n1/nvme1n1p1"));
        // A FireWire disk.
        tree.device(QStringLiteral("pci0000:00/0000:00:1e.0/fw0"), QStringLiteral("firewire"));
        tree.block(QStringLiteral("8:49"),
                   QStringLiteral("pci0000:00/0000:00:1e.0/fw0/fw0.0/host7/target7:0:0/7:0:0:0/block/sdd/sdd1"));
        // A loop device, and an encrypted mapping over the USB stick's partition.
        tree.block(QStringLiteral("7:0"), QStringLiteral("virtual/block/loop0"));
        tree.block(QStringLiteral("254:0"), QStringLiteral("virtual/block/dm-0"));
        // The mapping's own folder says nothing about a bus. Its one entry under slaves leads to
        // the stick's partition, so 254:0 is expected to get the same description as 8:17.
        tree.link(QStringLiteral("devices/virtual/block/dm-0/slaves/sdb1"),
                  FakeSysTree::usbPartition(QStringLiteral("sdb"), QStringLiteral("2-1")));
        // A mapping over two devices names no single one.
        tree.block(QStringLiteral("254:1"), QStringLiteral("virtual/block/dm-1"));
        tree.link(QStringLiteral("devices/virtual/block/dm-1/slaves/sdb1"),
                  FakeSysTree::usbPartition(QStringLiteral("sdb"), QStringLiteral("2-1")));
        // Both disks are on USB, but one is on a removable port and the other on a fixed one, so
        // neither could speak for the mapping.
        tree.link(QStringLiteral("devices/virtual/block/dm-1/slaves/sdc1"),
                  FakeSysTree::usbPartition(QStringLiteral("sdc"), QStringLiteral("2-4")));
    }

    static void TearDownTestSuite()
    {
        // Deleting the tree also removes its temporary folder, through the QTemporaryDir it owns.
        delete s_tree;
        s_tree = nullptr;
    }

    static FakeSysTree *s_tree;
};

FakeSysTree *LinuxMountedVolumesDeviceTest::s_tree = nullptr;

TEST_P(LinuxMountedVolumesDeviceTest, DescribesHowTheDeviceIsAttached)
{
    // The mount table is unreadable on purpose: device() must manage with the sysfs root and the
    // number in the mount.
    const LinuxMountedVolumes volumes(QStringLiteral("/nonexistent"), s_tree->root());
    VolumeMount mount;
    mount.mountPoint = QStringLiteral("/media/volume");
    mount.device = QString::fromLatin1(GetParam().device);
    EXPECT_EQ(volumes.device(mount), GetParam().expected);
}

// Variables at namespace scope are initialised in the order they are defined within a file, so
// this stands before the cases that use it.
const QString kUsb = QStringLiteral("USB");

// The last three cases have no entry of their own under dev/block. "../../devices" is special:
// appended to that folder it would lead to the tree's real devices folder, so an existence check
// alone would accept it, and the text has to be refused because it is not a device number.
INSTANTIATE_TEST_SUITE_P(
    Devices, LinuxMountedVolumesDeviceTest,
    ::testing::Values(DeviceCase{"UsbStick", "8:17", VolumeDeviceDescription{false, kUsb}},
                      DeviceCase{"UsbOnFixedPort", "8:33", VolumeDeviceDescription{true, kUsb}},
                      DeviceCase{"SdCard", "179:1", VolumeDeviceDescription{false, QStringLiteral("Secure Digital")}},
                      DeviceCase{"Emmc", "179:8", VolumeDeviceDescription{true, std::nullopt}},
                      DeviceCase{"InternalNvme", "259:1", VolumeDeviceDescription{true, std::nullopt}},
                      DeviceCase{"ExternalPcie", "259:5",
                                 VolumeDeviceDescription{false, QStringLiteral("Thunderbolt")}},
                      DeviceCase{"FireWire", "8:49", VolumeDeviceDescription{false, QStringLiteral("FireWire")}},
                      DeviceCase{"LoopDevice", "7:0", VolumeDeviceDescription{}},
                      DeviceCase{"MappingOverUsb", "254:0", VolumeDeviceDescription{false, kUsb}},
                      DeviceCase{"MappingOverTwo", "254:1", VolumeDeviceDescription{}},
                      DeviceCase{"NetworkShare", "0:60", std::nullopt},
                      DeviceCase{"UnknownNumber", "8:99", std::nullopt},
                      DeviceCase{"NotADeviceNumber", "../../devices", std::nullopt}),
    [](const ::testing::TestParamInfo<DeviceCase> &param) { return std::string(param.param.label); });

} // namespace
} // namespace corbelan
