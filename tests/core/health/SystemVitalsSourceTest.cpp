/*
 * Tests how SystemVitalsSource turns raw platform readings into an inventory, fast and slow
 * samples and process snapshots. A test fills in fixtures, passes them to a source as
 * PlatformServices, then changes the same fixtures between calls to imitate the passage of time.
 * Rates and loads are differences from the source's previous sample, so the order of the calls and
 * the times passed to them are part of each expected number. Much of the checking is about telling
 * absent, unreadable and zero apart. The last test uses the real Linux readers instead of
 * fixtures.
 */
#include "health/SystemVitalsSource.h"
#include "platform/LinuxInternalBattery.h"
#include "platform/LinuxSMCController.h"
#include "testing/FixtureDisplays.h"
#include "testing/FixtureSMCController.h"
#include "testing/FixtureSystemStatistics.h"
#include "testing/FixtureVitalsPlatform.h"

#include "core/TestPrinters.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstring>

namespace corbelan {
namespace {

// Sample times are passed in rather than read from a clock, so intervals are exact offsets from
// this instant and rates can be compared with exact equality.
const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());

// A process table with no processes; the sampler has tests of its own.
class EmptyProcessTable final : public ProcessTable
{
public:
    bool processIds(QList<qint32> &into) const override
    {
        // The list is emptied before failure is reported, so a caller that reuses its list is not
        // left with old ids.
        into.clear();
        return false;
    }
    std::optional<ProcessUsage> usage(qint32) const override { return std::nullopt; }
    std::optional<QString> name(qint32) const override { return std::nullopt; }
    std::optional<HostTicks> hostTicks() const override { return std::nullopt; }
    quint64 monotonicNanoseconds() const override { return 0; }
};

// One idle process, and host ticks that count how often they are read.
class OneProcessTable final : public ProcessTable
{
public:
    // One id that stays the same on each read gives the source a process it can find again in the
    // next sample.
    bool processIds(QList<qint32> &into) const override
    {
        into = {7};
        return true;
    }
    std::optional<ProcessUsage> usage(qint32) const override { return ProcessUsage{0, 1, 4096}; }
    std::optional<QString> name(qint32) const override { return QStringLiteral("idle"); }
    // The method is const in the interface, which is why the counter is mutable. Tests compare the
    // count to learn whether the source used this table or the ticks of a fast sample.
    std::optional<HostTicks> hostTicks() const override
    {
        ++hostTickReads;
        return host;
    }
    // Each read moves the clock on by one second, so two successive reads are never the same
    // instant and an interval between them can't be zero.
    quint64 monotonicNanoseconds() const override { return clock += 1'000'000'000; }

    HostTicks host;
    mutable int hostTickReads = 0;
    mutable quint64 clock = 0;
};

// Encodes a temperature as signed fixed point with 8 fraction bits, high byte first. 48.5 becomes
// 48.5 * 256 = 12416 = 0x3080, stored as the bytes 0x30 and 0x80. The value must lie from -128 to
// just under 128 to fit in 16 bits.
QByteArray sp78(double celsius)
{
    // Going through qint16 first keeps a negative temperature's two's complement bits; converting
    // a negative double straight to an unsigned type is undefined.
    const auto raw = quint16(qint16(celsius * 256));
    QByteArray bytes;
    bytes.append(char(raw >> 8));
    bytes.append(char(raw & 0xff));
    return bytes;
}

// Copies the bytes of a 4-byte float in the host's own byte order, unlike sp78, which fixes the
// order itself.
QByteArray float32(double value)
{
    const auto single = float(value);
    QByteArray bytes(4, 0);
    std::memcpy(bytes.data(), &single, 4);
    return bytes;
}

// Holds the fixtures by shared pointer, so a source built from services() sees later changes made
// through this struct. That is how a test alters counters between two samples without building a
// new source.
struct Platform
{
    std::shared_ptr<FixtureSystemStatistics> statistics = std::make_shared<FixtureSystemStatistics>();
    std::shared_ptr<FixtureGraphicsAccelerators> graphics = std::make_shared<FixtureGraphicsAccelerators>();
    std::shared_ptr<FixtureSMCController> smc = std::make_shared<FixtureSMCController>();
    std::shared_ptr<FixturePowerAssertions> assertions = std::make_shared<FixturePowerAssertions>();
    std::shared_ptr<FixtureInternalBattery> battery = std::make_shared<FixtureInternalBattery>();
    std::shared_ptr<FixtureStartupVolume> volume = std::make_shared<FixtureStartupVolume>();
    std::shared_ptr<FixtureDisplays> displays = std::make_shared<FixtureDisplays>();

