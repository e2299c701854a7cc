/*
 * Exercises PreparationScanner from the inside out: first its static rules and readers on fixtures
 * and fake device trees, then a whole scan, and last the real readers of the computer running the
 * tests. The fixtures keep two situations apart: an unset list means that nothing could be read,
 * while an empty list means that there is nothing to count. Readers answer the first with nullopt
 * or Unavailable and the second with 0 or a decided state. The tests on the real machine skip
 * themselves when a tool, a folder or root rights are missing.
 */
#include "system/PreparationScanner.h"

#include "TestPaths.h"
#include "core/platform/FakeSysTree.h"
#include "foundation/IsoDate.h"
#include "platform/LinuxMountedVolumes.h"
#include "platform/LinuxPowerSources.h"
#include "platform/PlatformServices.h"
#include "process/ProcessToolRunner.h"
#include "testing/FixtureDisplays.h"
#include "testing/FixtureMountedVolumes.h"
#include "testing/FixturePowerSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>
#include <unistd.h>

namespace corbelan {
namespace {

using testing::FakeSysTree;

// ---- The power rule ------------------------------------------------------------------------

struct PowerCase
{
    const char *label;
    QStringList states;
    // Unset means that the caller does not know. The value matters when no state in the list is
    // recognized.
    std::optional<bool> portable;
    PowerState expected;
};

class PowerStateTest : public ::testing::TestWithParam<PowerCase>
{
};

TEST_P(PowerStateTest, BatteryPowerWinsThenMainsThenWhatTheCallerKnows)
{
    EXPECT_EQ(PreparationScanner::powerState(GetParam().states, GetParam().portable), GetParam().expected);
}

// Both strings are matched exactly, including case.
const QString kAc = QStringLiteral("AC Power");
const QString kBattery = QStringLiteral("Battery Power");

// A recognized state beats portability: a battery state gives Battery even with portable false.
// "Charging" and "ac power" are not recognized and count like an empty list, so portable decides:
// false gives NotApplicable, true or unset gives Unavailable.
INSTANTIATE_TEST_SUITE_P(
    Rule, PowerStateTest,
    ::testing::Values(PowerCase{"MainsAndBattery", {kAc, kBattery}, std::nullopt, PowerState::Battery},
                      PowerCase{"BatteryOnDesktop", {kBattery}, false, PowerState::Battery},
                      PowerCase{"Mains", {kAc}, true, PowerState::External},
                      PowerCase{"MainsUnknownPortability", {kAc}, std::nullopt, PowerState::External},
                      PowerCase{"NoneNotPortable", {}, false, PowerState::NotApplicable},
                      PowerCase{"NonePortable", {}, true, PowerState::Unavailable},
                      PowerCase{"NoneUnknown", {}, std::nullopt, PowerState::Unavailable},
                      PowerCase{"ChargingNotPortable", {QStringLiteral("Charging")}, false, PowerState::NotApplicable},
                      PowerCase{"OtherCaseIsNotMains", {QStringLiteral("ac power")}, true, PowerState::Unavailable}),
    [](const ::testing::TestParamInfo<PowerCase> &param) { return std::string(param.param.label); });

// Builds a source of the one type that readPower takes into account, so tests vary just its state.
PowerSourceDescription battery(const QString &state)
{
    return PowerSourceDescription{QStringLiteral("InternalBattery"), state};
}

TEST(PreparationScannerPowerTest, NoPowerSourceListIsUnavailableWhateverThePortability)
{
    // A default fixture has no list at all. That differs from an empty list, which would give
    // NotApplicable for a computer known not to be portable.
    const FixturePowerSources sources;
    for (const std::optional<bool> portable :
         {std::optional<bool>(false), std::optional<bool>(true), std::optional<bool>()})
        EXPECT_EQ(PreparationScanner::readPower(sources, portable), PowerState::Unavailable);
}

TEST(PreparationScannerPowerTest, OnlyInternalBatteriesAmongTheFirstSixteenSourcesCount)
{
    FixturePowerSources sources;
    sources.sourceList = QList<PowerSourceDescription>{
        PowerSourceDescription{QStringLiteral("UPS"), kBattery},
        PowerSourceDescription{std::nullopt, kBattery},
        battery(kAc),
    };
    // The UPS and the source without a type both report battery power. If either counted, the
    // result would be Battery, since battery power wins over mains.
    EXPECT_EQ(PreparationScanner::readPower(sources, true), PowerState::External);

    // Sixteen sources that say nothing, then a discharging battery that is never looked at.
    QList<PowerSourceDescription> many(16, PowerSourceDescription{});
    // This lands at index 16, the seventeenth place. With no state left to go by, portable false
    // leads to NotApplicable.
    many.append(battery(kBattery));
    sources.sourceList = many;
    EXPECT_EQ(PreparationScanner::readPower(sources, false), PowerState::NotApplicable);
    // Index 15 is the last place that is looked at, so the same battery now decides the result.
    many[15] = battery(kBattery);
    sources.sourceList = many;
    EXPECT_EQ(PreparationScanner::readPower(sources, false), PowerState::Battery);
}

// ---- What counts as external storage -------------------------------------------------------

struct ExternalCase
{
    const char *label;
    // Unset means that it is not known whether the device is internal, and such a device is not
    // counted.
    std::optional<bool> internal;
    std::optional<QString> protocol;
    bool expected;
};

class ExternalStorageRuleTest : public ::testing::TestWithParam<ExternalCase>
{
};

TEST_P(ExternalStorageRuleTest, NeedsAKnownExternalDeviceOnAnExternalBus)
{
    EXPECT_EQ(PreparationScanner::isExternalStorage(GetParam().internal, GetParam().protocol), GetParam().expected);
}

// Both conditions must hold. USB fails when internal is true or unset, and SATA fails even on a
// device known to be external. Bus names are matched exactly, so "usb" is refused where "USB"
// passes.
INSTANTIATE_TEST_SUITE_P(Rule, ExternalStorageRuleTest,
                         ::testing::Values(ExternalCase{"Usb", false, QStringLiteral("USB"), true},
                                           ExternalCase{"Thunderbolt", false, QStringLiteral("Thunderbolt"), true},
                                           ExternalCase{"FireWire", false, QStringLiteral("FireWire"), true},
                                           ExternalCase{"SecureDigital", false, QStringLiteral("Secure Digital"), true},
                                           ExternalCase{"LowerCaseUsb", false, QStringLiteral("usb"), false},
                                           ExternalCase{"NoProtocol", false, std::nullopt, false},
                                           ExternalCase{"SataEnclosure", false, QStringLiteral("SATA"), false},
                                           ExternalCase{"InternalUnknown", std::nullopt, QStringLiteral("USB"), false},
                                           ExternalCase{"InternalUsb", true, QStringLiteral("USB"), false}),
                         [](const ::testing::TestParamInfo<ExternalCase> &param) {
                             return std::string(param.param.label);
                         });

VolumeMount mountAt(const QString &path)
{
    VolumeMount mount;
    mount.mountPoint = path;
    // readStorage gives no figure for a volume that is not local, so local is the default here and
    // a test that needs a share clears it.
    mount.local = true;
    return mount;
}

FixtureMountedVolumes volumesWithUsb(int count)
{
    FixtureMountedVolumes volumes;
    // The list must be set before the loop appends through it. It also makes a count of 0 mean "no
    // volumes" instead of "mounts unreadable".
    volumes.mountList = QList<VolumeMount>();
    for (int index = 0; index < count; ++index) {
        const QString path = QStringLiteral("/media/usb-%1").arg(index);
        volumes.mountList->append(mountAt(path));
        volumes.devices.insert(path, VolumeDeviceDescription{false, QStringLiteral("USB")});
    }
    return volumes;
}

TEST(PreparationScannerExternalStorageTest, CountsVolumesOnExternalDevices)
{
    FixtureMountedVolumes volumes;
    // The expected 3 are the two partitions of the stick and the card. The root volume is
    // internal, the reader is on USB but internal, and the share has no device entry at all.
    volumes.mountList = QList<VolumeMount>{
        mountAt(QStringLiteral("/")),
        mountAt(QStringLiteral("/media/stick/part1")),
        mountAt(QStringLiteral("/media/stick/part2")),
        mountAt(QStringLiteral("/media/card")),
        mountAt(QStringLiteral("/media/reader")),
        mountAt(QStringLiteral("/mnt/share")),
    };
    volumes.devices.insert(QStringLiteral("/"), VolumeDeviceDescription{true, std::nullopt});
    // Two volumes of one drive count twice.
    volumes.devices.insert(QStringLiteral("/media/stick/part1"), VolumeDeviceDescription{false, QStringLiteral("USB")});
    volumes.devices.insert(QStringLiteral("/media/stick/part2"), VolumeDeviceDescription{false, QStringLiteral("USB")});
    volumes.devices.insert(QStringLiteral("/media/card"),
                           VolumeDeviceDescription{false, QStringLiteral("Secure Digital")});
    volumes.devices.insert(QStringLiteral("/media/reader"), VolumeDeviceDescription{true, QStringLiteral("USB")});
    EXPECT_EQ(PreparationScanner::readExternalStorage(volumes), 3);
}

TEST(PreparationScannerExternalStorageTest, TheVolumeBudgetIs128)
{
    // Going over the budget gives no count instead of a capped one: 128 volumes give 128, but 129
    // give nullopt. Unreadable mounts also give nullopt, while an empty list gives 0.
    EXPECT_EQ(PreparationScanner::readExternalStorage(volumesWithUsb(0)), 0);
    EXPECT_EQ(PreparationScanner::readExternalStorage(volumesWithUsb(128)), 128);
    EXPECT_EQ(PreparationScanner::readExternalStorage(volumesWithUsb(129)), std::nullopt);
    EXPECT_EQ(PreparationScanner::readExternalStorage(FixtureMountedVolumes()), std::nullopt);
}

QString mountTable(const char *name)
{
    return (TestPaths::fixturesDir() + QStringLiteral("/mountinfo/")) + QString::fromLatin1(name);
}

TEST(PreparationScannerExternalStorageTest, CountsUsbAndCardVolumesOfAMountTable)
{
    FakeSysTree tree;
    tree.usbDisk(QStringLiteral("sdb"), QStringLiteral("2-1"), QStringLiteral("removable"));
    const QString stick = FakeSysTree::usbPartition(QStringLiteral("sdb"), QStringLiteral("2-1"));
    // Keys are major:minor device numbers. A mountinfo line names its device the same way, so
    // these entries tie lines of the table to places in the fake tree.
    tree.block(QStringLiteral("8:17"), stick);
    // Swapping the last character for 2 gives the path of the neighbouring partition on the same
    // disk. This relies on the first path ending in a one-digit partition number.
    tree.block(QStringLiteral("8:18"), stick.chopped(1) + QLatin1Char('2'));
    // The card is recognized through its mmc parent device with type SD; the partition added below
    // it has to sit under this same path.
    tree.device(QStringLiteral("platform/sdhci.0/mmc_host/mmc0/mmc0:aaaa"), QStringLiteral("mmc"),
                {{QStringLiteral("type"), QStringLiteral("SD")}});
    tree.block(QStringLiteral("179:1"),
               QStringLiteral("platform/sdhci.0/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0/mmcblk0p1"));
    // The NVMe partitions hang off a plain PCI device, with neither USB nor a card above them, so
    // they must not count.
    tree.device(QStringLiteral("pci0000:00/0000:00:1d.0"), QStringLiteral("pci"));
    tree.block(QStringLiteral("259:1"), QStringLiteral("pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1/nvme0n1p1"));
    tree.block(QStringLiteral("259:2"), QStringLiteral("pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1/nvme0n1p2"));
    // A loop device lives under virtual, with no bus above it, so a volume mounted from it is not
    // external storage.
    tree.block(QStringLiteral("7:3"), QStringLiteral("virtual/block/loop3"));

    const LinuxMountedVolumes volumes(mountTable("workstation.txt"), tree.root());
    // The two partitions of the stick and the SD card; not the NVMe, the shares or the snap.
    EXPECT_EQ(PreparationScanner::readExternalStorage(volumes), 3);
}

TEST(PreparationScannerExternalStorageTest, PseudoMountsDoNotUseUpTheVolumeBudget)
{
    FakeSysTree tree;
    tree.usbDisk(QStringLiteral("sdb"), QStringLiteral("2-1"), QStringLiteral("removable"));
    // This is the single device that the tree describes, so the other volumes in the table have
    // nothing that could make them external.
    tree.block(QStringLiteral("8:17"), FakeSysTree::usbPartition(QStringLiteral("sdb"), QStringLiteral("2-1")));

    // 300 pseudo mounts among 128 volumes, one of them on the USB disk.
    const LinuxMountedVolumes crowded(mountTable("pseudo-crowd.txt"), tree.root());
    // All mounts together come to 428, far above 128. A count comes back because pseudo mounts are
    // left out before the budget is applied.
    EXPECT_EQ(PreparationScanner::readExternalStorage(crowded), 1);
    // 129 volumes are too many to count.
    const LinuxMountedVolumes overBudget(mountTable("over-budget.txt"), tree.root());
    EXPECT_EQ(PreparationScanner::readExternalStorage(overBudget), std::nullopt);
}

// ---- Displays ------------------------------------------------------------------------------

FixtureDisplays displays(int count, int builtIn)
{
    FixtureDisplays fixture;
    // As with the mounts, the list has to exist before the loop appends to it, and an existing
    // empty list means that no display is connected.
    fixture.displayList = QList<OnlineDisplay>();
    // The first builtIn entries are the built-in panels. For displays(3, 1), DP-0 is built in
    // while DP-1 and DP-2 are not, which gives a count of 2.
    for (int index = 0; index < count; ++index)
        fixture.displayList->append(OnlineDisplay{QStringLiteral("DP-%1").arg(index), index < builtIn});
    return fixture;
}

TEST(PreparationScannerDisplaysTest, CountsDisplaysOtherThanBuiltInPanels)
{
    EXPECT_EQ(PreparationScanner::readDisplays(displays(0, 0)), 0);
    EXPECT_EQ(PreparationScanner::readDisplays(displays(1, 1)), 0);
    EXPECT_EQ(PreparationScanner::readDisplays(displays(3, 1)), 2);
    EXPECT_EQ(PreparationScanner::readDisplays(displays(31, 1)), 30);
    // A list of 32 gives no count at all, while 31 with one built-in panel still gives 30. Code
    // that uses the result must keep nullopt apart from 0.
    EXPECT_EQ(PreparationScanner::readDisplays(displays(32, 0)), std::nullopt);
    EXPECT_EQ(PreparationScanner::readDisplays(FixtureDisplays()), std::nullopt);
}

// ---- Startup-volume space ------------------------------------------------------------------

TEST(PreparationScannerStorageTest, MeasuresTheStartupVolumeWhenItIsLocal)
{
    FixtureMountedVolumes volumes;
    VolumeMount root = mountAt(QStringLiteral("/"));
    volumes.mountList = QList<VolumeMount>{root};
    // The figures are available, total and importantUsage. 5000 is more than the 4000 available,
    // hence the true flag in the expected finding.
    volumes.capacities.insert(QStringLiteral("/"), VolumeCapacity{4000, 10000, 5000});
    EXPECT_EQ(PreparationScanner::readStorage(volumes), StorageFinding(4000, true));

    // Of two file systems mounted on "/", the later one is in use.
    VolumeMount share = root;
    // The copy keeps the mount point "/", so the two entries differ in nothing but local, and
    // their order in the list decides the result.
    share.local = false;
    volumes.mountList = QList<VolumeMount>{root, share};
    // The share covers the local volume. Its space is not reported, and the hidden local volume
    // does not step in for it.
    EXPECT_EQ(PreparationScanner::readStorage(volumes), StorageFinding());
    volumes.mountList = QList<VolumeMount>{share, root};
    EXPECT_EQ(PreparationScanner::readStorage(volumes), StorageFinding(4000, true));

    // Without the mount table nothing says the volume is local.
    volumes.mountList.reset();
    EXPECT_EQ(PreparationScanner::readStorage(volumes), StorageFinding());
    // Without capacity there is nothing to measure.
    volumes.mountList = QList<VolumeMount>{root};
    // The local mount is back in the list, so the missing capacity is the only reason left for an
    // empty finding.
    volumes.capacities.clear();
    EXPECT_EQ(PreparationScanner::readStorage(volumes), StorageFinding());
}

// ---- The scan ------------------------------------------------------------------------------

// The platform record's readers are the ones a scan reads through.
TEST(PreparationScannerTest, ReadsThroughThePlatformsReaders)
{
    auto volumes = std::make_shared<FixtureMountedVolumes>(volumesWithUsb(2));
    // The root volume has no device entry and so does not count as external: three mounts give 2.
    // It is needed for the storage reading, which looks for "/".
    volumes->mountList->prepend(mountAt(QStringLiteral("/")));
    volumes->capacities.insert(QStringLiteral("/"), VolumeCapacity{4000, 10000, 5000});
    auto power = std::make_shared<FixturePowerSources>();
    // An empty list, not an unset one. Together with scan(false) it gives NotApplicable; left
    // unset, it would give Unavailable.
    power->sourceList = QList<PowerSourceDescription>{};
    PlatformServices platform;
    platform.mountedVolumes = volumes;
    platform.powerSources = power;
    platform.displays = std::make_shared<FixtureDisplays>(displays(3, 1));

    const PreparationFindings findings = PreparationScanner(platform).scan(false);
    EXPECT_EQ(findings.storage, StorageFinding(4000, true));
    EXPECT_EQ(findings.power, PowerState::NotApplicable);
    EXPECT_EQ(findings.externalStorageVolumes, 2);
    EXPECT_EQ(findings.nonBuiltInDisplays, 2);
}

TEST(PreparationScannerTest, AssemblesTheReadingsStampedWithTheScanTime)
{
    // The functions below write to these locals by reference, so the locals are declared before
    // the scanner that holds the functions.
    QStringList calls;
    std::optional<bool> portableSeen;
    // The functions are passed in the order storage, power, external storage, displays, clock.
    // That is not the order in which scan calls them.
    const PreparationScanner scanner(
        [&] {
            calls << QStringLiteral("storage");
            return StorageFinding(1234, false);
        },
        [&](std::optional<bool> portable) {
            calls << QStringLiteral("power");
            portableSeen = portable;
            return PowerState::Battery;
        },
        [&] {
            calls << QStringLiteral("external");
            return std::optional<int>(2);
        },
        [&] {
            calls << QStringLiteral("displays");
            // An unset count has to pass through unchanged; turning it into 0 would claim that no
            // display is connected.
            return std::optional<int>();
        },
        [&] {
            calls << QStringLiteral("now");
            // The 750 ms show that fractions of a second are cut off: the expected stamp is
            // 09:30:00Z.
            return QDateTime(QDate(2024, 5, 1), QTime(9, 30, 0, 750), Qt::UTC);
        });

    const PreparationFindings findings = scanner.scan(true);

    // The clock comes first, so checkedAt marks the start of the scan and not the moment when the
    // last reading was done.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("now"), QStringLiteral("storage"), QStringLiteral("power"),
                                  QStringLiteral("external"), QStringLiteral("displays")}));
    EXPECT_EQ(portableSeen, true);
    // nonBuiltInDisplays stays at its default here, to match the reading without a value.
    PreparationFindings expected;
    expected.checkedAt = QStringLiteral("2024-05-01T09:30:00Z");
    expected.storage = StorageFinding(1234, false);
    expected.power = PowerState::Battery;
    expected.externalStorageVolumes = 2;
    EXPECT_EQ(findings, expected);
}

