#include "platform/LinuxSystemStatistics.h"
#include "platform/LinuxGraphicsAccelerators.h"
#include "platform/LinuxInternalBattery.h"
#include "platform/LinuxStartupVolume.h"

#include "core/TestPrinters.h"
#include "core/platform/FakeSysTree.h"

#include <QDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::FakeSysTree;

TEST(LinuxSystemStatisticsTest, ReadsTicksPerProcessorWithoutTheAggregate)
{
    const QByteArray stat = "cpu  100 10 50 800 40 5 5 0 7 0\n"
                            "cpu0 60 10 20 400 20 5 5 0 7 0\n"
                            "cpu1 40 0 30 400 20 0 0 0 0 0\n"
                            "intr 12345\n";
    EXPECT_EQ(LinuxSystemStatistics::parseProcessorTicks(stat), (QList<ProcessorTicks>{{100, 520}, {70, 490}}));
}

TEST(LinuxSystemStatisticsTest, MapsMeminfoAndPressure)
{
    const QByteArray meminfo = "MemTotal:       16000 kB\nMemFree:         1000 kB\nMemAvailable:    6000 kB\n"
                               "Buffers:          500 kB\nCached:          3000 kB\nSwapTotal:       2000 kB\n"
                               "SwapFree:         1500 kB\nUnevictable:       64 kB\nZswap:            128 kB\n";
    MemoryReading expected;
    expected.totalBytes = 16000ULL * 1024;
    expected.usedBytes = 10000ULL * 1024;
    expected.wiredBytes = 64ULL * 1024;
    expected.compressedBytes = 128ULL * 1024;
    expected.cachedBytes = 3500ULL * 1024;
    expected.swapUsedBytes = 500ULL * 1024;
    EXPECT_EQ(LinuxSystemStatistics::parseMemory(meminfo, std::nullopt), expected);

    const struct
    {
        QByteArray pressure;
        std::optional<MemoryPressure> level;
    } cases[] = {
        {"some avg10=0.50 avg60=0.10 avg300=0.00 total=1\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0",
         MemoryPressure::Normal},
        {"some avg10=12.00 avg60=3.00 avg300=1.00 total=9\nfull avg10=4.00 avg60=1.00 avg300=0.00 total=5",
         MemoryPressure::Warning},
        {"some avg10=40.00 avg60=3.00 avg300=1.00 total=9\nfull avg10=15.00 avg60=1.00 avg300=0.00 total=5",
         MemoryPressure::Critical},
        {"garbage", std::nullopt},
    };
    for (const auto &row : cases)
        EXPECT_EQ(LinuxSystemStatistics::parsePressure(row.pressure), row.level) << row.pressure.constData();
    EXPECT_EQ(LinuxSystemStatistics::parseMemory("MemTotal: 1 kB\n", std::nullopt), std::nullopt);
}

TEST(LinuxSystemStatisticsTest, CountsWholeDisksAndInterfacesButLoopback)
{
    FakeSysTree proc;
    FakeSysTree sys;
    proc.file(QStringLiteral("diskstats"), QStringLiteral("   8       0 sda 100 0 2000 0 50 0 4000 0 0 0 0\n"
                                                          "   8       1 sda1 100 0 2000 0 50 0 4000 0 0 0 0\n"
                                                          "   7       0 loop0 9 0 9000 0 0 0 0 0 0 0 0\n"
                                                          " 259       0 nvme0n1 1 0 10 0 1 0 20 0 0 0 0"));
    sys.file(QStringLiteral("block/sda/device/model"), QStringLiteral("Disk"));
    sys.file(QStringLiteral("block/nvme0n1/device/model"), QStringLiteral("Disk"));
    sys.file(QStringLiteral("block/loop0/size"), QStringLiteral("0"));
    proc.file(QStringLiteral("net/dev"),
              QStringLiteral("Inter-|   Receive                            |  Transmit\n"
                             " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets\n"
                             "    lo: 9999 10 0 0 0 0 0 0 9999 10 0 0 0 0 0 0\n"
                             "  eth0: 1500 10 0 0 0 0 0 0 700 5 0 0 0 0 0 0"));
    const LinuxSystemStatistics statistics(proc.root(), sys.root());
    EXPECT_EQ(statistics.diskCounters(),
              (QList<DeviceCounters>{{QStringLiteral("sda"), 2000ULL * 512, 4000ULL * 512},
                                     {QStringLiteral("nvme0n1"), 10ULL * 512, 20ULL * 512}}));
    EXPECT_EQ(statistics.networkCounters(), (QList<DeviceCounters>{{QStringLiteral("eth0"), 1500, 700}}));
    EXPECT_EQ(statistics.processorBrand(), std::nullopt);
    EXPECT_EQ(statistics.memory(), std::nullopt);
    EXPECT_FALSE(statistics.isAppleSilicon());

    // A container sees only partitions, loop and mapped devices: no disk was measured.
    FakeSysTree container;
    container.file(QStringLiteral("diskstats"), QStringLiteral("   7       0 loop0 9 0 9000 0 0 0 0 0 0 0 0\n"
                                                               " 253       0 dm-0 9 0 9000 0 0 0 0 0 0 0 0"));
    EXPECT_EQ(LinuxSystemStatistics(container.root(), sys.root()).diskCounters(), std::nullopt);
}

