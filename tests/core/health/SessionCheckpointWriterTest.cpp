/*
 * Checks that the checkpoint file on disk holds the newest session handed over, and that a cleared
 * checkpoint stays gone. submit leaves a session waiting for a queue, writeNow writes before it
 * returns, and clear removes the file. A queue run by hand lets the tests choose the moment of
 * each write; the last test uses the writer's own thread. Each test has its own temporary folder.
 */
#include "health/SessionCheckpointWriter.h"
#include "health/PerformanceSessionStore.h"
#include "health/SessionJson.h"
#include "process/DiagnosticsLog.h"

#include "testing/ManualCheckpointQueue.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// The number of points tells checkpoints apart, since the id and the rest stay the same.
PerformanceSession withPoints(const QUuid &id, int points)
{
    PerformanceSession session = PerformanceSession::create(id, QStringLiteral("Recording"),
                                                            QDateTime(QDate(2025, 3, 3), QTime(14, 7), Qt::UTC), 2, {});
    for (int index = 0; index < points; ++index) {
        SessionPoint point;
        point.t = index * 2.0;
        point.cpu = 0.25;
        session.points.append(point);
    }
    return session;
}

class CheckpointWriterTest : public testing::Test
{
protected:
    bool checkpointExists() const { return QFile::exists(m_store->checkpointFile()); }
    // Reads the file back from disk, so it proves what was written and not what the writer holds.
    qsizetype checkpointPoints() const
    {
        QFile file(m_store->checkpointFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return decodeSession(file.readAll()).points.size();
    }

    QTemporaryDir m_home;
    // Declared after m_home, whose path it uses, and before m_store, which keeps a pointer to it;
    // members are destroyed in reverse, so the log outlives the fixture's store.
    DiagnosticsLog m_log{m_home.filePath(QStringLiteral("Tessary.log"))};
    std::shared_ptr<PerformanceSessionStore> m_store =
        std::make_shared<PerformanceSessionStore>(m_home.filePath(QStringLiteral("Sessions")), &m_log);
    const QUuid m_id = QUuid::createUuid();
};

TEST_F(CheckpointWriterTest, WritesOnTheQueueOnlyTheNewestOfTheCheckpointsWaiting)
{
    auto queue = std::make_unique<ManualCheckpointQueue>();
    // Taken before the move, because the writer owns the queue from then on.
    ManualCheckpointQueue &manual = *queue;
    SessionCheckpointWriter writer(m_store, std::move(queue));

    for (int points = 1; points <= 3; ++points)
        writer.submit(withPoints(m_id, points));
    EXPECT_FALSE(checkpointExists()) << "nothing is encoded or written on the caller's thread";
    EXPECT_EQ(manual.pendingCount(), 1);

    manual.runPending();
    EXPECT_EQ(checkpointPoints(), 3);

    writer.submit(withPoints(m_id, 4));
    manual.runPending();
    EXPECT_EQ(checkpointPoints(), 4);
}

TEST_F(CheckpointWriterTest, AWriteStillQueuedNeverBringsBackAClearedCheckpoint)
{
    auto queue = std::make_unique<ManualCheckpointQueue>();
    ManualCheckpointQueue &manual = *queue;
    SessionCheckpointWriter writer(m_store, std::move(queue));

    writer.submit(withPoints(m_id, 1));
    manual.runPending();
    ASSERT_TRUE(checkpointExists());

    writer.submit(withPoints(m_id, 2));
    writer.clear();
    // clear waits on the queue before returning, so a write already under way can't finish after
    // the file is removed.
    EXPECT_EQ(manual.waits(), 1);
    EXPECT_FALSE(checkpointExists());

    manual.runPending();
    EXPECT_FALSE(checkpointExists()) << "the queued write ran after the clear";
}

TEST_F(CheckpointWriterTest, WritingNowReplacesTheCheckpointWaitingAndIsOnDiskOnReturn)
{
    auto queue = std::make_unique<ManualCheckpointQueue>();
    ManualCheckpointQueue &manual = *queue;
    SessionCheckpointWriter writer(m_store, std::move(queue));

    writer.submit(withPoints(m_id, 5));
    // The older session with 5 points is still queued here; running the queue afterwards must not
    // put it back over the 2.
    writer.writeNow(withPoints(m_id, 2));
    EXPECT_EQ(checkpointPoints(), 2);
    manual.runPending();
    EXPECT_EQ(checkpointPoints(), 2);
}

// Fifty quick submissions make it likely that a write is under way when clear is called. The file
// is checked at once, with no pause, so clear itself has to wait for that write and drop the
// session still waiting.
TEST_F(CheckpointWriterTest, OnItsOwnThreadAClearAfterManyCheckpointsLeavesNoFile)
{
    SessionCheckpointWriter writer(m_store);
    for (int round = 0; round < 20; ++round) {
        for (int points = 1; points <= 50; ++points)
            writer.submit(withPoints(m_id, points));
        writer.clear();
        ASSERT_FALSE(checkpointExists()) << "round " << round;
    }
    writer.writeNow(withPoints(m_id, 7));
    EXPECT_EQ(checkpointPoints(), 7);
}

} // namespace
