/*
 * Drives a VitalsSampler by hand and checks which readings it takes, when it takes them and which
 * updates reach the main thread. The fixture supplies a manually run queue, a source that records
 * its calls and a clock that reads m_now. Setting a demand queues a first block; running the queue
 * takes readings and posts an update; delivering posted events passes it to the callback, which
 * appends it to m_updates. The stop, restart and destruction tests step in between those stages. A
 * last test uses the sampler's own queue thread.
 */
#include "health/VitalsSampler.h"

#include "core/TestPrinters.h"
#include "core/WaitDeadline.h"
#include "testing/FixtureVitalsSource.h"
#include "testing/ManualSamplerQueue.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace corbelan;
using Demand = VitalsSampler::Demand;
using Requirement = FixtureVitalsSource::Requirement;
using namespace std::chrono_literals;

namespace {

// The tests read these as a 1.5 s tick, 3.0 s between process snapshots, 20 s between slow
// readings and 8 processes per snapshot. The tick numbers expected below are worked out from them.
const VitalsSampler::Configuration kHealthModel{1.5, 3.0, 20.0, 8, 120};

// Differs from the unknown inventory in temperatures, fans and profile, so a match shows that a
// discovery result arrived.
SensorInventory discoveredInventory()
{
    SensorInventory inventory = SensorInventory::unknown();
    inventory.temperatures = MetricAvailability::available();
    inventory.fans = MetricAvailability::notPresent();
    inventory.profile = ThermalProfile::from(QStringLiteral("Apple M2"), true, false, true, qint64{1});
    return inventory;
}

class VitalsSamplerTest : public testing::Test
{
protected:
    VitalsSamplerTest()
        : m_source(std::make_shared<FixtureVitalsSource>())
    {
        m_source->inventory = discoveredInventory();
        m_source->fast.cpu = 0.25;
        m_source->fast.perCore = {0.2, 0.3};
        m_source->fast.memory = MemoryReading{16, 8, 1, 1, 1, 0, MemoryPressure::Normal};
        m_source->fast.gpuUtilization = 0.1;
        m_source->fast.diskReadBytesPerSecond = 512;
        m_source->fast.networkInBytesPerSecond = 64;
        m_source->slow.displayCount = 1;
        m_source->processes = ProcessSnapshot{{{1, QStringLiteral("launchd"), 0.5, 4096}}, 1, 1, 0.5, std::nullopt};

        // The sampler takes over the queue, so the raw pointer is fetched before the move. It must
        // not be used once m_sampler is reset.
        auto queue = std::make_unique<ManualSamplerQueue>();
        m_queue = queue.get();
        // The clock lambda reads m_now on each call, so changing that member is enough to move the
        // sampler's time.
        m_sampler = std::make_unique<VitalsSampler>(m_source, kHealthModel, std::move(queue), [this] { return m_now; });
        m_sampler->setOnUpdate([this](const VitalsUpdate &update) { m_updates.append(update); });
    }

    // Hands the main thread what the queue posted to it.
    static void deliver() { QCoreApplication::sendPostedEvents(); }

    // Takes a run past its first block, so the first update is already in m_updates. Tests that
    // number their ticks clear the list or allow for that extra entry.
    void startWith(const Demand &demand)
    {
        m_sampler->setDemand(demand);
        m_queue->runPending();
        deliver();
    }

    // One timer period: the clock moves on, the timer fires on the queue, the main thread takes the update.
    void tick()
    {
        // The step equals the period in kHealthModel. The clock moves before the timer fires, or
        // the sampler would judge what is due by the old time.
        m_now = m_now.addMSecs(1500);
        m_queue->tick();
        deliver();
    }

    [[nodiscard]] VitalsSample fastAt(const QDateTime &time) const
    {
        VitalsSample sample = m_source->fast;
        sample.time = time;
        return sample;
    }

