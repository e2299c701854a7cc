/*
 * Checks the steps that turn kernel data into volume and disk events: parsing the mount table,
 * comparing two tables, and judging block device messages against a sysfs tree. The first two work
 * on plain values. The disk tests share a fake sysfs tree and a memory of disks seen earlier, so
 * the order of events within a test matters. The last test runs a helper program in its own mount
 * namespace to see real mounts reported.
 */
#include "platform/LinuxVolumeWatching.h"

#include "CaseName.h"
#include "TestPaths.h"
#include "core/platform/FakeSysTree.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Identity = LinuxVolumeWatching::MountIdentity;
using Kind = VolumeEvent::Kind;

struct CompareCase
{
    std::string name;
    QList<Identity> before;
    QList<Identity> after;
    QList<VolumeEvent> events;
};

class MountTableCompare : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(MountTableCompare, ReportsWhatChanged)
{
    EXPECT_EQ(LinuxVolumeWatching::compare(GetParam().before, GetParam().after), GetParam().events);
}

// The first value is the mount ID, the second the mount point. The ID is what tells a moved mount
// from a new one.
const Identity kRoot{QStringLiteral("22"), QStringLiteral("/")};
const Identity kStick{QStringLiteral("80"), QStringLiteral("/media/me/STICK")};

// Events are compared as a list, so their order counts. In moved_is_a_rename the ID 80 stays while
// the path goes from STICK to KIT, which gives one event with the new path first and the old one
// last. In the remount case 80 becomes 81, which gives two events, the mount before the unmount.
INSTANTIATE_TEST_SUITE_P(
    Cases, MountTableCompare,
    ::testing::Values(
        CompareCase{"unchanged", {kRoot, kStick}, {kRoot, kStick}, {}},
        CompareCase{"mounted", {kRoot}, {kRoot, kStick}, {{Kind::Mounted, kStick.mountPoint, std::nullopt}}},
        CompareCase{"unmounted", {kRoot, kStick}, {kRoot}, {{Kind::Unmounted, kStick.mountPoint, std::nullopt}}},
        CompareCase{"moved_is_a_rename",
                    {kRoot, kStick},
                    {kRoot, {QStringLiteral("80"), QStringLiteral("/media/me/KIT")}},
                    {{Kind::Renamed, QStringLiteral("/media/me/KIT"), kStick.mountPoint}}},
        // The same place mounted again is a new mount: the old one went away.
        CompareCase{
            "remounted_at_the_same_place",
            {kRoot, kStick},
            {kRoot, {QStringLiteral("81"), kStick.mountPoint}},
            {{Kind::Mounted, kStick.mountPoint, std::nullopt}, {Kind::Unmounted, kStick.mountPoint, std::nullopt}}}),
    CaseName());

TEST(LinuxVolumeWatching, ParsesEveryMountWithEscapedPoints)
{
    // The first row has the optional field shared:1 and the others have none, so the count of
    // fields before the dash varies. The mount point is still the fifth field, and the row without
    // fields is skipped.
    const QByteArray table = "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
                             "35 22 0:31 / /proc rw - proc proc rw\n"
                             "90 22 8:17 / /media/me/My\\040Stick rw - vfat /dev/sdb1 rw\n"
                             "garbage\n";
    const QList<Identity> expected{{QStringLiteral("22"), QStringLiteral("/")},
                                   {QStringLiteral("35"), QStringLiteral("/proc")},
                                   {QStringLiteral("90"), QStringLiteral("/media/me/My Stick")}};
    EXPECT_EQ(LinuxVolumeWatching::parseMounts(table), expected);
}

// Builds a message in the kernel's form: a header action@path, then KEY=value entries, each ended
// by a NUL. For the path /devices/x/block/sda the name becomes sda. The NULs are added as single
// characters because a literal with a NUL in it would be cut there.
QByteArray uevent(const QByteArray &action, const QByteArray &path, const QByteArray &type,
                  const QByteArray &subsystem = "block")
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    return action + '@' + path + '\0' + "ACTION=" + action + '\0' + "DEVPATH=" + path + '\0' + "SUBSYSTEM=" + subsystem
           + '\0' + "DEVNAME=" + name + '\0' + "DEVTYPE=" + type + '\0';
}

class DiskEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A built-in SATA disk with one partition, a USB hard disk that calls itself fixed, and
        // a card in a PCI reader that is removable.
        m_sys.device(kSata, {}, {{QStringLiteral("removable"), QStringLiteral("0")}});
        m_sys.device(kSata + QStringLiteral("/sda1"), {}, {{QStringLiteral("partition"), QStringLiteral("1")}});
        m_sys.usbDisk(QStringLiteral("sdb"), QStringLiteral("2-1"), QStringLiteral("removable"));
        // With the disk's own flag at 0, an external verdict for sdb cannot come from that flag
        // and has to come from its place on the USB bus.
        m_sys.file(QStringLiteral("devices/") + usbDiskPath() + QStringLiteral("/removable"), QStringLiteral("0"));
        m_sys.device(kCard, {}, {{QStringLiteral("removable"), QStringLiteral("1")}});
    }

    // Cuts the last component off the partition's path, which leaves the path of its disk relative
    // to the devices folder.
    static QString usbDiskPath()
    {
        const QString partition = testing::FakeSysTree::usbPartition(QStringLiteral("sdb"), QStringLiteral("2-1"));
        return partition.left(partition.lastIndexOf(QLatin1Char('/')));
    }

    // Passes the same m_memory on each call, so what one message teaches is there for the next one
    // in the same test.
    std::optional<DiskEvent> event(const QByteArray &message)
    {
        return LinuxVolumeWatching::diskEvent(message, m_sys.root(), m_memory);
    }

    // Both paths are relative to the devices folder of the fake tree. The tests put /devices/ in
    // front to get the form the kernel sends.
    const QString kSata = QStringLiteral("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
    const QString kCard = QStringLiteral("pci0000:00/0000:00:1c.0/0000:02:00.0/mmc_host/block/mmcblk0");
    testing::FakeSysTree m_sys;
    LinuxVolumeWatching::DiskMemory m_memory;
};

TEST_F(DiskEvents, TellsInternalDisksFromExternalOnes)
{
    const QByteArray sata = "/devices/" + kSata.toUtf8();
    // The last value tells whether the disk is internal: true, false, or empty when there is
    // nothing to judge by.
    EXPECT_EQ(event(uevent("add", sata, "disk")), (DiskEvent{DiskEvent::Kind::Appeared, QStringLiteral("sda"), true}));
    // A partition is judged by its disk.
    EXPECT_EQ(event(uevent("add", sata + "/sda1", "partition")),
              (DiskEvent{DiskEvent::Kind::Appeared, QStringLiteral("sda1"), true}));
    // Not removable, but on a USB bus: external.
    EXPECT_EQ(event(uevent("add", "/devices/" + usbDiskPath().toUtf8(), "disk")),
              (DiskEvent{DiskEvent::Kind::Appeared, QStringLiteral("sdb"), false}));
    EXPECT_EQ(event(uevent("add", "/devices/" + kCard.toUtf8(), "disk")),
              (DiskEvent{DiskEvent::Kind::Appeared, QStringLiteral("mmcblk0"), false}));
    // A device sysfs does not describe cannot be judged.
    EXPECT_EQ(event(uevent("add", "/devices/virtual/block/gone0", "disk")),
              (DiskEvent{DiskEvent::Kind::Appeared, QStringLiteral("gone0"), std::nullopt}));
}

