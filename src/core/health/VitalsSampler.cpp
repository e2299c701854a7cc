/*
 * Runs the sampling cycle across two threads. A change of demand on the main thread is copied
 * under a lock for the queue, and a start queues one priming job followed by a repeating tick.
 * Both read the source on the queue and post their results back, where the run token is compared
 * again before the callback is called. Slow and process readings ride on the fast tick when they
 * are due, so one timer serves all three.
 */
#include "health/VitalsSampler.h"

#include "health/SamplerQueue.h"
#include "health/ThreadSamplerQueue.h"
#include "health/VitalsSource.h"

#include <QObject>

#include <cmath>
#include <limits>
#include <mutex>

namespace corbelan {

// The state that work on the sampler's queue needs. Queued work holds it weakly.
struct VitalsSampler::Shared
{
    // Set in the constructor before any job is queued, and read on the queue without a lock; so
    // are the configuration and the clock.
    std::shared_ptr<VitalsSource> source;
    Configuration configuration;
    Clock clock;

    // Copies of the main thread's demand and run token for the queue, written together.
    std::mutex lock;
    Demand sharedDemand;
    // A tick compares its own token with this one to learn whether its run has ended.
    qint64 sharedGeneration = 0;

    // Touched only on the queue.
    std::optional<QDateTime> lastProcessSample;
    // Absent means that slow readings are due on the next tick, which is how refreshSlowSoon()
    // asks for them.
    std::optional<QDateTime> lastSlowSample;

    // Cleared by the sampler's destructor, so the queue never posts to a sampler being destroyed.
    std::mutex deliveryLock;
    QObject *mainContext = nullptr;
    VitalsSampler *sampler = nullptr;

