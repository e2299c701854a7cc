/*
 * Exercises the session store against a real folder inside a temporary directory, fresh for each
 * test. The store keeps one file per session, an index that list() reports from, and a single
 * checkpoint file for a recording in progress. The tests save, rename, delete and recover through
 * the store, then compare what it returns with what is on disk, including permissions and files
 * set aside. Several damage or remove files behind the store's back to see how it carries on.
 */
#include "health/PerformanceSessionStore.h"
#include "foundation/AtomicFile.h"
#include "foundation/JsonCoding.h"
#include "health/SessionJson.h"
#include "process/DiagnosticsLog.h"

#include "core/TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace corbelan;

namespace {

const QDateTime kEpoch = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

// Returns the permission bits alone: the mask drops the file type, so a regular file's 0100600
// becomes 0600. `info` starts zeroed, so a failed stat gives 0 after the recorded failure and not
// a random mode.
mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// A stopped session that starts `minute` minutes after kEpoch, or before it for a negative value,
// with points 2 s apart. Three points lie at 0, 2 and 4 s and the end at 6. Each call draws a new
// identifier, so two calls with the same minute give different sessions that tie on time.
PerformanceSession finished(int minute, int points = 3)
{
    PerformanceSession session = PerformanceSession::create(
        QUuid::createUuid(), QStringLiteral("Session %1").arg(minute), kEpoch.addSecs(minute * 60), 2, {});
    for (int index = 0; index < points; ++index) {
        SessionPoint point;
        point.t = index * 2.0;
        point.cpu = 0.5;
        session.points.append(point);
    }
    session.end = PerformanceSession::EndReason::Stopped;
    session.endedAt = session.startedAt.addSecs(points * 2);
    return session;
}

// Member order matters: the log and the store take their paths from m_home, and the store receives
// the log's address, so each must be constructed after what it uses. The sessions folder does not
// exist at the start of a test, which lets the tests see the store create it.
class SessionStoreTest : public testing::Test
{
protected:
    QString folder() const { return m_home.filePath(QStringLiteral("Health/Sessions")); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        writeFileAtomically(folder() + QLatin1Char('/') + name, bytes);
    }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_home;
    DiagnosticsLog m_log{m_home.filePath(QStringLiteral("Tessary.log"))};
    PerformanceSessionStore m_store{folder(), &m_log};
};

// Three states must all read as an empty list without throwing: no folder at all, an empty index
// file, and one that is not JSON.
TEST_F(SessionStoreTest, ListsNothingWithoutAReadableIndex)
{
    EXPECT_TRUE(m_store.list().isEmpty());
    QDir().mkpath(folder());
    for (const QByteArray &bytes : {QByteArray(), QByteArray("{not json")}) {
        write(QStringLiteral("Sessions.json"), bytes);
        EXPECT_TRUE(m_store.list().isEmpty());
    }
}

// save returns the identifiers it trimmed, so the first thirty calls return nothing. The 31st
// pushes out the session of minute 0, whose file goes too, and minute 1 becomes the last entry of
// a list ordered newest first.
TEST_F(SessionStoreTest, SavesPrivatelyAndTrimsToThirty)
{
    QList<PerformanceSession> saved;
    for (int minute = 0; minute < 30; ++minute) {
        saved.append(finished(minute));
        EXPECT_TRUE(m_store.save(saved.last()).isEmpty());
    }
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(m_store.indexFile()), 0600u);
    EXPECT_EQ(modeOf(m_store.sessionFile(saved.first().id)), 0600u);

    const PerformanceSession newest = finished(100);
    EXPECT_EQ(m_store.save(newest), QList<QUuid>{saved.first().id});
    EXPECT_FALSE(QFile::exists(m_store.sessionFile(saved.first().id)));
    const QList<PerformanceSessionSummary> listed = m_store.list();
    ASSERT_EQ(listed.size(), 30);
    EXPECT_EQ(listed.first().id, newest.id);
    EXPECT_EQ(listed.last().id, saved.at(1).id);
    EXPECT_EQ(m_store.load(newest.id), newest);