    // Declared ahead of m_sampler and so destroyed after it, because the sampler's clock lambda
    // refers to it.
    QDateTime m_now = QDateTime(QDate(2025, 3, 4), QTime(9, 0), Qt::UTC);
    std::shared_ptr<FixtureVitalsSource> m_source;
    ManualSamplerQueue *m_queue = nullptr;
    std::unique_ptr<VitalsSampler> m_sampler;
    QList<VitalsUpdate> m_updates;
};

TEST_F(VitalsSamplerTest, FirstUpdateCarriesInstantaneousValuesSlowReadingsAndTheInventory)
{
    EXPECT_FALSE(m_sampler->isRunning());
    m_sampler->setDemand(Demand::visible(true));
    EXPECT_TRUE(m_sampler->isRunning());
    EXPECT_EQ(m_queue->interval(), 1500ms);
    EXPECT_EQ(m_queue->leeway(), 150ms);
    EXPECT_TRUE(m_updates.isEmpty());

    m_queue->runPending();
    const QList<FixtureVitalsSource::Call> calls = m_source->calls();
    // The first block makes exactly these four calls in this order. Another source call on start
    // would have to be added here too.
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].requirement, Requirement::Discover);
    EXPECT_EQ(calls[1].requirement, Requirement::SampleFast);
    // The limit 0 only primes the per-process counters.
    EXPECT_EQ(calls[2].requirement, Requirement::SampleProcesses);
    EXPECT_EQ(calls[2].limit, 0);
    EXPECT_EQ(calls[3].requirement, Requirement::SampleSlow);
    EXPECT_TRUE(m_updates.isEmpty()) << "delivered before the main thread ran";

    deliver();
    ASSERT_EQ(m_updates.size(), 1);
    const VitalsUpdate &first = m_updates.first();
    EXPECT_EQ(first.sample, fastAt(m_now).instantaneousOnly());
    // The source offers 0.25, but CPU load is measured over an interval and nothing precedes the
    // first sample, so it is left out. The GPU figure is instantaneous and stays.
    EXPECT_EQ(first.sample.cpu, std::nullopt);
    EXPECT_EQ(first.sample.gpuUtilization, 0.1);
    ASSERT_TRUE(first.slow.has_value());
    EXPECT_EQ(first.slow->displayCount, 1);
    // Empty although the demand wants processes: the priming call produces no snapshot for the
    // update.
    EXPECT_EQ(first.processes, std::nullopt);
    EXPECT_EQ(first.inventory, discoveredInventory());
    EXPECT_EQ(m_sampler->inventory(), discoveredInventory());
    // The first block is not a timer tick and is not counted as one.
    EXPECT_EQ(m_sampler->tickCount(), 0);
}

TEST_F(VitalsSamplerTest, TwentyEightTicksGiveFourteenSnapshotsAndTwoSlowReadings)
{
    // Snapshot spacing runs from the priming at 0 s: tick 1 at 1.5 s is too early, tick 2 at 3.0 s
    // is due. Tick 28 falls at 42 s.
    startWith(Demand::recording());
    // Dropping the first update makes index 0 tick 1. Clearing the calls removes the priming call
    // with limit 0, which would break both the count of 14 and the check for a limit of 8.
    m_updates.clear();
    m_source->clearCalls();
    for (int tick = 0; tick < 28; ++tick)
        this->tick();

    ASSERT_EQ(m_updates.size(), 28);
    EXPECT_EQ(m_sampler->tickCount(), 28);
    QList<int> slowTicks;
    for (int index = 0; index < m_updates.size(); ++index) {
        const VitalsUpdate &update = m_updates[index];
        const int tickNumber = index + 1;
        // Every second tick: 3.0 s since the last snapshot clears 3.0 − 0.25 s.
        EXPECT_EQ(update.processes.has_value(), tickNumber % 2 == 0) << "tick " << tickNumber;
        EXPECT_EQ(update.sample.cpu, 0.25) << "tick updates carry interval values";
        EXPECT_EQ(update.inventory, std::nullopt);
        if (update.slow)
            slowTicks.append(tickNumber);
    }
    // Slow readings have no slack: 19.5 s is not yet 20 s, so they come 21 s apart.
    EXPECT_EQ(slowTicks, (QList<int>{14, 28}));
    EXPECT_EQ(m_source->count(Requirement::SampleProcesses), 14);
    for (const auto &call : m_source->calls()) {
        if (call.requirement == Requirement::SampleProcesses) {
            EXPECT_EQ(call.limit, 8);
        }
    }
}

