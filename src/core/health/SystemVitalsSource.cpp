/*
 * Gathers the computer's readings from the platform services: fast vitals, slow vitals and process
 * samples. discover() comes first, because it opens the controller, picks the temperature keys and
 * counts the fans that later fast samples rely on; it then takes one sample of each kind to judge
 * what is available. Loads and rates are differences, so the processor ticks and the disk and
 * network counters of the last good reading are kept between calls. sampleFast() also leaves the
 * host's ticks behind for the next sampleProcesses().
 */
#include "health/SystemVitalsSource.h"

#include "health/SMCReader.h"
#include "health/SMCSensorCatalog.h"
#include "health/SessionAnalyzerWording.h"
#include "health/SleepAssertions.h"
#include "platform/Displays.h"
#include "platform/GraphicsAccelerators.h"
#include "platform/InternalBattery.h"
#include "platform/SMCTransport.h"
#include "platform/StartupVolume.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace corbelan {
namespace {

// The controller scan at discovery is bounded; real controllers list a few hundred to two
// thousand keys.
constexpr qint64 kKeyScanLimit = 4096;
// The upper bound for one accelerator's figure, not for their sum; a higher value is ignored, not
// clamped.
constexpr double kMaximumGraphicsWatts = 500;

// Turns a raw controller value into a count, with 0 for a missing, infinite or NaN value. The
// fraction is dropped, so 2.7 gives 2.
qint64 fanCountOf(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return 0;
    // A count beyond the integer range is no real count.
    const double whole = std::trunc(*value);
    // Casting a double outside the range of qint64 is undefined behaviour, so the range is tested
    // first. The upper test uses >= because the largest qint64 rounds up to 2^63 as a double,
    // which itself no longer fits.
    if (whole < double(std::numeric_limits<qint64>::min()) || whole >= double(std::numeric_limits<qint64>::max()))
        return 0;
    return qint64(whole);
}

// Joins the counters with the time they were taken, since a rate needs both. Counters that could
// not be read stay nullopt and are not turned into an empty list.
std::optional<DeviceCounterReading> readingOf(const QDateTime &now, std::optional<QList<DeviceCounters>> devices)
{
    if (!devices)
        return std::nullopt;
    return DeviceCounterReading{now, std::move(*devices)};
}

// Stores the current counters and gives the rates against the previous ones; without current
// counters the previous ones stay.
std::optional<ByteRates> advance(std::optional<DeviceCounterReading> &previous,
                                 std::optional<DeviceCounterReading> current)
{
    // After a failed reading the next good one is compared with the last good one: with readings
    // at 0 and 4 seconds and a failure at 2, the rates cover all 4 seconds.
    if (!current)
        return std::nullopt;
    std::optional<ByteRates> rates;
    // The first reading has nothing to be compared with, so it gives no rates and only sets the
    // starting point.
    if (previous)
        rates = VitalsMath::deviceRates(*previous, *current);
    // Must follow the calculation, which still needs the old counters, and `current` is not read
    // after the move.
    previous = std::move(current);
    return rates;
}

// Why the controller's readings are missing: a computer without one is told so, not that its
// controller refused.
enum class Controller { Absent, Refused, Open };

// The controller's state is tested before the probe: without an open controller the list says
// nothing about the sensors, and the last message would mislead.
MetricAvailability temperatureAvailability(Controller controller, const VitalsSample &probe)
{
    if (controller == Controller::Absent)
        return MetricAvailability::unavailable(QStringLiteral(
            "This computer has no system management controller, so its temperature sensors can’t be read."));
    if (controller == Controller::Refused)
        return MetricAvailability::unavailable(
            QStringLiteral("This Mac’s system management controller didn’t accept a read-only connection."));
    if (probe.temperatures.isEmpty())
        return MetricAvailability::unavailable(
            QStringLiteral("No temperature sensors Tessary recognizes reported a plausible reading."));
    return MetricAvailability::available();
}

MetricAvailability fanAvailability(Controller controller, qint64 fanCount, const VitalsSample &probe)
{
    if (controller == Controller::Absent)
        return MetricAvailability::unavailable(
            QStringLiteral("This computer has no system management controller, so its fan speeds can’t be read."));
    if (controller == Controller::Refused)
        return MetricAvailability::unavailable(
            QStringLiteral("Fan speeds come from the system management controller, which didn’t respond."));
    // A fan count that could not be read also arrives as 0 and is reported as no fans. Only a
    // nonzero count with no speeds leads to the message below.
    if (fanCount == 0)
        return MetricAvailability::notPresent();
    if (probe.fans.isEmpty())
        return MetricAvailability::unavailable(QStringLiteral("Fans are listed but didn’t report a speed."));
    return MetricAvailability::available();
}

// The whole computer's ticks as the sum of its processors', as the kernel's own total line sums
// them while every processor is online.
HostTicks hostTicksOf(const QList<ProcessorTicks> &ticks)
{
    // The third value is the number of processors. Two processors with 30 of 100 and 50 of 100
    // ticks busy give 80 busy of 200 over 2 processors.
    HostTicks host{0, 0, ticks.size()};
    for (const ProcessorTicks &processor : ticks) {
        host.busy += processor.busy;
        host.total += processor.total;
    }
    return host;
}

} // namespace