TEST(PreparationScannerTest, ScansWithinOneSecondCarryTheSameTime)
{
    // The offset of 7200 seconds is two hours, so 23:59:59 local time has to appear as 21:59:59Z.
    QDateTime now(QDate(2024, 5, 1), QTime(23, 59, 59, 10), Qt::OffsetFromUTC, 7200);
    const PreparationScanner scanner(
        [] { return StorageFinding(); }, [](std::optional<bool>) { return PowerState::Unavailable; },
        [] { return std::optional<int>(); }, [] { return std::optional<int>(); }, [&] { return now; });
    const PreparationFindings first = scanner.scan(std::nullopt);
    // 10 ms plus 980 ms is 990 ms, still the same second. Rounding instead of cutting would move
    // the second stamp to 22:00:00Z and make the findings differ. The clock function captures now
    // by reference, so the next scan sees the new time.
    now = now.addMSecs(980);
    const PreparationFindings second = scanner.scan(std::nullopt);
    EXPECT_EQ(first.checkedAt, QStringLiteral("2024-05-01T21:59:59Z"));
    EXPECT_EQ(first, second);
}

// ---- On this machine -----------------------------------------------------------------------

// Free space changes while other programs write; figures taken around a reading must agree
// with it within this much.
constexpr qint64 kFreeSpaceChurn = 256 * 1024 * 1024;