TEST_F(VitalsSamplerTest, ProcessSnapshotsFollowTheDemandWithoutRestarting)
{
    startWith(Demand::visible(false));
    tick();
    tick();
    EXPECT_EQ(m_source->count(Requirement::SampleProcesses), 1) << "only the priming call";

    m_updates.clear();
    m_sampler->setDemand(Demand::recording());
    EXPECT_EQ(m_queue->pendingCount(), 0) << "no new first block";
    EXPECT_EQ(m_queue->timersStarted(), 1);
    // This tick falls at 4.5 s and the later ones at 6.0, 7.5 and 9.0 s. Snapshots come at 4.5 and
    // 7.5 s.
    tick();
    ASSERT_EQ(m_updates.size(), 1);
    EXPECT_TRUE(m_updates[0].processes.has_value()) << "4.5 s since the priming";

    // Watching takes none, and the last snapshot's time survives the switch back.
    m_sampler->setDemand(Demand::watching());
    tick();
    EXPECT_FALSE(m_updates.last().processes.has_value());
    m_sampler->setDemand(Demand::recording());
    tick();
    EXPECT_TRUE(m_updates.last().processes.has_value()) << "3.0 s since the last snapshot";
    // Passing through another demand between two ticks must not clear the snapshot time, or the
    // tick at 9.0 s would take one too early.
    m_sampler->setDemand(Demand::watching());
    m_sampler->setDemand(Demand::recording());
    tick();
    EXPECT_FALSE(m_updates.last().processes.has_value()) << "1.5 s since the last snapshot";
}

TEST_F(VitalsSamplerTest, StoppingDropsAnUpdateStillQueuedForTheMainThread)
{
    startWith(Demand::watching());
    m_queue->tick(); // the update is posted, not yet delivered
    m_sampler->setDemand(Demand::none());
    EXPECT_FALSE(m_sampler->isRunning());
    EXPECT_FALSE(m_queue->isTimerRunning());
    deliver();
    EXPECT_EQ(m_updates.size(), 1) << "only the first update";
    // The tick ran on the queue, but its update was dropped, so it does not count.
    EXPECT_EQ(m_sampler->tickCount(), 0);
}

TEST_F(VitalsSamplerTest, AStaleTickOnlySamplesTheFastValues)
{
    startWith(Demand::recording());
    m_now = m_now.addSecs(30); // both snapshot and slow readings would be due
    m_queue->fire();           // the firing waits on the queue while the demand goes away
    m_sampler->setDemand(Demand::none());
    m_source->clearCalls();
    m_queue->runPending();
    const auto calls = m_source->calls();
    // With the demand gone, the overdue process and slow readings are skipped. The fast sample is
    // still taken, but its update is not delivered.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].requirement, Requirement::SampleFast);
    deliver();
    EXPECT_EQ(m_updates.size(), 1);
}

TEST_F(VitalsSamplerTest, ARestartBeforeTheFirstDeliveryDropsItAndDiscoversAgain)
{
    m_sampler->setDemand(Demand::visible(true));
    m_queue->runPending(); // the first update of this run is posted
    m_sampler->setDemand(Demand::none());
    // Changing the source between the runs tells the two discoveries apart. The first result never
    // reached the main thread, so the second start has to ask again.
    m_source->inventory.gpu = MetricAvailability::unavailable(QStringLiteral("No graphics statistics were found."));
    m_sampler->setDemand(Demand::visible(true));
    m_queue->runPending();
    deliver();

    EXPECT_EQ(m_source->count(Requirement::Discover), 2);
    ASSERT_EQ(m_updates.size(), 1);
    EXPECT_EQ(m_updates[0].inventory, m_source->inventory);
    EXPECT_EQ(m_sampler->inventory(), m_source->inventory);
}

TEST_F(VitalsSamplerTest, ALaterStartRunsNoDiscovery)
{
    startWith(Demand::watching());
    m_sampler->setDemand(Demand::none());
    startWith(Demand::visible(false));
    EXPECT_EQ(m_source->count(Requirement::Discover), 1);
    ASSERT_EQ(m_updates.size(), 2);
    EXPECT_EQ(m_updates[1].inventory, std::nullopt);
    // The clock has not moved since the first run, yet slow readings are taken: a start does not
    // wait for the 20 s spacing.
    EXPECT_TRUE(m_updates[1].slow.has_value());
    EXPECT_EQ(m_sampler->inventory(), discoveredInventory());
}

TEST_F(VitalsSamplerTest, SettingTheSameDemandAgainChangesNothing)
{
    // A new sampler has no demand yet, so this is no change and queues nothing.
    m_sampler->setDemand(Demand::none());
    EXPECT_EQ(m_queue->pendingCount(), 0);
    startWith(Demand::visible(true));
    m_sampler->setDemand(Demand::visible(true));
    // A restart would show as a pending block here or as a second timer below.
    EXPECT_EQ(m_queue->pendingCount(), 0);
    EXPECT_EQ(m_queue->timersStarted(), 1);
    tick();
    EXPECT_EQ(m_updates.size(), 2);
    EXPECT_EQ(m_sampler->tickCount(), 1) << "the run token did not move";
}