// Asks for the processor family once and keeps the answer, as the sensor catalog needs it in
// discover() and in each fast sample. The statistics service must therefore be set already. The
// controller is not opened until discover().
SystemVitalsSource::SystemVitalsSource(const PlatformServices &platform)
    : m_platform(platform)
    , m_appleSilicon(platform.systemStatistics->isAppleSilicon())
    , m_processes(platform.processes)
{
}

SystemVitalsSource::~SystemVitalsSource() = default;

SensorInventory SystemVitalsSource::discover()
{
    // Replaces the reader of an earlier call. When it comes back empty, the key scan is skipped
    // and the samples below hold no controller readings.
    m_smc = SMCReader::open(*m_platform.smc);
    QMap<QString, QString> available;
    if (m_smc) {
        for (const QString &key : m_smc->allKeys(kKeyScanLimit)) {
            if (!key.startsWith(QLatin1Char('T')))
                continue;
            // A key whose details cannot be read is left out, because the catalog chooses by key
            // and type together.
            if (const std::optional<SMCReader::KeyInfo> info = m_smc->info(key))
                available.insert(key, info->type);
        }
        m_fanCount = fanCountOf(m_smc->read(QStringLiteral("FNum")));
    }
    // Settled here once, so each fast sample reads just these keys and does not scan the
    // controller again.
    m_temperatureKeys = m_smc ? SMCSensorCatalog::temperatureKeys(available, m_appleSilicon) : QList<QString>{};

    // Needs the keys and the fan count from above. As a side effect it stores the first ticks and
    // counters, so the next fast sample already has something to compare with.
    const VitalsSample fast = sampleFast(QDateTime::currentDateTimeUtc());
    const SlowVitals slow = sampleSlow(QDateTime::currentDateTimeUtc());
    const std::optional<QString> brand = m_platform.systemStatistics->processorBrand();
    // Three states: without a controller the answer is unknown, which the thermal profile must be
    // able to tell from a Mac known to have no fans.
    const std::optional<bool> hasFans = m_smc ? std::optional<bool>(m_fanCount > 0) : std::nullopt;

    SensorInventory inventory;
    // isPresent() is asked only when opening failed, to separate a computer without a controller
    // from one that turned the connection down.
    const Controller controller = m_smc                         ? Controller::Open
                                  : m_platform.smc->isPresent() ? Controller::Refused
                                                                : Controller::Absent;
    inventory.temperatures = temperatureAvailability(controller, fast);
    inventory.fans = fanAvailability(controller, m_fanCount, fast);
    inventory.battery = slow.battery ? MetricAvailability::available() : MetricAvailability::notPresent();
    inventory.gpu =
        fast.gpuUtilization
            ? MetricAvailability::available()
            : MetricAvailability::unavailable(QStringLiteral("The graphics driver doesn’t publish utilization."));
    inventory.speedLimit = fast.thermal && fast.thermal->cpuSpeedLimit ? MetricAvailability::available()
                                                                       : MetricAvailability::notPresent();
    // Filled in by sampleSlow() above, so this line must stay after that call.
    inventory.graphicsAccelerators = m_acceleratorCount;
    inventory.profile =
        ThermalProfile::from(brand, m_appleSilicon, slow.battery.has_value(), hasFans, slow.displayCount);
    return inventory;
}