TEST_F(DiskEvents, JudgesADetachedDiskByWhatWasSeenAtAttach)
{
    const QByteArray sata = "/devices/" + kSata.toUtf8();
    // This message fills the memory while sysfs still describes the disk. The removal below then
    // leaves the memory as the one source for the verdicts.
    ASSERT_TRUE(event(uevent("add", sata, "disk")));
    ASSERT_TRUE(QDir(m_sys.root() + QStringLiteral("/devices/") + kSata).removeRecursively());
    // The partition's disk is remembered; then the disk itself.
    EXPECT_EQ(event(uevent("remove", sata + "/sda1", "partition")),
              (DiskEvent{DiskEvent::Kind::Disappeared, QStringLiteral("sda1"), true}));
    // The partition's removal must leave the disk's entry in place, or this verdict would already
    // be empty.
    EXPECT_EQ(event(uevent("remove", sata, "disk")),
              (DiskEvent{DiskEvent::Kind::Disappeared, QStringLiteral("sda"), true}));
    // The disk's removal used up its entry, so the same message again finds nothing to judge by. A
    // later disk at that path thus does not inherit an old verdict.
    EXPECT_EQ(event(uevent("remove", sata, "disk")),
              (DiskEvent{DiskEvent::Kind::Disappeared, QStringLiteral("sda"), std::nullopt}));
}

TEST_F(DiskEvents, RemembersTheDisksSysfsListsAtTheStart)
{
    m_sys.link(QStringLiteral("class/block/sda"), kSata);
    m_sys.link(QStringLiteral("class/block/sdb"), usbDiskPath());
    const auto known = LinuxVolumeWatching::knownDisks(m_sys.root());
    // The keys have the same /devices/ form as the paths in the messages, which lets a later
    // removal find its disk.
    EXPECT_EQ(known.value(QStringLiteral("/devices/") + kSata), true);
    // The default is true, so a missing entry would fail here instead of passing for an external
    // disk.
    EXPECT_EQ(known.value(QStringLiteral("/devices/") + usbDiskPath(), true), false);
}

TEST_F(DiskEvents, IgnoresOtherMessages)
{
    const QByteArray sata = "/devices/" + kSata.toUtf8();
    EXPECT_FALSE(event(uevent("add", "/devices/pci0000:00/0000:00:14.0/usb2/2-1", "usb_device", "usb")));
    EXPECT_FALSE(event(uevent("change", sata, "disk")));
    // The dots would lead out of the devices folder, so the message is dropped although its action
    // and subsystem fit.
    EXPECT_FALSE(event(uevent("add", "/devices/../../etc/block/sda", "disk")));
    // The length is given because the text holds a NUL after seven characters and would otherwise
    // end there.
    EXPECT_FALSE(event(QByteArray("libudev\0\xfe\xed", 10)));
    EXPECT_FALSE(event(QByteArray()));
}

// The real mount table in a private mount namespace: a tmpfs mounted and unmounted there
// reaches the watcher through POLLPRI and the comparison.
TEST(LinuxVolumeWatching, SeesATmpfsMountedInAPrivateNamespace)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The first way needs the right to create a mount namespace. The second also makes a user
    // namespace and maps the caller to root in it, which can work without that right. Private
    // propagation keeps the mounts from reaching the rest of the system.
    const QList<QStringList> launches{
        {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private")},
        {QStringLiteral("-Urm"), QStringLiteral("--propagation"), QStringLiteral("private")}};
    QString refusals;
    // The loop takes a copy of each list, since the probe's path and folder are appended to it.
    for (QStringList arguments : launches) {
        arguments << TestPaths::volumeWatchProbe() << folder.path();
        QProcess probe;
        probe.start(QStringLiteral("unshare"), arguments);
        if (!probe.waitForStarted(-1))
            GTEST_SKIP() << "unshare is not available on this machine";
        probe.waitForFinished(-1);
        const QString output = QString::fromUtf8(probe.readAllStandardOutput());
        // Without the word "watching" at the start, or with exit code 77, the attempt counts as
        // refused. Its output is kept for the skip message and the next way is tried.
        if (!output.startsWith(QLatin1String("watching")) || probe.exitCode() == 77) {
            refusals += QString::fromUtf8(probe.readAllStandardError()) + output;
            continue;
        }
        EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
        // The whole output is compared, so a doubled, missing or swapped event fails the test.
        EXPECT_EQ(output, QStringLiteral("watching\nmounted %1\nunmounted %1\n").arg(folder.path()));
        return;
    }
    GTEST_SKIP() << "this machine refuses a private mount namespace with a tmpfs: " << refusals.toStdString();
}

} // namespace
} // namespace corbelan