// Which devices are whole disks is looked up in /sys once and remembered until the names in
// diskstats change: a device link that goes away unseen changes nothing, a new name or one that
// is gone makes every name be looked up again.
TEST(LinuxSystemStatisticsTest, RemembersTheWholeDisksUntilTheDeviceNamesChange)
{
    FakeSysTree proc;
    FakeSysTree sys;
    const QString sda = QStringLiteral("   8       0 sda 100 0 2000 0 50 0 4000 0 0 0 0\n");
    const QString sda1 = QStringLiteral("   8       1 sda1 100 0 2000 0 50 0 4000 0 0 0 0\n");
    const QString sdb = QStringLiteral("   8      16 sdb 1 0 30 0 1 0 40 0 0 0 0\n");
    sys.file(QStringLiteral("block/sda/device/model"), QStringLiteral("Disk"));
    sys.file(QStringLiteral("block/sdb/device/model"), QStringLiteral("Disk"));
    const LinuxSystemStatistics statistics(proc.root(), sys.root());
    const DeviceCounters sdaCounters{QStringLiteral("sda"), 2000ULL * 512, 4000ULL * 512};
    const DeviceCounters sdbCounters{QStringLiteral("sdb"), 30ULL * 512, 40ULL * 512};

    proc.file(QStringLiteral("diskstats"), sda + sda1);
    EXPECT_EQ(statistics.diskCounters(), QList<DeviceCounters>{sdaCounters});
    ASSERT_TRUE(QDir(sys.root() + QStringLiteral("/block/sda")).removeRecursively());
    EXPECT_EQ(statistics.diskCounters(), QList<DeviceCounters>{sdaCounters}) << "the same names: remembered";

    const struct
    {
        const char *change;
        QString diskstats;
        std::optional<QList<DeviceCounters>> disks;
    } cases[] = {
        {"a disk added", sda + sda1 + sdb, QList<DeviceCounters>{sdbCounters}},
        {"the same names again", sda + sda1 + sdb, QList<DeviceCounters>{sdbCounters}},
        {"a partition gone", sda + sdb, QList<DeviceCounters>{sdbCounters}},
        {"a disk gone", sda, std::nullopt},
    };
    for (const auto &row : cases) {
        proc.file(QStringLiteral("diskstats"), row.diskstats);
        EXPECT_EQ(statistics.diskCounters(), row.disks) << row.change;
    }
    // A link that appears later is found only once the names change again.
    sys.file(QStringLiteral("block/sda/device/model"), QStringLiteral("Disk"));
    EXPECT_EQ(statistics.diskCounters(), std::nullopt) << "the same names: remembered";
    proc.file(QStringLiteral("diskstats"), sda1 + sda);
    EXPECT_EQ(statistics.diskCounters(), std::optional(QList<DeviceCounters>{sdaCounters})) << "names reordered";
}

TEST(LinuxSystemStatisticsTest, ReadsThisMachine)
{
    const LinuxSystemStatistics statistics;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    const QByteArray firstLine = meminfo.readLine();
    const quint64 totalKilobytes =
        firstLine.mid(firstLine.indexOf(':') + 1).trimmed().split(' ').value(0).toULongLong();
    const std::optional<MemoryReading> memory = statistics.memory();
    ASSERT_TRUE(memory.has_value());
    EXPECT_EQ(memory->totalBytes, totalKilobytes * 1024);
    EXPECT_LE(memory->usedBytes, memory->totalBytes);
    const std::optional<QList<ProcessorTicks>> ticks = statistics.processorTicks();
    ASSERT_TRUE(ticks.has_value());
    EXPECT_EQ(ticks->size(), sysconf(_SC_NPROCESSORS_CONF));
}

TEST(LinuxGraphicsAcceleratorsTest, ReadsCardsFromDrmAndHwmon)
{
    FakeSysTree sys;
    sys.file(QStringLiteral("class/drm/card0/device/gpu_busy_percent"), QStringLiteral("37"));
    sys.file(QStringLiteral("class/drm/card0/device/hwmon/hwmon4/temp1_input"), QStringLiteral("54000"));
    sys.file(QStringLiteral("class/drm/card0/device/hwmon/hwmon4/power1_average"), QStringLiteral("12500000"));
    sys.file(QStringLiteral("class/drm/card0-HDMI-A-1/status"), QStringLiteral("connected"));
    sys.file(QStringLiteral("class/drm/card1/device/vendor"), QStringLiteral("0x1234"));
    sys.file(QStringLiteral("class/drm/renderD128/device/vendor"), QStringLiteral("0x1234"));
    EXPECT_EQ(LinuxGraphicsAccelerators(sys.root()).statistics(), (QList<AcceleratorStatistics>{{37, 54, 12.5}, {}}));
}