VitalsSample SystemVitalsSource::sampleFast(const QDateTime &now)
{
    VitalsSample sample;
    sample.time = now;
    sample.perCore = cpuLoad();
    sample.cpu = SessionAnalyzer::mean(sample.perCore);
    // Absent on the first call and whenever the counters cannot be read. Both calls get the same
    // `now`, so disk and network figures belong to one moment.
    const std::optional<ByteRates> disk = diskRates(now);
    const std::optional<ByteRates> network = networkRates(now);
    if (m_smc) {
        QMap<QString, double> values;
        for (const QString &key : std::as_const(m_temperatureKeys)) {
            // A sensor that fails to answer is missing from this sample only; its key is tried
            // again next time.
            if (const std::optional<double> value = m_smc->read(key))
                values.insert(key, *value);
        }
        sample.temperatures = SMCSensorCatalog::temperatures(values, m_appleSilicon);
        sample.fans = SMCSensorCatalog::fans(
            m_fanCount, [this](const QString &key) { return m_smc->read(key); }, m_fanCeilings);
    }
    const GraphicsFigures graphics = graphicsStatistics();
    // Checked after the controller's readings are in, so that the driver's temperature serves only
    // as a fallback and the graphics processor is not listed twice.
    const bool hasGraphicsSensor =
        std::any_of(sample.temperatures.cbegin(), sample.temperatures.cend(),
                    [](const TemperatureReading &reading) { return reading.kind == TemperatureReading::Kind::Gpu; });
    if (graphics.celsius && !hasGraphicsSensor && SMCSensorCatalog::isPlausibleCelsius(*graphics.celsius))
        sample.temperatures.append({QStringLiteral("driver"), QStringLiteral("GPU (driver)"),
                                    TemperatureReading::Kind::Gpu, *graphics.celsius});
    sample.memory = m_platform.systemStatistics->memory();
    sample.thermal = m_platform.systemStatistics->thermal();
    sample.gpuUtilization = graphics.utilization;
    sample.gpuPowerWatts = graphics.watts;
    // Without rates the fields keep their defaults, so an unknown rate is not written as a
    // measured one.
    if (disk) {
        sample.diskReadBytesPerSecond = disk->in;
        sample.diskWriteBytesPerSecond = disk->out;
    }
    if (network) {
        sample.networkInBytesPerSecond = network->in;
        sample.networkOutBytesPerSecond = network->out;
    }
    return sample;
}

SlowVitals SystemVitalsSource::sampleSlow(const QDateTime &now)
{
    // Refreshes the count on each slow sample; discover() reads it right afterwards.
    m_acceleratorCount = m_platform.graphics->statistics().size();
    SlowVitals slow;
    slow.time = now;
    slow.battery = battery();
    slow.startupDisk = startupDisk();
    slow.sleepBlockers = SleepAssertions::current(*m_platform.powerAssertions);
    // An empty list is treated like a failed query: the count stays absent and is not reported as
    // 0.
    if (const std::optional<QList<OnlineDisplay>> displays = m_platform.displays->onlineDisplays();
        displays && !displays->isEmpty())
        slow.displayCount = displays->size();
    return slow;
}

// Hands over the host ticks left by the last fast sample, once. The exchange empties the member,
// so a second call in a row does not measure against ticks that are already out of date.
std::optional<ProcessSnapshot> SystemVitalsSource::sampleProcesses(const QDateTime &now, qint64 limit)
{
    // Without a fast sample just before, the process table reads the host's ticks itself.
    if (std::optional<HostTicks> host = std::exchange(m_tickHostTicks, std::nullopt))
        return m_processes.sample(now, limit, host);
    return m_processes.sample(now, limit);
}