    // Older than everything listed: written, then trimmed at once.
    const PerformanceSession oldest = finished(-5);
    // What goes is decided by the session's time, not by when it was saved, so a save can report
    // its own session as trimmed. A caller cannot assume that the file exists after save returns.
    EXPECT_EQ(m_store.save(oldest), QList<QUuid>{oldest.id});
    EXPECT_FALSE(QFile::exists(m_store.sessionFile(oldest.id)));
}

// Saving `first` again must replace its entry, or the list would have three. Both sessions start
// at the same time, so the later save decides the order and `first` moves to the top.
TEST_F(SessionStoreTest, SavingAgainReplacesTheEntryAndTiesListTheLaterFirst)
{
    const PerformanceSession first = finished(1);
    PerformanceSession second = finished(1);
    (void)m_store.save(first);
    (void)m_store.save(second);
    (void)m_store.save(first);
    QList<QUuid> ids;
    for (const PerformanceSessionSummary &summary : m_store.list())
        ids.append(summary.id);
    EXPECT_EQ(ids, (QList<QUuid>{first.id, second.id}));
}

// A title of nothing but whitespace leaves the old one in place. The long title has 99 letters and
// an accented one once trimmed, 100 in all, and is cut to the first 80. The new title must reach
// both the session file and the index, which are read separately here.
TEST_F(SessionStoreTest, RenameTrimsAndKeepsEightyCharacters)
{
    const PerformanceSession session = finished(1);
    (void)m_store.save(session);
    m_store.rename(session.id, QStringLiteral(" \n\t "));
    EXPECT_EQ(m_store.load(session.id).title, session.title);
    m_store.rename(session.id, QStringLiteral("\n  ") + QString(99, QLatin1Char('x')) + QStringLiteral("é  "));
    EXPECT_EQ(m_store.load(session.id).title, QString(80, QLatin1Char('x')));
    EXPECT_EQ(m_store.list().first().title, QString(80, QLatin1Char('x')));
    // An unknown identifier is an error even with a blank title, so the blank-title rule does not
    // hide a missing session.
    EXPECT_THROW(m_store.rename(QUuid::createUuid(), QStringLiteral(" ")), FileError);
}

TEST_F(SessionStoreTest, DeleteRewritesTheIndexEvenWithoutAFile)
{
    const PerformanceSession kept = finished(1);
    const PerformanceSession gone = finished(2);
    (void)m_store.save(kept);
    (void)m_store.save(gone);
    // With its file already gone, the session must still leave the index; otherwise it would stay
    // listed with nothing to load.
    QFile::remove(m_store.sessionFile(gone.id));
    m_store.deleteSession(gone.id);
    ASSERT_EQ(m_store.list().size(), 1);
    EXPECT_EQ(m_store.list().first().id, kept.id);
    m_store.deleteSession(kept.id);
    EXPECT_TRUE(m_store.list().isEmpty());
    // Deleting the last session leaves an empty index behind, whereas deleteAll below removes the
    // folder itself.
    EXPECT_EQ(files(), QStringList{QStringLiteral("Sessions.json")});

    m_store.deleteAll();
    EXPECT_FALSE(QDir(folder()).exists());
    m_store.deleteAll(); // nothing there: nothing happens
}

// The session files are enough to restore the list: with the index cut short, both sessions are
// still found, and notes.json, which holds no session, is passed over. The next save must add to
// the restored entries and not start a list with only the new session.
TEST_F(SessionStoreTest, CorruptIndexIsKeptAsideAndRebuilt)
{
    const PerformanceSession a = finished(1);
    const PerformanceSession b = finished(2);
    (void)m_store.save(a);
    (void)m_store.save(b);
    write(QStringLiteral("Sessions.json"), "[{\"id\":");
    write(QStringLiteral("notes.json"), "{}");
    EXPECT_EQ(m_store.list().size(), 2);

    const PerformanceSession c = finished(3);
    (void)m_store.save(c);
    QList<QUuid> ids;
    for (const PerformanceSessionSummary &summary : m_store.list())
        ids.append(summary.id);
    EXPECT_EQ(ids, (QList<QUuid>{c.id, b.id, a.id}));
    const QStringList aside = QDir(folder()).entryList({QStringLiteral("Sessions.json.unreadable-*")});
    // One copy is expected even though the broken index was met by both list and save, and its
    // bytes must be unchanged.
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder() + QLatin1Char('/') + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("[{\"id\":"));
}