    // Starts with a controller that can't be reached and two cores that were busy for 10 and 30 of
    // 100 ticks, which the first fast sample reads as loads of 0.1 and 0.3.
    Platform()
    {
        smc->reachable = false;
        statistics->ticks = QList<ProcessorTicks>{{10, 100}, {30, 100}};
    }

    [[nodiscard]] PlatformServices services() const
    {
        PlatformServices platform;
        platform.systemStatistics = statistics;
        platform.graphics = graphics;
        platform.smc = smc;
        // The process table is made anew on each call and isn't kept here, so a test that needs
        // processes replaces this member before constructing its source.
        platform.processes = std::make_shared<EmptyProcessTable>();
        platform.powerAssertions = assertions;
        platform.battery = battery;
        platform.startupVolume = volume;
        platform.displays = displays;
        return platform;
    }

    // Adds one controller key with its type and raw bytes. It also makes the controller reachable,
    // so a test that adds no key keeps the unreachable default.
    void key(const char *name, const char *type, QByteArray bytes)
    {
        smc->reachable = true;
        smc->keys.insert(QString::fromLatin1(name), {QString::fromLatin1(type), std::move(bytes), 0});
    }
};

TEST(SystemVitalsSourceTest, WithoutAControllerTemperaturesAndFansAreUnavailable)
{
    // A computer without a controller is told so; one whose controller refused, that it refused.
    const struct
    {
        bool present;
        const char *temperatures;
        const char *fans;
    } controllers[] = {
        {false, "This computer has no system management controller, so its temperature sensors can’t be read.",
         "This computer has no system management controller, so its fan speeds can’t be read."},
        {true, "This Mac’s system management controller didn’t accept a read-only connection.",
         "Fan speeds come from the system management controller, which didn’t respond."},
    };
    // The controller is unreachable in both rounds, as no key is added; only its presence differs,
    // and that alone must select the message.
    for (const auto &controller : controllers) {
        Platform platform;
        platform.smc->present = controller.present;
        const SensorInventory inventory = SystemVitalsSource(platform.services()).discover();
        EXPECT_EQ(inventory.temperatures, MetricAvailability::unavailable(QString::fromUtf8(controller.temperatures)));
        EXPECT_EQ(inventory.fans, MetricAvailability::unavailable(QString::fromUtf8(controller.fans)));
    }

    Platform platform;
    // The accelerator's values are utilization in percent, temperature and power. This one reports
    // just a temperature, so it is counted and gives a reading while GPU utilization stays
    // unavailable.
    platform.graphics->accelerators = {{std::nullopt, 61, std::nullopt}};
    platform.displays->displayList = QList<OnlineDisplay>{{QStringLiteral("eDP-1"), true}};
    SystemVitalsSource source(platform.services());
    const SensorInventory inventory = source.discover();
    EXPECT_EQ(inventory.battery, MetricAvailability::notPresent());
    EXPECT_EQ(inventory.gpu,
              MetricAvailability::unavailable(QStringLiteral("The graphics driver doesn’t publish utilization.")));
    EXPECT_EQ(inventory.speedLimit, MetricAvailability::notPresent());
    EXPECT_EQ(inventory.graphicsAccelerators, 1);
    ASSERT_TRUE(inventory.profile.has_value());
    // Without an answer from the controller the fans are unknown, which is not the same as false;
    // the battery on the next line is known to be absent.
    EXPECT_EQ(inventory.profile->hasFans, std::nullopt);
    EXPECT_EQ(inventory.profile->hasBattery, false);
    EXPECT_EQ(inventory.profile->displayCount, 1);

    const VitalsSample sample = source.sampleFast(kStart);
    // With no controller sensor for the GPU, the driver's 61 degrees is used instead, under the
    // key "driver".
    EXPECT_EQ(sample.temperatures, (QList<TemperatureReading>{{QStringLiteral("driver"), QStringLiteral("GPU (driver)"),
                                                               TemperatureReading::Kind::Gpu, 61}}));
    EXPECT_TRUE(sample.fans.isEmpty());
}

TEST(SystemVitalsSourceTest, ReadsTheControllersChosenSensorsAndFans)
{
    Platform platform;
    platform.key("TC0P", "sp78", sp78(48.5));
    platform.key("TG0D", "sp78", sp78(55));
    // This key is not among the sensors the source picks, so its 99 degrees must be missing from
    // the sample even though the value can be read.
    platform.key("TZZZ", "sp78", sp78(99));
    platform.key("FNum", "ui8 ", QByteArray(1, 1));
    platform.key("F0Ac", "flt ", float32(2160));
    platform.key("F0Mx", "flt ", float32(6200));
    // The third accelerator's utilization and power are implausible on purpose: they must be
    // dropped without discarding the readings of the other two.
    platform.graphics->accelerators = {{30, 61, 5}, {70, 50, 12}, {150, 130, 600}};
    SystemVitalsSource source(platform.services());
    const SensorInventory inventory = source.discover();
    EXPECT_EQ(inventory.temperatures, MetricAvailability::available());
    EXPECT_EQ(inventory.fans, MetricAvailability::available());
    EXPECT_EQ(inventory.gpu, MetricAvailability::available());
    EXPECT_EQ(inventory.profile->hasFans, true);

    const VitalsSample sample = source.sampleFast(kStart);
    // The controller's own graphics sensor keeps the driver's temperature out.
    EXPECT_EQ(sample.temperatures,
              (QList<TemperatureReading>{
                  {QStringLiteral("TC0P"), QStringLiteral("CPU proximity"), TemperatureReading::Kind::Cpu, 48.5},
                  {QStringLiteral("TG0D"), QStringLiteral("GPU"), TemperatureReading::Kind::Gpu, 55}}));
    // Just a current speed and a maximum were supplied for fan 0, so the remaining optional values
    // must stay absent rather than become 0.
    EXPECT_EQ(sample.fans, (QList<FanReading>{{0, 2160, std::nullopt, 6200, std::nullopt, true}}));
    // The highest plausible utilization wins, as a fraction: 70 percent gives 0.7, where a mean of
    // 30 and 70 would give 0.5 and the 150 is ignored.
    EXPECT_EQ(sample.gpuUtilization, 0.7);
    // Power is summed over the accelerators: 5 + 12 = 17, with the 600 left out.
    EXPECT_EQ(sample.gpuPowerWatts, 17.0);
}

TEST(SystemVitalsSourceTest, FanAvailabilityFollowsTheCountAndTheReadings)
{
    Platform none;
    none.key("TC0P", "sp78", sp78(48.5));
    // A count of zero is a definite answer, so the fans are not present and hasFans is false
    // instead of unknown.
    none.key("FNum", "ui8 ", QByteArray(1, 0));
    SystemVitalsSource noFans(none.services());
    const SensorInventory withoutFans = noFans.discover();
    EXPECT_EQ(withoutFans.fans, MetricAvailability::notPresent());
    EXPECT_EQ(withoutFans.profile->hasFans, false);

    Platform silent;
    // 2 degrees is decoded but rejected as implausible. As it is the only sensor, temperatures as
    // a whole become unavailable.
    silent.key("TC0P", "sp78", sp78(2));
    // Two fans are counted, but the first reports an implausible 20000 and the second has no speed
    // key, so neither yields a reading. The nonzero count is what makes this unavailable rather
    // than not present.
    silent.key("FNum", "ui8 ", QByteArray(1, 2));
    silent.key("F0Ac", "flt ", float32(20000));
    SystemVitalsSource silentFans(silent.services());
    const SensorInventory listed = silentFans.discover();
    EXPECT_EQ(listed.fans,
              MetricAvailability::unavailable(QStringLiteral("Fans are listed but didn’t report a speed.")));
    EXPECT_EQ(listed.temperatures, MetricAvailability::unavailable(QStringLiteral(
                                       "No temperature sensors Tessary recognizes reported a plausible reading.")));
}

// A system without a whole disk (a container) measures no disk: the rates stay absent rather
// than reading 0 B/s, while the network still gives its rates.
TEST(SystemVitalsSourceTest, NoDiskGivesNoDiskRates)
{
    // The first case is a disk list that couldn't be read, the second a list that was read and is
    // empty. The value streamed after the checks tells which one failed.
    for (const std::optional<QList<DeviceCounters>> &disks :
         {std::optional<QList<DeviceCounters>>(), std::optional<QList<DeviceCounters>>(QList<DeviceCounters>{})}) {
        Platform platform;
        platform.statistics->disks = disks;
        platform.statistics->interfaces = QList<DeviceCounters>{{QStringLiteral("eth0"), 0, 0}};
        SystemVitalsSource source(platform.services());
        (void)source.sampleFast(kStart);
        platform.statistics->interfaces = QList<DeviceCounters>{{QStringLiteral("eth0"), 1500, 0}};
        const VitalsSample second = source.sampleFast(kStart.addMSecs(1500));
        EXPECT_EQ(second.diskReadBytesPerSecond, std::nullopt) << disks.has_value();
        EXPECT_EQ(second.diskWriteBytesPerSecond, std::nullopt) << disks.has_value();
        // 1500 bytes over 1.5 seconds is 1000 bytes per second, which shows that the interval
        // itself was long enough for a disk rate.
        EXPECT_EQ(second.networkInBytesPerSecond, 1000.0);
    }
}

TEST(SystemVitalsSourceTest, RatesNeedAnIntervalAndDevicesSeenTwice)
{
    Platform platform;
    platform.statistics->disks = QList<DeviceCounters>{{QStringLiteral("sda"), 1000, 1000}};
    platform.statistics->interfaces = QList<DeviceCounters>{{QStringLiteral("eth0"), 0, 0}};
    SystemVitalsSource source(platform.services());
    // The first sample has nothing to compare with, so it gives no disk rate and only stores the
    // counters.
    const VitalsSample primed = source.sampleFast(kStart);
    EXPECT_EQ(primed.diskReadBytesPerSecond, std::nullopt);
    EXPECT_EQ(primed.perCore, (QList<double>{0.1, 0.3})) << "the first loads are averages since start-up";

    platform.statistics->disks = QList<DeviceCounters>{{QStringLiteral("sda"), 1100, 1000}};
    // The interval is too short for a rate, yet this sample still replaces the stored counters and
    // time, and the next rates start from it.
    EXPECT_EQ(source.sampleFast(kStart.addMSecs(40)).diskReadBytesPerSecond, std::nullopt) << "0.04 s gives no rate";

    // 1.5 s later, measured from the second sample; a disk plugged in meanwhile adds nothing.
    platform.statistics->disks =
        QList<DeviceCounters>{{QStringLiteral("sda"), 2600, 4000}, {QStringLiteral("sdb"), 900'000'000, 900'000'000}};
    platform.statistics->interfaces = QList<DeviceCounters>{{QStringLiteral("eth0"), 3000, 1500}};
    platform.statistics->ticks = QList<ProcessorTicks>{{60, 200}, {30, 200}};
    const VitalsSample third = source.sampleFast(kStart.addMSecs(1540));
    // sda read 2600 - 1100 = 1500 bytes in 1540 - 40 = 1500 ms, so 1000 per second; it wrote 4000
    // - 1000 = 3000, so 2000. Counting sdb, which has no earlier counters, would add hundreds of
    // millions.
    EXPECT_EQ(third.diskReadBytesPerSecond, 1000.0);
    EXPECT_EQ(third.diskWriteBytesPerSecond, 2000.0);
    EXPECT_EQ(third.networkInBytesPerSecond, 2000.0);
    EXPECT_EQ(third.networkOutBytesPerSecond, 1000.0);
    // The first core gained 50 busy ticks out of 100 and the second 0 out of 100. The overall load
    // is 50 of 200 ticks, or 0.25.
    EXPECT_EQ(third.perCore, (QList<double>{0.5, 0.0}));
    EXPECT_EQ(third.cpu, 0.25);

    // An interface counter that drops gives no rate once, then rates again.
    platform.statistics->interfaces = QList<DeviceCounters>{{QStringLiteral("eth0"), 10, 10}};
    // The counter fell from 3000 to 10, and a subtraction would give a negative or wrapped rate.
    // The lower value becomes the new base, so the next sample yields (1510 - 10) / 1.5 = 1000.
    EXPECT_EQ(source.sampleFast(kStart.addMSecs(3040)).networkInBytesPerSecond, std::nullopt);
    platform.statistics->interfaces = QList<DeviceCounters>{{QStringLiteral("eth0"), 1510, 10}};
    EXPECT_EQ(source.sampleFast(kStart.addMSecs(4540)).networkInBytesPerSecond, 1000.0);
}

// Begins with slow fixtures left at their defaults, where each reading must be absent, then
// supplies answers one at a time to the same source.
TEST(SystemVitalsSourceTest, SlowReadingsNeverClaimWhatCouldNotBeRead)
{
    Platform platform;
    SystemVitalsSource source(platform.services());
    SlowVitals slow = source.sampleSlow(kStart);
    EXPECT_EQ(slow.battery, std::nullopt);
    EXPECT_EQ(slow.startupDisk, std::nullopt);
    EXPECT_EQ(slow.sleepBlockers, std::nullopt) << "an unreadable list is not an empty one";
    EXPECT_EQ(slow.displayCount, std::nullopt);

    // A volume whose free space is unknown gives no reading rather than a full disk.
    platform.volume->answer = StartupCapacity{std::nullopt, 500'000, std::nullopt, std::nullopt};
    EXPECT_EQ(source.sampleSlow(kStart).startupDisk, std::nullopt);
    // A total of zero is rejected even though free space is given, since a volume of no size can't
    // be a meaningful reading.
    platform.volume->answer = StartupCapacity{std::nullopt, 0, 10, 10};
    EXPECT_EQ(source.sampleSlow(kStart).startupDisk, std::nullopt);
    // With two free-space figures the first is taken, 300'000 rather than 200'000, and a volume
    // without a name gets the fallback "Startup disk".
    platform.volume->answer = StartupCapacity{std::nullopt, 500'000, 300'000, 200'000};
    EXPECT_EQ(source.sampleSlow(kStart).startupDisk,
              (StorageReading{QStringLiteral("Startup disk"), 500'000, 300'000}));
    // When the first figure is missing the second one is used, and the volume's own name replaces
    // the fallback.
    platform.volume->answer = StartupCapacity{QStringLiteral("Macintosh HD"), 500'000, std::nullopt, 200'000};
    EXPECT_EQ(source.sampleSlow(kStart).startupDisk,
              (StorageReading{QStringLiteral("Macintosh HD"), 500'000, 200'000}));

    // One known property is enough for a battery reading; the charge was not supplied and must
    // stay absent, not turn into 0 percent.
    platform.battery->registry = {{QStringLiteral("CycleCount"), 12}};
    // Calling emplace() without arguments makes the optional hold an empty list, meaning the list
    // was read and nothing blocks sleep.
    platform.assertions->assertions.emplace();
    slow = source.sampleSlow(kStart);
    ASSERT_TRUE(slow.battery.has_value());
    EXPECT_EQ(slow.battery->cycleCount, 12);
    EXPECT_EQ(slow.battery->percent, std::nullopt);
    EXPECT_EQ(slow.sleepBlockers, QList<SleepBlocker>{});
}

// A process sample on the tick of a fast sample takes the host's ticks the fast sample read, so
// /proc/stat is read once a tick; alone it reads them from the process table.
TEST(SystemVitalsSourceTest, AProcessSampleSharesTheFastSamplesProcessorTicks)
{
    Platform platform;
    // The table is swapped in this copy before the source is built, and the test keeps its own
    // pointer to read the counter afterwards.
    PlatformServices services = platform.services();
    const auto table = std::make_shared<OneProcessTable>();
    services.processes = table;
    SystemVitalsSource source(services);

    (void)source.sampleFast(kStart);
    ASSERT_TRUE(source.sampleProcesses(kStart, 8).has_value());
    platform.statistics->ticks = QList<ProcessorTicks>{{60, 200}, {30, 200}};
    (void)source.sampleFast(kStart.addMSecs(1500));
    const std::optional<ProcessSnapshot> shared = source.sampleProcesses(kStart.addMSecs(1500), 8);
    ASSERT_TRUE(shared.has_value());
    // The load is scaled by the number of cores, so two full cores would be 200. Here 50 busy
    // ticks of 200 on two cores give 50.
    EXPECT_EQ(shared->allCPUPercent, 2 * (50.0 / 200.0) * 100) << "busy 40 of 200 ticks, then 90 of 400";
    EXPECT_EQ(table->hostTickReads, 0);

    // No fast sample in between: the ticks come from the table, measured against the last ones.
    table->host = HostTicks{190, 600, 2};
    const std::optional<ProcessSnapshot> alone = source.sampleProcesses(kStart.addMSecs(3000), 8);
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(table->hostTickReads, 1);
    EXPECT_EQ(alone->allCPUPercent, 2 * (100.0 / 200.0) * 100);

    // A fast sample whose ticks could not be read leaves the table to read them.
    platform.statistics->ticks.reset();
    (void)source.sampleFast(kStart.addMSecs(4500));
    (void)source.sampleProcesses(kStart.addMSecs(4500), 8);
    // The count goes from 1 to 2: a fast sample taken at the same time is not enough, it must also
    // have obtained ticks.
    EXPECT_EQ(table->hostTickReads, 2);
}

// The real readers of this machine.
TEST(SystemVitalsSourceTest, MeasuresThisMachine)
{
    SystemVitalsSource source(PlatformServices::system());
    const SensorInventory inventory = source.discover();
    const VitalsSample sample = source.sampleFast(QDateTime::currentDateTimeUtc());
    // A single sample suffices here because the first load is an average since start-up and needs
    // no earlier one.
    ASSERT_TRUE(sample.cpu.has_value());
    EXPECT_GE(*sample.cpu, 0.0);
    EXPECT_LE(*sample.cpu, 1.0);
    ASSERT_TRUE(sample.memory.has_value());
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    const QByteArray firstLine = meminfo.readLine();
    // The expected total is parsed from the number after the colon and converted from kibibytes: a
    // first line with 16384 kB would mean 16384 * 1024 = 16777216 bytes.
    EXPECT_EQ(sample.memory->totalBytes,
              firstLine.mid(firstLine.indexOf(':') + 1).trimmed().split(' ').value(0).toULongLong() * 1024);

    // Hardware differs between machines, so the wording is checked only where the real reader
    // finds no controller; the battery check below is conditional for the same reason.
    if (!LinuxSMCController().isPresent()) {
        EXPECT_EQ(inventory.temperatures,
                  MetricAvailability::unavailable(QStringLiteral("This computer has no system management controller, "
                                                                 "so its temperature sensors can’t be read.")));
    }
    if (!LinuxInternalBattery().powerSourceDescription()) {
        EXPECT_EQ(inventory.battery, MetricAvailability::notPresent());
    }
    // The second argument is 0 here, and the total count must still be positive, as at least this
    // test's own process is running.
    const std::optional<ProcessSnapshot> processes = source.sampleProcesses(QDateTime::currentDateTimeUtc(), 0);
    ASSERT_TRUE(processes.has_value());
    EXPECT_GT(processes->totalCount, 0);
}

} // namespace
} // namespace corbelan