QList<double> SystemVitalsSource::cpuLoad()
{
    const std::optional<QList<ProcessorTicks>> ticks = m_platform.systemStatistics->processorTicks();
    // Cleared before the check below, so a failed reading cannot leave older ticks for
    // sampleProcesses() to pick up.
    m_tickHostTicks.reset();
    if (!ticks || ticks->isEmpty())
        return {};
    m_tickHostTicks = hostTicksOf(*ticks);
    // The previous ticks are replaced only after this call; storing them earlier would compare the
    // reading with itself. A failed reading leaves them untouched, so the next load spans the
    // longer interval.
    QList<double> loads = VitalsMath::coreLoads(m_previousTicks, *ticks);
    m_previousTicks = *ticks;
    return loads;
}

std::optional<ByteRates> SystemVitalsSource::diskRates(const QDateTime &now)
{
    // Disk and network each keep their own previous reading, so a failure of one does not disturb
    // the other.
    return advance(m_previousDisk, readingOf(now, m_platform.systemStatistics->diskCounters()));
}

std::optional<ByteRates> SystemVitalsSource::networkRates(const QDateTime &now)
{
    return advance(m_previousNetwork, readingOf(now, m_platform.systemStatistics->networkCounters()));
}

SystemVitalsSource::GraphicsFigures SystemVitalsSource::graphicsStatistics() const
{
    // The busiest and the hottest accelerator count; their power draws add up.
    GraphicsFigures figures;
    for (const AcceleratorStatistics &accelerator : m_platform.graphics->statistics()) {
        // Percent becomes a fraction and the highest wins: 40 and 75 give 0.75. A value outside 0
        // to 100 is ignored, and NaN fails both comparisons, so figures.utilization stays absent
        // if no accelerator gives a usable value.
        if (const std::optional<double> busy = accelerator.utilizationPercent; busy && *busy >= 0 && *busy <= 100)
            figures.utilization = std::max(*busy / 100, figures.utilization.value_or(0));
        // Zero and below count as no reading. The first usable value is compared with itself, so
        // no made-up starting temperature enters the maximum.
        if (const std::optional<double> celsius = accelerator.celsius; celsius && *celsius > 0)
            figures.celsius = std::max(*celsius, figures.celsius.value_or(*celsius));
        // Each draw is checked before it is added: 30 and 45 watts give 75, while a reading of 600
        // is left out and the others still count.
        if (const std::optional<double> watts = accelerator.watts;
            watts && *watts >= 0 && *watts <= kMaximumGraphicsWatts)
            figures.watts = figures.watts.value_or(0) + *watts;
    }
    return figures;
}

std::optional<BatteryReading> SystemVitalsSource::battery() const
{
    const std::optional<QVariantMap> powerSource = m_platform.battery->powerSourceDescription();
    const QVariantMap registry = m_platform.battery->registryProperties();
    // Either source is enough to report a battery. The registry alone counts only if it holds a
    // cycle count, so other properties by themselves do not make a battery appear.
    if (!powerSource && !registry.contains(QStringLiteral("CycleCount")))
        return std::nullopt;
    return VitalsMath::battery(powerSource.value_or(QVariantMap{}), registry);
}

std::optional<StorageReading> SystemVitalsSource::startupDisk() const
{
    const std::optional<StartupCapacity> capacity = m_platform.startupVolume->capacity();
    // A total of 0 or less gives no reading, since no used share can be worked out from it.
    if (!capacity || !capacity->totalBytes || *capacity->totalBytes <= 0)
        return std::nullopt;
    // Free space that cannot be read gives no reading rather than 0 bytes free, which would
    // raise a full-disk alarm.
    const std::optional<qint64> available = capacity->availableForImportantUsageBytes
                                                ? capacity->availableForImportantUsageBytes
                                                : capacity->availableBytes;
    if (!available)
        return std::nullopt;
    // The fallback name applies only when the volume's name is absent; an empty name is passed on
    // as it is.
    return StorageReading{capacity->name.value_or(QStringLiteral("Startup disk")), *capacity->totalBytes, *available};
}

} // namespace corbelan
