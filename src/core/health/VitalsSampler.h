#pragma once

#include "health/SensorInventory.h"
#include "health/VitalsUpdate.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace corbelan {

class SamplerQueue;
class VitalsSource;

// The clock of the live health readings. While the demand is not `none`, a repeating timer on
// the sampler's queue takes a fast sample every tick, a process snapshot about every
// `processInterval` when the demand wants one, and slow readings at least `slowInterval` apart;
// each result reaches `onUpdate` on the main thread as one VitalsUpdate. With demand `none` no
// timer runs.
//
// Threads: the sampler is created, driven and destroyed on the main thread, where `onUpdate`
// is called. Every source call runs on the queue, one at a time. Each start takes a new run
// token; a tick whose token is stale is dropped on the queue after its fast sample, and a
// delivery whose token is stale is dropped on the main thread, so nothing of a stopped run ever
// reaches the callback. Queued work holds only weak references to the sampler's shared state.
class VitalsSampler final
{
public:
    struct Configuration
    {
        // Timer period in seconds: one fast sample per tick.
        double fastInterval = 0;
        // Wanted spacing of process snapshots, seconds.
        double processInterval = 0;
        // Minimum spacing of slow readings, seconds.
        double slowInterval = 0;
        // The limit passed to sampleProcesses.
        qint64 processLimit = 0;
        // How many recent samples a consumer keeps; the sampler never reads it.
        qint64 historyCapacity = 0;

        bool operator==(const Configuration &) const = default;

        // A tenth of the period, in whole milliseconds: 150 ms at 1.5 s.
        [[nodiscard]] std::chrono::milliseconds leeway() const;
    };

    // Who needs readings. Every running demand ticks alike; only `recording` and
    // `visible(true)` take process snapshots.
    struct Demand
    {
        enum class Kind { Visible, None, Recording, Watching };

        Kind kind = Kind::None;
        // Only for `Visible`: the health screen shows its process list.
        bool processes = false;

        bool operator==(const Demand &) const = default;

        [[nodiscard]] static Demand visible(bool processes);
        [[nodiscard]] static Demand none();
        [[nodiscard]] static Demand recording();
        [[nodiscard]] static Demand watching();

        [[nodiscard]] bool wantsProcesses() const;
    };

    using UpdateCallback = std::function<void(const VitalsUpdate &)>;
    using Clock = std::function<QDateTime()>;

    // A stopped sampler over `source` on a queue thread of its own. The intervals must be
    // positive and finite.
    VitalsSampler(std::shared_ptr<VitalsSource> source, const Configuration &configuration);
    // The same on `queue`, reading the time from `clock`, so tests can drive ticks by hand.
    VitalsSampler(std::shared_ptr<VitalsSource> source, const Configuration &configuration,
                  std::unique_ptr<SamplerQueue> queue, Clock clock);
    ~VitalsSampler();
    VitalsSampler(const VitalsSampler &) = delete;
    VitalsSampler &operator=(const VitalsSampler &) = delete;

    [[nodiscard]] const Configuration &configuration() const;
    [[nodiscard]] const UpdateCallback &onUpdate() const { return m_onUpdate; }
    void setOnUpdate(UpdateCallback callback) { m_onUpdate = std::move(callback); }
    [[nodiscard]] Demand demand() const { return m_demand; }
    // The last discovered inventory that was delivered; it survives a stop.
    [[nodiscard]] const std::optional<SensorInventory> &inventory() const { return m_inventory; }
    // Tick updates delivered with a current token; the first update of a run is not counted.
    [[nodiscard]] qint64 tickCount() const { return m_tickCount; }
    [[nodiscard]] bool isRunning() const { return m_running; }

    // Starts, retunes or stops sampling. A change between two running demands keeps the timer,
    // the token and the inventory.
    void setDemand(const Demand &demand);
    // Makes the next tick take slow readings whatever their interval (after a wake from sleep).
    // Any thread may call it.
    void refreshSlowSoon();

private:
    struct Shared;

    void start();
    void deliverFirst(qint64 token, std::optional<SensorInventory> inventory, const VitalsSample &sample,
                      const SlowVitals &slow);
    void deliverTick(qint64 token, VitalsUpdate update);

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<SamplerQueue> m_queue;
    // Deliveries are posted to this child of the main thread, so none outlives the sampler.
    std::unique_ptr<QObject> m_mainContext;
    UpdateCallback m_onUpdate;
    Demand m_demand;
    std::optional<SensorInventory> m_inventory;
    qint64 m_tickCount = 0;
    qint64 m_generation = 0;
    bool m_running = false;
};

} // namespace corbelan