std::optional<QString> executable(const QString &name)
{
    // Fixed folders are searched instead of PATH, since the PATH of an ordinary user may lack the
    // sbin folders. The first executable match wins.
    for (const char *folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        const QString path = QString::fromLatin1(folder) + name;
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return std::nullopt;
}

std::optional<qint64> dfAvailableBytes(const ProcessToolRunner &runner, const QString &df)
{
    // -B1 makes df count in single bytes, and --output=avail limits the output to a heading and
    // one figure.
    const CommandResult result =
        runner.run(df, {QStringLiteral("-B1"), QStringLiteral("--output=avail"), QStringLiteral("/")}, 30);
    // Trimming first removes the final newline, which would otherwise add an empty third part and
    // fail the check for two lines.
    const QList<QByteArray> lines = result.output.trimmed().split('\n');
    if (!result.succeeded() || lines.size() != 2)
        return std::nullopt;
    // toLongLong returns 0 for text that is not a number, so ok is needed to tell that from a disk
    // that is really full.
    bool ok = false;
    const qint64 bytes = lines.at(1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(bytes) : std::nullopt;
}

TEST(PreparationScannerOnThisMachineTest, StartupVolumeSpaceAgreesWithDf)
{
    const std::optional<QString> df = executable(QStringLiteral("df"));
    if (!df)
        GTEST_SKIP() << "df is not installed";
    const ProcessToolRunner runner;
    // Measuring on both sides of the reading gives a range to compare with, as free space may move
    // in either direction meanwhile.
    const std::optional<qint64> before = dfAvailableBytes(runner, *df);
    const StorageFinding finding = PreparationScanner::readStorage(*PlatformServices::system().mountedVolumes);
    const std::optional<qint64> after = dfAvailableBytes(runner, *df);
    ASSERT_TRUE(before && after) << "df gave no figure for /";

    ASSERT_TRUE(finding.availableBytes.has_value());
    // With 10 GiB before and 9 GiB after, for example, any figure from 8.75 to 10.25 GiB passes.
    // qMin and qMax are needed because space may have been freed as well as used.
    EXPECT_GE(*finding.availableBytes, qMin(*before, *after) - kFreeSpaceChurn);
    EXPECT_LE(*finding.availableBytes, qMax(*before, *after) + kFreeSpaceChurn);
    EXPECT_FALSE(finding.purgeableEstimateIsLarger);
}

TEST(PreparationScannerOnThisMachineTest, GivesCountsRatherThanErrors)
{
    const PreparationFindings findings = PreparationScanner(PlatformServices::system()).scan(false);
    EXPECT_TRUE(parseIsoDate(findings.checkedAt).has_value());
    EXPECT_TRUE(findings.externalStorageVolumes.has_value());
    // A count is expected even if there is no drm folder below /sys/class: that case must give 0,
    // not nullopt.
    if (QDir(QStringLiteral("/sys/class")).exists()) {
        EXPECT_TRUE(findings.nonBuiltInDisplays.has_value());
    }
    if (!QDir(QStringLiteral("/sys/class/drm")).exists()) {
        EXPECT_EQ(findings.nonBuiltInDisplays, 0) << "a computer without graphics has no displays";
    }

    const auto sources = LinuxPowerSources().sources();
    // Testing sources first guards the access to an unset list. In that case hasBattery is false
    // as well, so the check below asks for sources again.
    const bool hasBattery = sources && std::any_of(sources->cbegin(), sources->cend(), [](const auto &source) {
                                return source.type == QStringLiteral("InternalBattery");
                            });
    // With an internal battery the state depends on whether the computer is plugged in, so nothing
    // is asserted then. Without one, scan(false) has to settle on NotApplicable.
    if (sources && !hasBattery) {
        EXPECT_EQ(findings.power, PowerState::NotApplicable);
    }
}

// Runs a tool that the test needs to succeed and gives its output, or the reason it failed.
struct ToolOutcome
{
    bool succeeded = false;
    QString text;
};

ToolOutcome runTool(const QString &path, const QStringList &arguments)
{
    const CommandResult result = ProcessToolRunner().run(path, arguments, 60);
    if (result.succeeded())
        return {true, QString::fromUtf8(result.output).trimmed()};
    return {false, QStringLiteral("%1 %2 exited with %3: %4")
                       .arg(path, arguments.join(QLatin1Char(' ')))
                       .arg(result.status)
                       .arg(result.error.trimmed())};
}

// Undoes one step of the loop-device setup when the test ends, however it ends.
class Undo
{
public:
    Undo(QString tool, QStringList arguments)
        : m_tool(std::move(tool))
        , m_arguments(std::move(arguments))
    {
    }
    // A destructor has no way to return a failure, so the result is dropped on purpose.
    ~Undo() { (void)ProcessToolRunner().run(m_tool, m_arguments, 60); }
    // A copy would run the same undo command a second time when it is destroyed.
    Undo(const Undo &) = delete;
    Undo &operator=(const Undo &) = delete;

private:
    QString m_tool;
    QStringList m_arguments;
};

// A loop device is the Linux form of an attached disk image: mounting one adds a volume but no
// external storage. Seen through a device tree in which that device hangs off a USB port, the
// same mount counts as one more external volume.
TEST(PreparationScannerOnThisMachineTest, AVolumeMountedUnderMediaCountsOnlyOnAnExternalBus)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a loop device needs root";
    const auto losetup = executable(QStringLiteral("losetup"));
    const auto mkfs = executable(QStringLiteral("mkfs.ext4"));
    const auto mount = executable(QStringLiteral("mount"));
    const auto umount = executable(QStringLiteral("umount"));
    if (!losetup || !mkfs || !mount || !umount)
        GTEST_SKIP() << "losetup, mkfs.ext4, mount or umount is missing";
    if (!QDir(QStringLiteral("/media")).exists())
        GTEST_SKIP() << "there is no /media folder";

    QTemporaryDir imageFolder;
    const QString image = imageFolder.filePath(QStringLiteral("volume.img"));
    {
        // The inner block closes the file before mkfs.ext4 opens it. resize alone gives the image
        // its 8 MiB; no data has to be written.
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(8 * 1024 * 1024));
    }
    // -F lets mkfs.ext4 work on a regular file, which it would otherwise question because it is
    // not a block device.
    const ToolOutcome formatted = runTool(*mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), image});
    if (!formatted.succeeded)
        GTEST_SKIP() << formatted.text.toStdString();
    // --find picks an unused loop device and --show prints its path, which becomes attached.text.
    const ToolOutcome attached = runTool(*losetup, {QStringLiteral("--find"), QStringLiteral("--show"), image});
    if (!attached.succeeded)
        GTEST_SKIP() << "no loop device: " << attached.text.toStdString();
    const QString loop = attached.text;
    // Locals are destroyed in reverse order, so this runs after the unmount declared further down.
    // A loop device cannot be released properly while its volume is still mounted. It also runs
    // when a later step skips or fails the test.
    const Undo detach(*losetup, {QStringLiteral("-d"), loop});

    // The dev file in sysfs holds the major:minor number, such as 7:3 for loop3. The fake tree
    // needs that number to match the mount's line in mountinfo.
    QFile numberFile(QStringLiteral("/sys/class/block/") + QFileInfo(loop).fileName() + QStringLiteral("/dev"));
    ASSERT_TRUE(numberFile.open(QIODevice::ReadOnly));
    const QString number = QString::fromLatin1(numberFile.readAll().trimmed());
    FakeSysTree usbTree;
    usbTree.usbDisk(QStringLiteral("sdz"), QStringLiteral("3-1"), QStringLiteral("removable"));
    usbTree.block(number, FakeSysTree::usbPartition(QStringLiteral("sdz"), QStringLiteral("3-1")));
    // This reader takes the real mount table but looks up devices in the fake tree, where the loop
    // device's number leads to a USB partition.
    const LinuxMountedVolumes throughUsb(QStringLiteral("/proc/self/mountinfo"), usbTree.root());
    const LinuxMountedVolumes asItIs;

    // The computer may already have external volumes mounted, so the test compares with counts
    // taken before mounting instead of fixed numbers.
    const std::optional<int> usbBefore = PreparationScanner::readExternalStorage(throughUsb);
    const std::optional<int> realBefore = PreparationScanner::readExternalStorage(asItIs);
    ASSERT_TRUE(usbBefore && realBefore);

    QTemporaryDir mountPoint(QStringLiteral("/media/tessary-test-XXXXXX"));
    ASSERT_TRUE(mountPoint.isValid());
    const ToolOutcome mounted =
        runTool(*mount, {QStringLiteral("-t"), QStringLiteral("ext4"), loop, mountPoint.path()});
    if (!mounted.succeeded)
        GTEST_SKIP() << "cannot mount: " << mounted.text.toStdString();
    // Declared after mountPoint, so the volume is unmounted before the temporary folder under it
    // is removed.
    const Undo unmount(*umount, {mountPoint.path()});

    // Both readers see the same new mount. Just the place of its device in the tree differs, so
    // the bus decides and not the /media path.
    EXPECT_EQ(PreparationScanner::readExternalStorage(throughUsb), *usbBefore + 1);
    EXPECT_EQ(PreparationScanner::readExternalStorage(asItIs), *realBefore);
}

} // namespace
} // namespace corbelan