TEST_F(VitalsSamplerTest, WithoutACallbackTheInventoryIsKeptAndTicksAreCounted)
{
    // Replaces the callback set by the fixture. Keeping the inventory and counting ticks must not
    // depend on having one.
    m_sampler->setOnUpdate(nullptr);
    startWith(Demand::watching());
    tick();
    tick();
    EXPECT_EQ(m_sampler->inventory(), discoveredInventory());
    EXPECT_EQ(m_sampler->tickCount(), 2);
}

TEST_F(VitalsSamplerTest, RefreshSlowSoonMakesTheNextTickTakeSlowReadings)
{
    startWith(Demand::watching());
    tick();
    EXPECT_FALSE(m_updates.last().slow.has_value());
    // The request serves one tick: the readings come at 3.0 s, well before the 20 s spacing, and
    // not again at 4.5 s.
    m_sampler->refreshSlowSoon();
    tick();
    EXPECT_TRUE(m_updates.last().slow.has_value());
    tick();
    EXPECT_FALSE(m_updates.last().slow.has_value());
}

TEST_F(VitalsSamplerTest, AnUpdateQueuedWhenTheSamplerGoesIsNeverDelivered)
{
    startWith(Demand::watching());
    m_queue->tick();
    // Destroyed without withdrawing the demand first, while an update still waits in the event
    // loop. The queue belongs to the sampler, so m_queue is not touched after this.
    m_sampler.reset();
    deliver();
    EXPECT_EQ(m_updates.size(), 1);
}

TEST(VitalsSamplerConfigurationTest, LeewayIsATenthOfThePeriod)
{
    EXPECT_EQ(kHealthModel.leeway(), 150ms);
    EXPECT_EQ((VitalsSampler::Configuration{2.0, 3.0, 20.0, 8, 120}).leeway(), 200ms);
}

TEST(VitalsSamplerDemandTest, VisibleDemandsDifferByTheirProcessList)
{
    // Setting an equal demand changes nothing, so demands that differ in their process list must
    // compare unequal for a switch to take effect.
    EXPECT_NE(Demand::visible(true), Demand::visible(false));
    EXPECT_NE(Demand::recording(), Demand::watching());
    EXPECT_TRUE(Demand::visible(true).wantsProcesses());
    EXPECT_TRUE(Demand::recording().wantsProcesses());
    EXPECT_FALSE(Demand::visible(false).wantsProcesses());
    EXPECT_FALSE(Demand::watching().wantsProcesses());
}

// The sampler on its real queue thread: the source is called off the main thread and the
// updates arrive on it. Waiting is for events, never for a span of time.
TEST(VitalsSamplerThreadTest, SamplesOnItsOwnThreadAndDeliversOnTheMainThread)
{
    auto source = std::make_shared<FixtureVitalsSource>();
    // A short period keeps the test quick; nothing here depends on how long it is.
    const VitalsSampler::Configuration configuration{0.01, 0.02, 20.0, 8, 120};
    // Lives outside the block because the sampler's callback writes to it. The sampler is gone
    // before the list is checked.
    QList<QThread *> deliveryThreads;
    {
        // Neither a queue nor a clock is passed, so the sampler uses its own.
        VitalsSampler sampler(source, configuration);
        sampler.setOnUpdate(
            [&deliveryThreads](const VitalsUpdate &) { deliveryThreads.append(QThread::currentThread()); });
        sampler.setDemand(Demand::recording());
        const ::testing::AssertionResult ticked =
            turnUntil([&sampler] { return sampler.tickCount() >= 3; }, "three sampler ticks");
        // Stopping comes before the assertion because a failed ASSERT_TRUE leaves the test at
        // once.
        sampler.setDemand(Demand::none());
        ASSERT_TRUE(ticked);
    }
    // The first update and at least three ticks make four; more may arrive before the stop.
    EXPECT_GE(deliveryThreads.size(), 4);
    for (QThread *thread : deliveryThreads)
        EXPECT_EQ(thread, QThread::currentThread());
    const auto calls = source->calls();
    ASSERT_FALSE(calls.isEmpty());
    for (const auto &call : calls)
        EXPECT_NE(call.thread, QThread::currentThread());
}

} // namespace