    // Hands `deliver` to the main thread; dropped when the sampler is gone.
    void post(std::function<void(VitalsSampler &)> deliver)
    {
        // Held across the check and the post, so the destructor can't clear the context between
        // the two.
        const std::lock_guard guard(deliveryLock);
        if (!mainContext)
            return;
        // The raw sampler pointer is usable because Qt discards calls still queued for a context
        // object once that object is destroyed, and the sampler owns the context.
        QMetaObject::invokeMethod(
            mainContext, [target = sampler, deliver = std::move(deliver)] { deliver(*target); }, Qt::QueuedConnection);
    }
};

namespace {

constexpr auto kQueueName = "com.quenwick.Tessary.vitals";
// Process snapshots may come this much early, so a 3 s cadence holds at 1.5 s ticks with jitter.
constexpr double kProcessSlackSeconds = 0.25;

// Whether at least `interval` seconds passed since `last`; always when there was no last time.
bool isDue(const std::optional<QDateTime> &last, const QDateTime &now, double interval)
{
    if (!last)
        return true;
    const double elapsed = static_cast<double>(last->msecsTo(now)) / 1000.0;
    return elapsed >= interval;
}

} // namespace

std::chrono::milliseconds VitalsSampler::Configuration::leeway() const
{
    // The factor 100 is a tenth of the 1000 milliseconds in a second; the cast drops any fraction.
    return std::chrono::milliseconds(static_cast<qint64>(fastInterval * 100.0));
}

VitalsSampler::Demand VitalsSampler::Demand::visible(bool processes)
{
    return {Kind::Visible, processes};
}

VitalsSampler::Demand VitalsSampler::Demand::none()
{
    return {Kind::None, false};
}

VitalsSampler::Demand VitalsSampler::Demand::recording()
{
    return {Kind::Recording, false};
}

VitalsSampler::Demand VitalsSampler::Demand::watching()
{
    return {Kind::Watching, false};
}

bool VitalsSampler::Demand::wantsProcesses() const
{
    return kind == Kind::Recording || (kind == Kind::Visible && processes);
}

VitalsSampler::VitalsSampler(std::shared_ptr<VitalsSource> source, const Configuration &configuration)
    : VitalsSampler(std::move(source), configuration,
                    std::make_unique<ThreadSamplerQueue>(QString::fromLatin1(kQueueName)),
                    [] { return QDateTime::currentDateTimeUtc(); })
{
}

VitalsSampler::VitalsSampler(std::shared_ptr<VitalsSource> source, const Configuration &configuration,
                             std::unique_ptr<SamplerQueue> queue, Clock clock)
    : m_shared(std::make_shared<Shared>())
    , m_queue(std::move(queue))
    , m_mainContext(std::make_unique<QObject>())
{
    const auto positive = [](double seconds) { return std::isfinite(seconds) && seconds > 0; };
    // The last condition keeps the product that leeway() casts within the range of qint64.
    Q_ASSERT_X(positive(configuration.fastInterval) && positive(configuration.processInterval)
                   && positive(configuration.slowInterval)
                   && configuration.fastInterval * 100.0 < static_cast<double>(std::numeric_limits<qint64>::max()),
               "VitalsSampler", "intervals must be positive and finite");
    // Without assertions the lambda has no other use, and the compiler would warn about it.
    Q_UNUSED(positive);
    m_shared->source = std::move(source);
    m_shared->configuration = configuration;
    m_shared->clock = std::move(clock);
    m_shared->mainContext = m_mainContext.get();
    m_shared->sampler = this;
}

VitalsSampler::~VitalsSampler()
{
    if (m_running)
        m_queue->stopTimer();
    {
        // The guard ends before the queue is joined. A job that is just posting needs this lock,
        // so joining while holding it would deadlock.
        const std::lock_guard guard(m_shared->deliveryLock);
        m_shared->mainContext = nullptr;
        m_shared->sampler = nullptr;
    }
    // Joins the queue's thread; what it still runs finds no sampler to deliver to.
    m_queue.reset();
}

const VitalsSampler::Configuration &VitalsSampler::configuration() const
{
    return m_shared->configuration;
}

void VitalsSampler::setDemand(const Demand &demand)
{
    bool starts = false;
    if (demand.kind == Demand::Kind::None) {
        if (m_demand.kind == Demand::Kind::None)
            return;
        m_demand = demand;
        if (m_running) {
            m_queue->stopTimer();
            m_running = false;
        }
        // Makes ticks still on the queue and deliveries already posted stale, since stopping the
        // timer doesn't recall them.
        ++m_generation;
    } else {
        if (demand == m_demand)
            return;
        // Only leaving `none` starts a run. Between two running demands the next tick simply reads
        // the new demand.
        starts = m_demand.kind == Demand::Kind::None;
        m_demand = demand;
        if (starts)
            ++m_generation;
    }
    {
        // Must precede start(): a tick that found the old token here would drop itself.
        const std::lock_guard guard(m_shared->lock);
        m_shared->sharedDemand = m_demand;
        m_shared->sharedGeneration = m_generation;
    }
    if (starts)
        start();
}

void VitalsSampler::start()
{
    const qint64 token = m_generation;
    // The inventory is stored only on delivery, so a run stopped before its first delivery makes
    // the next one discover again.
    const bool needsDiscovery = !m_inventory.has_value();
    const std::weak_ptr<Shared> weak = m_shared;

    // Queued before the timer starts, so it runs before the first tick.
    m_queue->async([weak, needsDiscovery, token] {
        const auto shared = weak.lock();
        if (!shared)
            return;
        VitalsSource &source = *shared->source;
        std::optional<SensorInventory> inventory;
        if (needsDiscovery)
            inventory = source.discover();
        const VitalsSample sample = source.sampleFast(shared->clock());
        // Primes the per-process counters, so the first snapshot measures a real interval.
        shared->lastProcessSample.reset();
        const QDateTime primed = shared->clock();
        (void)source.sampleProcesses(primed, 0);
        // Counts priming as a process sample, so the first real snapshot waits for the interval
        // too.
        shared->lastProcessSample = primed;
        const QDateTime slowTime = shared->clock();
        const SlowVitals slow = source.sampleSlow(slowTime);
        shared->lastSlowSample = slowTime;
        shared->post([token, inventory, sample, slow](VitalsSampler &sampler) {
            sampler.deliverFirst(token, inventory, sample, slow);
        });
    });

    const Configuration &configuration = m_shared->configuration;
    const auto interval = std::chrono::milliseconds(std::llround(configuration.fastInterval * 1000.0));
    m_queue->startTimer(interval, configuration.leeway(), [weak, token] {
        const auto shared = weak.lock();
        if (!shared)
            return;
        // The fast sample comes first, even on a tick that is then dropped, so the source's
        // interval counters advance once per tick.
        const QDateTime now = shared->clock();
        const VitalsSample sample = shared->source->sampleFast(now);
        Demand demand;
        {
            const std::lock_guard guard(shared->lock);
            // Checked after the fast sample but before the costlier readings, so a stale tick
            // skips those.
            if (token != shared->sharedGeneration)
                return;
            demand = shared->sharedDemand;
        }
        if (demand.kind == Demand::Kind::None)
            return;
        const Configuration &config = shared->configuration;
        std::optional<ProcessSnapshot> processes;
        // With an interval of 3 s the threshold is 2.75 s: a tick 1.5 s after the last snapshot
        // takes none, one after 2.98 s does.
        if (demand.wantsProcesses()
            && isDue(shared->lastProcessSample, now, config.processInterval - kProcessSlackSeconds)) {
            processes = shared->source->sampleProcesses(now, config.processLimit);
            shared->lastProcessSample = now;
        }
        std::optional<SlowVitals> slow;
        // No slack here: a tick slightly too early leaves the slow readings to the next one.
        if (isDue(shared->lastSlowSample, now, config.slowInterval)) {
            slow = shared->source->sampleSlow(now);
            shared->lastSlowSample = now;
        }
        shared->post([token, update = VitalsUpdate{sample, slow, processes, std::nullopt}](VitalsSampler &sampler) {
            sampler.deliverTick(token, update);
        });
    });
    m_running = true;
}

void VitalsSampler::deliverFirst(qint64 token, std::optional<SensorInventory> inventory, const VitalsSample &sample,
                                 const SlowVitals &slow)
{
    if (token != m_generation)
        return;
    // A run that skipped discovery delivers no inventory and must not erase the stored one.
    if (inventory)
        m_inventory = inventory;
    // Calls a copy, so the callback may replace itself through setOnUpdate() while it runs. The
    // interval values are removed because after a pause they would span the whole pause.
    if (const UpdateCallback callback = m_onUpdate)
        callback(VitalsUpdate{sample.instantaneousOnly(), slow, std::nullopt, std::move(inventory)});
}

void VitalsSampler::deliverTick(qint64 token, VitalsUpdate update)
{
    if (token != m_generation)
        return;
    // Counted before the callback, which therefore sees its own tick included, and counted even
    // when no callback is set.
    ++m_tickCount;
    if (const UpdateCallback callback = m_onUpdate)
        callback(update);
}

void VitalsSampler::refreshSlowSoon()
{
    const std::weak_ptr<Shared> weak = m_shared;
    // The reset goes through the queue because the slow timestamp is touched only there, without a
    // lock.
    m_queue->async([weak] {
        if (const auto shared = weak.lock())
            shared->lastSlowSample.reset();
    });
}

} // namespace corbelan