// The cards and their files are found once and read on every call: a changed figure shows at
// once, a new card at the next look, and a file that went away makes the next call look again.
TEST(LinuxGraphicsAcceleratorsTest, ReadsWhatItFoundAndLooksAgainWhenAFileGoesAway)
{
    FakeSysTree sys;
    const auto busy = [&sys](const char *card, int percent) {
        sys.file(QStringLiteral("class/drm/%1/device/gpu_busy_percent").arg(QLatin1String(card)),
                 QString::number(percent));
    };
    const auto busyOnly = [](double percent) { return AcceleratorStatistics{percent, std::nullopt, std::nullopt}; };
    busy("card0", 10);
    const LinuxGraphicsAccelerators hourly(sys.root(), std::chrono::hours(1));
    EXPECT_EQ(hourly.statistics(), QList<AcceleratorStatistics>{busyOnly(10)});
    busy("card0", 55);
    busy("card1", 20);
    EXPECT_EQ(hourly.statistics(), QList<AcceleratorStatistics>{busyOnly(55)})
        << "read again; the new card not looked for";
    ASSERT_TRUE(QFile::remove(sys.root() + QStringLiteral("/class/drm/card0/device/gpu_busy_percent")));
    EXPECT_EQ(hourly.statistics(), QList<AcceleratorStatistics>{{}}) << "a file that went away reads nothing";
    EXPECT_EQ(hourly.statistics(), (QList<AcceleratorStatistics>{{}, busyOnly(20)})) << "the next call looks again";

    busy("card2", 70);
    EXPECT_EQ(LinuxGraphicsAccelerators(sys.root(), std::chrono::milliseconds(0)).statistics(),
              (QList<AcceleratorStatistics>{{}, busyOnly(20), busyOnly(70)}))
        << "looking on every call finds a new card at once";
}

TEST(LinuxInternalBatteryTest, DescribesTheSystemBatteryInBothDictionaries)
{
    FakeSysTree sys;
    const QString folder = QStringLiteral("class/power_supply/");
    sys.file(folder + QStringLiteral("hidpp_battery_0/type"), QStringLiteral("Battery"));
    sys.file(folder + QStringLiteral("hidpp_battery_0/scope"), QStringLiteral("Device"));
    sys.file(folder + QStringLiteral("AC/type"), QStringLiteral("Mains"));
    sys.file(folder + QStringLiteral("AC/online"), QStringLiteral("1"));
    sys.file(folder + QStringLiteral("BAT0/type"), QStringLiteral("Battery"));
    sys.file(folder + QStringLiteral("BAT0/status"), QStringLiteral("Not charging"));
    sys.file(folder + QStringLiteral("BAT0/capacity"), QStringLiteral("81"));
    sys.file(folder + QStringLiteral("BAT0/cycle_count"), QStringLiteral("312"));
    sys.file(folder + QStringLiteral("BAT0/charge_full"), QStringLiteral("4200000"));
    sys.file(folder + QStringLiteral("BAT0/charge_full_design"), QStringLiteral("5000000"));
    sys.file(folder + QStringLiteral("BAT0/temp"), QStringLiteral("305"));
    const LinuxInternalBattery battery(sys.root());
    EXPECT_EQ(battery.powerSourceDescription(),
              (QVariantMap{{QStringLiteral("Type"), QStringLiteral("InternalBattery")},
                           {QStringLiteral("Current Capacity"), qint64(81)},
                           {QStringLiteral("Max Capacity"), qint64(100)},
                           {QStringLiteral("Is Charging"), false},
                           {QStringLiteral("Power Source State"), QStringLiteral("AC Power")}}));
    EXPECT_EQ(battery.registryProperties(), (QVariantMap{{QStringLiteral("CycleCount"), qint64(312)},
                                                         {QStringLiteral("DesignCapacity"), qint64(5000000)},
                                                         {QStringLiteral("AppleRawMaxCapacity"), qint64(4200000)},
                                                         {QStringLiteral("Temperature"), qint64(3050)}}));

    FakeSysTree desktop;
    desktop.file(folder + QStringLiteral("AC/type"), QStringLiteral("Mains"));
    EXPECT_EQ(LinuxInternalBattery(desktop.root()).powerSourceDescription(), std::nullopt);
    EXPECT_TRUE(LinuxInternalBattery(desktop.root()).registryProperties().isEmpty());
}

TEST(LinuxStartupVolumeTest, ReadsTheRootCapacities)
{
    const std::optional<StartupCapacity> root = LinuxStartupVolume().capacity();
    ASSERT_TRUE(root.has_value());
    EXPECT_GT(root->totalBytes.value_or(0), 0);
    EXPECT_LE(root->availableBytes.value_or(-1), *root->totalBytes);
    EXPECT_EQ(LinuxStartupVolume(QStringLiteral("/nonexistent/volume")).capacity(), std::nullopt);
}

} // namespace
} // namespace corbelan