// An interrupted session ends at its last point, 58 s, with no interval added. Recovery also saves
// it as a normal session and removes the checkpoint, so it is not recovered twice.
TEST_F(SessionStoreTest, RecoversAnInterruptedRecordingAtItsLastPoint)
{
    EXPECT_EQ(m_store.recoverInterrupted(), std::nullopt);
    PerformanceSession recording = finished(5, 30); // t 0 … 58
    recording.end = PerformanceSession::EndReason::Recording;
    recording.endedAt.reset();
    m_store.checkpoint(recording);
    EXPECT_EQ(modeOf(m_store.checkpointFile()), 0600u);

    const std::optional<PerformanceSession> recovered = m_store.recoverInterrupted();
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->id, recording.id);
    EXPECT_EQ(recovered->end, PerformanceSession::EndReason::Interrupted);
    EXPECT_EQ(recovered->endedAt, recording.startedAt.addSecs(58));
    EXPECT_EQ(m_store.load(recording.id), *recovered);
    ASSERT_EQ(m_store.list().size(), 1);
    EXPECT_EQ(m_store.list().first().duration, 58);
    EXPECT_FALSE(QFile::exists(m_store.checkpointFile()));

    // With no points there is no last moment to end at, so nothing is recovered, but the
    // checkpoint is still removed.
    recording.points.clear();
    m_store.checkpoint(recording);
    EXPECT_EQ(m_store.recoverInterrupted(), std::nullopt);
    EXPECT_FALSE(QFile::exists(m_store.checkpointFile()));
}

// The text breaks off inside the object, as a partly written file would. It is moved to another
// name, so the next start does not meet it again and its content is kept.
TEST_F(SessionStoreTest, UndecodableCheckpointIsKeptAside)
{
    QDir().mkpath(folder());
    write(QStringLiteral("Recording-in-progress.json"), "{\"version\":1");
    EXPECT_EQ(m_store.recoverInterrupted(), std::nullopt);
    EXPECT_FALSE(QFile::exists(m_store.checkpointFile()));
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("Recording-in-progress.json.unreadable-*")}).size(), 1);
}

// A plain file named Health blocks creation of the folder beneath it. A failed checkpoint must not
// stop a running recording, so it only reaches the log, while save throws because its caller has
// to know that the session was not stored.
TEST_F(SessionStoreTest, FailedCheckpointIsLoggedNotThrown)
{
    writeFileAtomically(m_home.filePath(QStringLiteral("Health")), "a file where the folder belongs");
    m_store.checkpoint(finished(1));
    const QString log = m_log.recent(4096);
    EXPECT_TRUE(log.contains(QStringLiteral("[health] Recording checkpoint failed: Could not create the folder")))
        << log.toStdString();
    EXPECT_THROW((void)m_store.save(finished(2)), FileError);
}

// The exported file decodes with decodeSession to the same session that was saved. Export and load
// both throw for an identifier the store does not have.
TEST_F(SessionStoreTest, ExportWritesTheSessionFileForm)
{
    const PerformanceSession session = finished(1);
    (void)m_store.save(session);
    const QString destination = m_home.filePath(QStringLiteral("export.json"));
    m_store.exportSession(session.id, destination);
    QFile file(destination);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(decodeSession(file.readAll()), session);
    EXPECT_THROW(m_store.exportSession(QUuid::createUuid(), destination), FileError);
    EXPECT_THROW((void)m_store.load(QUuid::createUuid()), FileError);
}

} // namespace
